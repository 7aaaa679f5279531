#include "commands.h"

namespace mkmedia {

const QList<Command>& artCommands() {
    static const QList<Command> commands;
    return commands;
}

}  // namespace mkmedia
