// Plinkett: wires the real services and starts the main menu.
#include <QApplication>
#include <QCommandLineParser>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <malloc.h>
#include <sys/socket.h>
#include <unistd.h>

#include "activities/register.h"
#include "platform/artcache.h"
#include "platform/form.h"
#include "platform/outsideclose.h"
#include "platform/safefile.h"
#include "platform/screen.h"
#include "platform/services.h"
#include "shell/frmmenu.h"
#include "shell/session.h"

namespace {

int g_signalFds[2] = {-1, -1};

void onTerminate(int) {
    const char c = 1;
    [[maybe_unused]] auto n = ::write(g_signalFds[0], &c, 1);
}

// SIGTERM, SIGINT and SIGHUP end the program the way the menu's Exit does,
// so the settings are saved.
void watchTerminationSignals(shell::Session* session) {
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalFds) != 0) return;
    auto* notifier = new QSocketNotifier(g_signalFds[1], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, session, [session] {
        char c;
        [[maybe_unused]] auto n = ::read(g_signalFds[1], &c, 1);
        session->end(shell::Session::EndedBy::Desktop);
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

// The X server now and then resets a new client's connection before its
// set-up is answered (measured on Xvfb: about one connection in a hundred
// and fifty when connections come quickly), and Qt then gives up on the
// display and aborts. Such a start is tried again, by starting the program
// afresh a moment later; a display that refuses every try is said so, and
// the program ends without a crash.
constexpr int kDisplayTries = 5;
constexpr const char* kDisplayTryVariable = "PLINKETT_DISPLAY_TRY";
char** g_argv = nullptr;
bool g_displayRefused = false;

[[noreturn]] void displayRefused() {
    const int tried = qEnvironmentVariableIntValue(kDisplayTryVariable) + 1;
    if (tried < kDisplayTries && g_argv) {
        ::usleep(200 * 1000);
        qputenv(kDisplayTryVariable, QByteArray::number(tried));
        ::execv("/proc/self/exe", g_argv);
    }
    std::fprintf(stderr,
                 "Plinkett could not show its window: the display \"%s\" did not take its connection (%d tries). It "
                 "ends here.\n",
                 qgetenv("DISPLAY").constData(), tried);
    std::fflush(stderr);
    ::_exit(1);
}

void onQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (g_qtMessages) g_qtMessages(type, context, text);
    if (type == QtWarningMsg && text.startsWith(QLatin1String("could not connect to display"))) g_displayRefused = true;
    if (type == QtFatalMsg && g_displayRefused) displayRefused();
    if (type != QtWarningMsg || !text.startsWith(QLatin1String("The X11 connection broke"))) return;
    if (QCoreApplication::instance() && QThread::currentThread() != QCoreApplication::instance()->thread()) return;
    shell::Session::saveQuietly();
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
// It names the application and its version for all that follows (the user
// folder, the cache folder, --version).
bool childLockAsked(QCoreApplication& app) {
    QCoreApplication::setApplicationName(QStringLiteral("plinkett"));
    QCoreApplication::setApplicationVersion(QStringLiteral(PLINKETT_VERSION));
    QCommandLineParser cli;
    cli.setApplicationDescription(
        QStringLiteral("Plinkett: letters, numbers, colors, shapes, animals, sounds, "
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

// A start that cannot show the menu says why and ends, rather than run on
// with no window for a child to see and nothing for a parent to close. It is
// watched from a thread of its own, so a main thread held inside a library
// call is caught as well as a window the window system never shows.
class StartWatch {
public:
    static constexpr int kLimitSeconds = 30;
    StartWatch() : thread_([this] { watch(); }) {}
    ~StartWatch() {
        shown();
        thread_.join();
    }
    // What the start is doing now, for the message.
    void stage(const char* what) { stage_.store(what); }
    void shown() {
        std::lock_guard<std::mutex> lock(mutex_);
        shown_ = true;
        cv_.notify_all();
    }

private:
    void watch() {
        std::unique_lock<std::mutex> lock(mutex_);
        if (cv_.wait_for(lock, std::chrono::seconds(kLimitSeconds), [this] { return shown_; })) return;
        std::fprintf(stderr, "Plinkett could not show its window: %s did not finish within %d s. It ends here.\n",
                     stage_.load(), kLimitSeconds);
        std::fflush(stderr);
        ::_exit(1);
    }
    std::atomic<const char*> stage_{"starting"};
    std::mutex mutex_;
    std::condition_variable cv_;
    bool shown_ = false;
    std::thread thread_;
};

}  // namespace

// The default limit of the C library, kept fixed.
constexpr int kOwnMappingFromBytes = 128 * 1024;

int main(int argc, char** argv) {
    // The compiled-in pictures sit in static libraries: naming their
    // registration keeps the linker from dropping it.
    Q_INIT_RESOURCE(shell);
    Q_INIT_RESOURCE(activities);
    g_argv = argv;
    // Large blocks (pictures, sounds, the windows' drawings) are mapped on
    // their own and given back when freed. By default the C library raises
    // that limit to the size of each such block freed, after which blocks of
    // that size come from the heap and stay there once freed: a program that
    // builds its windows again for every visit would keep the largest of them
    // (measured: 64 MB against 58 MB after every window ten times).
    mallopt(M_MMAP_THRESHOLD, kOwnMappingFromBytes);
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
    // The programs it starts (the help viewer) begin their own count.
    qunsetenv(kDisplayTryVariable);
    QApplication::setQuitOnLastWindowClosed(false);

    platform::setChildLock(childLockAsked(app));

    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    platform::setArtCacheFolder(cache);
    platform::removeLeftoverTemporaryFiles(cache);
    platform::installRealServices();
    platform::closeWindowsDestroyedOutside();
    platform::Screen::instance().readPrimaryScreen();
    activities::registerAll();

    StartWatch start;
    start.stage("building the menu");
    shell::FrmMenu menu;
    QObject::connect(&menu, &platform::Form::painted, &menu, [&start] { start.shown(); });
    menu.setShowsActivitiesOnStage(true);
    menu.setBuildsAhead(true);
    shell::Session session(menu);
    watchTerminationSignals(&session);
    // The desktop session ending saves the settings as Exit does (a failure
    // goes to the log: nobody may be there to read a message).
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &session,
                     [&session](QSessionManager&) { session.end(shell::Session::EndedBy::Desktop); });
    start.stage("reading the settings, sounds and pictures and showing the menu");
    session.start();
    start.stage("the window system showing the menu");

    const int rc = app.exec();
    // In order, with the application still there: the sound streams stopped
    // and deleted, the sound server's side of it given time on the event
    // loop, the services released; then the end.
    platform::shutdownRealServices();
    leave(rc);
}
