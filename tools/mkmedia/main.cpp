// mkmedia: builds the run folder's data files. "mkmedia help" lists the commands.
#include <QGuiApplication>

#include <cstdio>

#include "commands.h"

int main(int argc, char** argv) {
    // Rendering needs a GUI application but never a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QList<mkmedia::Command> all = mkmedia::artCommands();
    all += mkmedia::soundCommands();
    const QString name = args.isEmpty() ? QStringLiteral("help") : args.takeFirst();
    for (const mkmedia::Command& c : all)
        if (name == QLatin1String(c.name)) return c.run(args);
    std::fprintf(stderr, "usage: mkmedia COMMAND ARGS...\n");
    for (const mkmedia::Command& c : all) std::fprintf(stderr, "  mkmedia %s %s\n", c.name, c.usage);
    return name == QLatin1String("help") ? 0 : 2;
}
