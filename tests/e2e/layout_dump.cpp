// Prints where the program's windows put their named controls on a screen of
// a given size, for the end-to-end tests to click them by name instead of
// working the layouts out a second time:
//
//   layout_dump RUN_FOLDER WIDTH HEIGHT
//
// Every window is built and opened as the program opens it (offscreen, with
// the shipped media and settings of RUN_FOLDER, silent services), and it and
// each control with an object name are written as rectangles in screen
// pixels [x, y, width, height]. The output is one JSON object:
//   {"screen": [W, H], "windows": {"menu": {"window": [...], "controls":
//    {"cmdExit": [...], ...}}, "1": {...}, ... (the menu's activities by
//    button), "options": {...}, "sound editor": {...}, "peek editor": {...}}}
// A dealt board changes which picture a cell shows from visit to visit, not
// where the cell is.
#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTemporaryDir>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

#include "activities/register.h"
#include "platform/dialog.h"
#include "platform/screen.h"
#include "shell/activity.h"
#include "shell/frmmenu.h"
#include "shell/media.h"
#include "shell/session.h"
#include "support/doubles.h"

namespace {

void settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// Where `w` is on a screen without a window manager, which frames no window:
// the offscreen screen draws a frame round a dialog and places the frame
// where X places the window itself.
QJsonArray screenRect(const QWidget& w) {
    const QWidget* top = w.window();
    const QPoint at = w.mapToGlobal(QPoint(0, 0)) + top->frameGeometry().topLeft() - top->geometry().topLeft();
    return QJsonArray{at.x(), at.y(), w.width(), w.height()};
}

// The window's rectangle and its named controls'. Hidden controls are listed
// too (a panel shown later, such as Doodle's back colours, is placed when the
// window lays itself out); a name given twice in one window is an error, as
// the tests could not tell which control they click.
QJsonObject describe(QWidget& window) {
    QJsonObject controls;
    for (QWidget* w : window.findChildren<QWidget*>()) {
        if (w->objectName().isEmpty() || w->isWindow() || w->objectName().startsWith(QLatin1String("qt_"))) continue;
        // A control the window has never placed would be clicked at Qt's
        // default place: left out, so a test that uses it fails by its name.
        if (!w->testAttribute(Qt::WA_Resized)) continue;
        if (controls.contains(w->objectName())) {
            std::fprintf(stderr, "layout_dump: %s has two controls named %s\n", qPrintable(window.objectName()),
                         qPrintable(w->objectName()));
            std::exit(1);
        }
        controls.insert(w->objectName(), screenRect(*w));
    }
    return QJsonObject{{QStringLiteral("window"), screenRect(window)}, {QStringLiteral("controls"), controls}};
}

// Waits until the dialog's deferred delete has run.
void close(platform::Dialog* d) {
    QPointer<platform::Dialog> p(d);
    d->exit();
    settle();
    delete p.data();
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Q_INIT_RESOURCE(shell);
    Q_INIT_RESOURCE(activities);
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s RUN_FOLDER WIDTH HEIGHT\n", argv[0]);
        return 2;
    }
    const int width = QString::fromLocal8Bit(argv[2]).toInt(), height = QString::fromLocal8Bit(argv[3]).toInt();
    if (width <= 0 || height <= 0) {
        std::fprintf(stderr, "%s: the screen size must be whole pixels\n", argv[0]);
        return 2;
    }
    QTemporaryDir user;
    if (!user.isValid()) return 1;
    shell::setFolders(user.path() + QLatin1Char('/'), QDir(QString::fromLocal8Bit(argv[1])).absolutePath() + '/');

    testing_support::FakeServices fakes;
    platform::Screen::instance().setPixelSize(width, height);
    activities::registerAll();

    QJsonObject windows;
    shell::FrmMenu menu;
    shell::Session session(menu);
    session.start();
    settle();
    windows.insert(QStringLiteral("menu"), describe(menu));

    for (int i = 1; i <= int(shell::menuButtons().size()); ++i) {
        QPointer<shell::ActivityWindow> w = shell::createActivity(i);
        if (!w) continue;
        w->open();
        settle();
        windows.insert(QString::number(i), describe(*w));
        w->exit();
        settle();
        delete w.data();
    }

    const std::pair<const char*, shell::WindowId> dialogs[] = {{"options", shell::WindowId::Options},
                                                               {"sound editor", shell::WindowId::SoundEditor},
                                                               {"peek editor", shell::WindowId::PeekEditor}};
    for (const auto& [name, id] : dialogs) {
        platform::Dialog* d = shell::openDialog(id, &menu);
        if (!d) continue;
        settle();
        windows.insert(QLatin1String(name), describe(*d));
        close(d);
    }

    const QJsonObject all{{QStringLiteral("screen"), QJsonArray{width, height}}, {QStringLiteral("windows"), windows}};
    std::fputs(QJsonDocument(all).toJson(QJsonDocument::Compact).constData(), stdout);
    std::fputs("\n", stdout);
    return 0;
}
