#include "commands.h"

namespace mkmedia {

const QList<Command>& soundCommands() {
    static const QList<Command> commands;
    return commands;
}

}  // namespace mkmedia
