#pragma once
// mkmedia's subcommands. Each returns a process exit code and prints its own
// errors; args exclude the program and subcommand names.
#include <QStringList>

namespace mkmedia {

struct Command {
    const char* name;
    const char* usage;
    int (*run)(const QStringList& args);
};

// Pictures: metafile conversion, rendering, contact sheets, the cursor.
const QList<Command>& artCommands();
// Sounds: speech, synthesised sounds and notes, blank recordings.
const QList<Command>& soundCommands();

}  // namespace mkmedia
