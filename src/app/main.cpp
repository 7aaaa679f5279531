// Plinkett: wires the real services and starts the main menu.
#include <QApplication>
#include <QCommandLineParser>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

#include "activities/register.h"
#include "platform/artcache.h"
#include "platform/form.h"
#include "platform/screen.h"
#include "platform/services.h"
#include "shell/frmmenu.h"
#include "shell/media.h"
#include "shell/options.h"

namespace {

int g_signalFds[2] = {-1, -1};

void onTerminate(int) {
    const char c = 1;
    [[maybe_unused]] auto n = ::write(g_signalFds[0], &c, 1);
}

// SIGTERM, SIGINT and SIGHUP end the program the way the menu's Exit does,
// so the settings are saved.
void watchTerminationSignals(shell::FrmMenu* menu) {
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalFds) != 0) return;
    auto* notifier = new QSocketNotifier(g_signalFds[1], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, menu, [menu] {
        char c;
        [[maybe_unused]] auto n = ::read(g_signalFds[1], &c, 1);
        menu->exitProgram();
    });
    struct sigaction sa {};
    sa.sa_handler = onTerminate;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
}

// Leaves the process once everything of ours is closed and saved. Qt keeps
// its sound-server connection in a static object whose teardown (from the
// static destructors that exit() runs) can abort inside the sound library;
// with nothing left to write there is nothing for those destructors to do.
[[noreturn]] void leave(int rc) {
    std::fflush(nullptr);
    ::_exit(rc);
}

// When the display goes away (the X server ends, or the session with it), Qt
// says "The X11 connection broke" and ends the process from inside the event
// loop, running the static destructors under live windows: a crash. Without a
// display nothing can be shown or asked any more, so the settings are saved
// and the program ends there and then.
QtMessageHandler g_qtMessages = nullptr;

void onQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (g_qtMessages) g_qtMessages(type, context, text);
    if (type != QtWarningMsg || !text.startsWith(QLatin1String("The X11 connection broke"))) return;
    if (QCoreApplication::instance() && QThread::currentThread() != QCoreApplication::instance()->thread()) return;
    shell::saveSettings(shell::userFilePath(QString::fromLatin1(shell::kSettingsFileName)), shell::options());
    leave(0);
}

bool isQuestion(const char* arg) {
    for (const char* q : {"-h", "-?", "--help", "--help-all", "-v", "--version"})
        if (std::strcmp(arg, q) == 0) return true;
    return false;
}

// The command line. The parent turns the child lock on when starting the
// program (the desktop entry has an action for it): nothing the child can
// reach in the program turns it off, and the settings file does not know it.
// --help, --version and an unknown option print their answer and end here.
bool childLockAsked(QCoreApplication& app) {
    QCoreApplication::setApplicationName(QStringLiteral("plinkett"));
    QCoreApplication::setApplicationVersion(QStringLiteral(PLINKETT_VERSION));
    QCommandLineParser cli;
    cli.setApplicationDescription(QStringLiteral("Plinkett: letters, numbers, colours, shapes, animals, sounds, "
                                                 "drawing and music for children of two to six."));
    cli.addHelpOption();
    cli.addVersionOption();
    const QCommandLineOption childLock(
        QStringLiteral("child-lock"),
        QStringLiteral("Lock Plinkett for a small child: Exit and the \"?\" button need a press held for two seconds "
                       "and a grown-up's answer, and the desktop's keys (Alt+Tab, Alt+F4, the Super key) stay in "
                       "Plinkett."));
    cli.addOption(childLock);
    cli.process(app);
    return cli.isSet(childLock);
}

}  // namespace

int main(int argc, char** argv) {
    // The compiled-in pictures sit in static libraries: naming their
    // registration keeps the linker from dropping it.
    Q_INIT_RESOURCE(shell);
    Q_INIT_RESOURCE(activities);
    g_qtMessages = qInstallMessageHandler(onQtMessage);
    // --help and --version answer without a display.
    if (std::any_of(argv + 1, argv + argc, isQuestion)) {
        QCoreApplication asked(argc, argv);
        childLockAsked(asked);  // prints the answer and ends
    }
    // In a Wayland session the program runs through XWayland, on purpose: it
    // places its dialogs over their owners, covers the screen with one window
    // after another and shows its own pointer, which a Wayland client cannot
    // do in the same way. Only where no X display is offered (or the user has
    // chosen a platform) does Qt pick.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("plinkett"));
    QApplication::setApplicationVersion(QStringLiteral(PLINKETT_VERSION));
    QApplication::setQuitOnLastWindowClosed(false);

    platform::setChildLock(childLockAsked(app));

    platform::setArtCacheFolder(QStandardPaths::writableLocation(QStandardPaths::CacheLocation));
    platform::installRealServices();
    platform::Screen::instance().readPrimaryScreen();
    activities::registerAll();

    shell::FrmMenu menu;
    watchTerminationSignals(&menu);
    // The desktop session ending saves the settings as Exit does.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &menu, [&menu](QSessionManager&) { menu.exitProgram(); });
    menu.load();

    const int rc = app.exec();
    // In order, with the application still there: the sound streams stopped
    // and deleted, the sound server's side of it given time on the event
    // loop, the services released; then the end.
    platform::shutdownRealServices();
    leave(rc);
}
