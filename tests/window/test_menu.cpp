#include <QApplication>
#include <QBackingStore>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

#include "activities/register.h"
#include "platform/artcache.h"
#include "platform/screen.h"
#include "platform/wait.h"
#include "shell/activity.h"
#include "shell/frmmenu.h"
#include "shell/frmopt.h"
#include "shell/media.h"
#include "shell/options.h"
#include "shell/session.h"
#include "support/doubles.h"
#include "support/filelimit.h"
#include "support/tempdir.h"

using platform::Screen;
using platform::TRect;
using platform::twipsGeometry;
using shell::FrmMenu;

namespace {

// A stand-in activity: notes what the menu had done by the time it opened,
// and ends its opening with the finger pointer as every activity does.
class FakeActivity : public shell::ActivityWindow {
public:
    explicit FakeActivity(int index) : shell::ActivityWindow(Kind::FullScreen), index(index) {
        live = this;
        ++alive;
        setCaption(QStringLiteral("activity %1").arg(index));
        setBackColor(QColor(20 * index, 0x80, 0xFF - 20 * index));
    }
    ~FakeActivity() override {
        if (live == this) live = nullptr;
        --alive;
    }
    void prepare() override {
        prepared = true;
        shell::ActivityWindow::prepare();
    }
    void open() override {
        opened.push_back(index);
        pointerAtOpen = Screen::instance().pointer();
        menuShownAtOpen = FrmMenu::instance()->isVisible();
        makeFullScreen();
        showForm();
        shell::setFingerPointer();
    }
    bool keyPress(QChar c) override {
        typed += c;
        return true;
    }
    int index;
    bool prepared = false;
    QString typed;
    static inline FakeActivity* live = nullptr;
    static inline int alive = 0;
    static inline std::vector<int> opened;
    static inline Screen::Pointer pointerAtOpen = Screen::Pointer::Default;
    static inline bool menuShownAtOpen = false;
};

class MenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = shell::options();
        savedRun_ = shell::runValues();
        Screen::instance().setPixelSize(1024, 768, 15);
        Screen::instance().clearCustomCursor();
        FakeActivity::opened.clear();
        FakeActivity::pointerAtOpen = Screen::Pointer::Default;
        // The program's own buttons, each opening a stand-in, but for button 6.
        activities::registerAll();
        const std::vector<shell::MenuButton> rows = shell::menuButtons();
        shell::clearActivities();
        for (int i = 1; i <= int(rows.size()); ++i) {
            shell::MenuButton b = rows[size_t(i - 1)];
            b.open = nullptr;
            if (i != 6) b.open = [i] { return new FakeActivity(i); };
            shell::addMenuButton(b);
        }
        QFile::copy(QStringLiteral(PLINKETT_TEST_DATA "/cursor/finger.cur"), run.path("finger.cur"));
    }
    void TearDown() override {
        delete FakeActivity::live;
        shell::clearActivities();
        activities::registerAll();
        shell::setDefaultPointer();
        Screen::instance().clearCustomCursor();
        shell::options() = saved_;
        shell::runValues() = savedRun_;
        // The menu's exit asks the application to quit; with no main loop
        // running that request would end every later nested loop at once.
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }

    void nextWindowShownBeforeThePreviousOneHides(bool staged);

    testing_support::FakeServices fakes;
    testing_support::RunFolder run;

private:
    shell::OptionState saved_;
    shell::RunValues savedRun_;
};

void moveOver(QWidget* w) { QTest::mouseMove(w, QPoint(w->width() / 2, w->height() / 2)); }

struct Layout {
    int widthPx, heightPx;
    int scale;
    platform::Twips U, V;
    TRect border;
    TRect head[10];
    TRect button[10];
    TRect shape[3];
    TRect parent, exit;
    double tipPoints;
};

// Worked out by hand from the menu's formulas.
const Layout kLayouts[] = {
    {1024,
     768,
     2,
     384,
     461,
     {0, 0, 3840, 11520},
     {{288, 230, 1536, 1383},
      {288, 1613, 1536, 1383},
      {288, 2996, 1536, 1383},
      {288, 4379, 1536, 1383},
      {288, 5762, 1536, 1383},
      {288, 7145, 1536, 1383},
      {288, 8528, 1536, 1383},
      {2016, 2996, 1536, 1383},
      {2016, 4379, 1536, 1383},
      {2016, 5762, 1536, 1383}},
     {{},
      {3840, 0, 3840, 3842},
      {7680, 0, 3840, 3842},
      {11520, 0, 3840, 3842},
      {3840, 3842, 3840, 3842},
      {7680, 3842, 3840, 3842},
      {11520, 3842, 3840, 3842},
      {3840, 7684, 3840, 3842},
      {7680, 7684, 3840, 3842},
      {11520, 7684, 3840, 3842}},
     {{0, 0, 3840, 1281}, {0, 1281, 3840, 1281}, {0, 2562, 3840, 1281}},
     {576, 10142, 1152, 1152},
     {2112, 10142, 1152, 1152},
     27},
    {1920,
     1080,
     3,
     720,
     648,
     {0, 0, 7200, 16200},
     {{540, 324, 2880, 1944},
      {540, 2268, 2880, 1944},
      {540, 4212, 2880, 1944},
      {540, 6156, 2880, 1944},
      {540, 8100, 2880, 1944},
      {540, 10044, 2880, 1944},
      {540, 11988, 2880, 1944},
      {3780, 4212, 2880, 1944},
      {3780, 6156, 2880, 1944},
      {3780, 8100, 2880, 1944}},
     {{},
      {7200, 0, 7200, 5400},
      {14400, 0, 7200, 5400},
      {21600, 0, 7200, 5400},
      {7200, 5400, 7200, 5400},
      {14400, 5400, 7200, 5400},
      {21600, 5400, 7200, 5400},
      {7200, 10800, 7200, 5400},
      {14400, 10800, 7200, 5400},
      {21600, 10800, 7200, 5400}},
     {{0, 0, 7200, 1800}, {0, 1800, 7200, 1800}, {0, 3600, 7200, 1800}},
     {1080, 14256, 2160, 1620},
     {3960, 14256, 2160, 1620},
     40.5},
};

const char* const kTips[] = {"",        "LETTERS", "NUMBERS",    "COLORS", "SHAPES",
                             "ANIMALS", "SOUNDS",  "PEEK-A-BOO", "DOODLE", "MUSIC"};

std::string str(const TRect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.width) + "x" +
           std::to_string(r.height);
}

}  // namespace

TEST_F(MenuTest, LayoutForCommonScreens) {
    for (const Layout& e : kLayouts) {
        SCOPED_TRACE(std::to_string(e.widthPx) + "x" + std::to_string(e.heightPx));
        Screen::instance().setPixelSize(e.widthPx, e.heightPx, 15);
        FrmMenu menu;
        menu.layout();
        EXPECT_EQ(shell::runValues().scaleFactor, e.scale);
        EXPECT_EQ(menu.geometry(), QRect(0, 0, e.widthPx, e.heightPx));
        EXPECT_EQ(menu.U, e.U);
        EXPECT_EQ(menu.V, e.V);
        EXPECT_EQ(shell::runValues().clientWidth, e.widthPx * 15);
        EXPECT_EQ(shell::runValues().clientHeight, e.heightPx * 15);
        EXPECT_EQ(str(twipsGeometry(menu.shpBorder)), str(e.border));
        for (int i = 0; i <= 9; ++i) EXPECT_EQ(str(twipsGeometry(menu.imgHead[i])), str(e.head[i])) << "imgHead " << i;
        ASSERT_EQ(menu.buttonCount(), 9);
        for (int i = 1; i <= 9; ++i)
            EXPECT_EQ(str(twipsGeometry(menu.picButton[i])), str(e.button[i])) << "picButton " << i;
        ASSERT_EQ(menu.picBand[4].size(), 3u);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(str(twipsGeometry(menu.picBand[4][k])), str(e.shape[k])) << "band " << k;
            EXPECT_EQ(menu.picBand[4][k]->parentWidget(), menu.picButton[4]);
        }
        // Each band shows its own rows of the one picture drawn over all three.
        const QSize bandPx = menu.picBand[4][0]->size();
        const QImage whole =
            platform::drawArt({{shell::menuButtons()[3].picture, QSize(bandPx.width(), 3 * bandPx.height())}},
                              QString())[0]
                .image();
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(menu.picBand[4][k]->picture().image(),
                      whole.copy(0, k * bandPx.height(), bandPx.width(), bandPx.height()))
                << "band " << k;
        EXPECT_EQ(str(twipsGeometry(menu.cmdParent)), str(e.parent));
        EXPECT_EQ(str(twipsGeometry(menu.cmdExit)), str(e.exit));
        for (int i = 1; i <= 9; ++i) {
            EXPECT_EQ(menu.lblTip[i]->fontSpec().name, QStringLiteral("Arial"));
            EXPECT_DOUBLE_EQ(menu.lblTip[i]->fontSpec().points, e.tipPoints);
            EXPECT_TRUE(menu.lblTip[i]->isHidden());
            EXPECT_EQ(menu.lblTip[i]->text(), QString::fromLatin1(kTips[i]));
        }
        EXPECT_EQ(menu.lblTip[4]->parentWidget(), menu.picBand[4][2]);
        // The bottom row of buttons reaches the foot of the screen.
        EXPECT_EQ(menu.picButton[9]->geometry().bottom() + 1, e.heightPx);
        EXPECT_EQ(menu.picButton[3]->geometry().right() + 1, e.widthPx);
    }
}

// A row added to the table is a button of its own: the rows of three share
// the screen's height, and the new button opens its window with its tip.
TEST_F(MenuTest, ATenthRowIsATenthButton) {
    shell::addMenuButton({"TENTH", QColor(0x123456), QStringLiteral(":/shell/menu/button1.svg"), 1, {}, [] {
                              return new FakeActivity(10);
                          }});
    FrmMenu menu;
    shell::Session session(menu);
    session.start();
    ASSERT_EQ(menu.buttonCount(), 10);
    const TRect first = twipsGeometry(menu.picButton[1]), tenth = twipsGeometry(menu.picButton[10]);
    EXPECT_EQ(tenth.left, first.left);
    EXPECT_EQ(tenth.top, twipsGeometry(menu.picButton[7]).top + twipsGeometry(menu.picButton[7]).height);
    EXPECT_NEAR(tenth.height, 25.0 * menu.V / 4, 15);
    EXPECT_EQ(menu.picButton[10]->geometry().bottom() + 1, 768);
    EXPECT_EQ(menu.picButton[10]->backColor(), QColor(0x123456));
    EXPECT_EQ(menu.lblTip[10]->text(), QStringLiteral("TENTH"));
    EXPECT_FALSE(menu.picButton[10]->picture().isNull());
    QTest::mouseClick(menu.picButton[10], Qt::LeftButton);
    EXPECT_EQ(FakeActivity::opened, std::vector<int>{10});
}

TEST_F(MenuTest, ScaleFactorFromTheDesignSize) {
    struct Case {
        const char* what;
        int w, h, tpp, scale;
    };
    const Case cases[] = {
        {"exactly the design size", 498, 375, 15, 1},
        {"640 x 480", 640, 480, 15, 1},
        {"2.6 times as high, 1.4 times as wide", 3486, 4875, 3, 1},
        {"3 times as high, 2.5 times as wide: the half goes to even", 1245, 1125, 15, 2},
        {"1024 x 768", 1024, 768, 15, 2},
        {"1920 x 1080", 1920, 1080, 15, 3},
        {"3840 x 2160", 3840, 2160, 15, 6},
        {"a tall portrait screen", 768, 1366, 15, 2},
    };
    for (const Case& c : cases) {
        Screen::instance().setPixelSize(c.w, c.h, c.tpp);
        FrmMenu menu;
        menu.layout();
        EXPECT_EQ(shell::runValues().scaleFactor, c.scale) << c.what;
    }
}

TEST_F(MenuTest, StartUpReadsSettingsAndPraisePlaysTheOpeningAndShowsTheFinger) {
    shell::OptionState stored;
    stored.letMode = 1;
    stored.numLargest = 17;
    run.write("plinkett4.ini", shell::formatSettings(stored));
    run.write("praise2.wav", "RIFF2");
    run.write("Opening.wav", "RIFF");
    FrmMenu menu;
    shell::Session session(menu);
    session.start();
    EXPECT_EQ(shell::options().letMode, 1);
    EXPECT_EQ(shell::options().numLargest, 17);
    EXPECT_EQ(shell::runValues().praise[2].bytes, QByteArray("RIFF2"));
    EXPECT_TRUE(shell::runValues().praise[1].isEmpty());
    EXPECT_EQ(fakes.trace.lines(), QStringList{"play opening.wav nowait"});
    EXPECT_TRUE(menu.isVisible());
    EXPECT_EQ(menu.windowTitle(), QStringLiteral("Plinkett, Version 4.0"));
    EXPECT_EQ(menu.backColor(), QColor(0xC0C0FF));
    EXPECT_EQ(Screen::instance().pointer(), Screen::Pointer::Custom);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BitmapCursor);
    EXPECT_EQ(QGuiApplication::overrideCursor()->hotSpot(), QPoint(10, 1));
}

TEST_F(MenuTest, WithoutItsFilesTheMenuStillStartsWithTheStandardPointer) {
    QFile::remove(run.path("finger.cur"));
    FrmMenu menu;
    shell::Session session(menu);
    session.start();
    EXPECT_TRUE(menu.isVisible());
    EXPECT_TRUE(fakes.trace.lines().isEmpty());
    EXPECT_EQ(shell::options().numLargest, shell::OptionState{}.numLargest);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::ArrowCursor);
}

TEST_F(MenuTest, TipsFollowThePointerAfterATick) {
    FrmMenu menu;
    shell::Session session(menu);
    session.start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    // What the timer does when its second is up (only while it is enabled).
    const auto tick = [&] {
        if (menu.Timer1->isEnabled()) emit menu.Timer1->tick();
    };
    const auto expectPlacedIn = [&](int i, QWidget* host) {
        const TRect h = twipsGeometry(host), t = twipsGeometry(menu.lblTip[i]);
        EXPECT_EQ(menu.lblTip[i]->parentWidget(), host);
        EXPECT_GT(t.width, 0);
        EXPECT_EQ(t.left, platform::whole(0.5 * (h.width - t.width))) << "tip " << i;
        EXPECT_EQ(t.top, platform::whole(h.height - 1.25 * t.height)) << "tip " << i;
    };
    EXPECT_EQ(menu.Timer1->interval(), 1000);
    EXPECT_FALSE(menu.Timer1->isEnabled());

    moveOver(menu.picButton[2]);
    EXPECT_EQ(menu.tipIndex, 2);
    EXPECT_TRUE(menu.Timer1->isEnabled());
    EXPECT_FALSE(menu.lblTip[2]->isVisible());
    tick();
    EXPECT_TRUE(menu.lblTip[2]->isVisible());
    EXPECT_FALSE(menu.Timer1->isEnabled());
    expectPlacedIn(2, menu.picButton[2]);

    // Onto button 5: tip 2 goes at once, tip 5 comes a tick later.
    moveOver(menu.picButton[5]);
    EXPECT_FALSE(menu.lblTip[2]->isVisible());
    EXPECT_FALSE(menu.lblTip[5]->isVisible());
    EXPECT_TRUE(menu.Timer1->isEnabled());
    tick();
    EXPECT_TRUE(menu.lblTip[5]->isVisible());
    expectPlacedIn(5, menu.picButton[5]);

    // Moving on within the same button keeps its tip.
    moveOver(menu.picButton[5]);
    EXPECT_TRUE(menu.lblTip[5]->isVisible());

    // Any of the three Shapes bands is button 4, and its tip sits in the bottom band.
    for (int k = 0; k < 3; ++k) {
        moveOver(menu.picBand[4][k]);
        EXPECT_EQ(menu.tipIndex, 4);
        EXPECT_FALSE(menu.lblTip[5]->isVisible());
        tick();
        EXPECT_TRUE(menu.lblTip[4]->isVisible());
        expectPlacedIn(4, menu.picBand[4][2]);
    }

    // The background hides the tip and stops the timer.
    moveOver(menu.picButton[7]);
    QTest::mouseMove(&menu, QPoint(5, menu.height() / 2));  // over the title strip
    EXPECT_FALSE(menu.lblTip[4]->isVisible());
    EXPECT_FALSE(menu.Timer1->isEnabled());
    tick();
    EXPECT_FALSE(menu.lblTip[7]->isVisible());
}

TEST_F(MenuTest, OpeningAnActivityAndComingBack) {
    FrmMenu menu;
    shell::Session session(menu);
    session.start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    moveOver(menu.picButton[3]);
    emit menu.Timer1->tick();
    ASSERT_TRUE(menu.lblTip[3]->isVisible());

    QTest::mouseClick(menu.picButton[3], Qt::LeftButton);
    EXPECT_EQ(FakeActivity::opened, std::vector<int>{3});
    EXPECT_EQ(FakeActivity::pointerAtOpen, Screen::Pointer::Hourglass);
    // The menu stays on the screen while the activity is built and shown.
    EXPECT_TRUE(FakeActivity::menuShownAtOpen);
    EXPECT_TRUE(QTest::qWaitFor([&] { return menu.isHidden(); }));
    EXPECT_FALSE(menu.Timer1->isEnabled());
    EXPECT_FALSE(menu.lblTip[3]->isVisible());
    ASSERT_NE(FakeActivity::live, nullptr);
    EXPECT_EQ(menu.current(), FakeActivity::live);
    EXPECT_EQ(Screen::instance().pointer(), Screen::Pointer::Custom);

    FakeActivity::live->exit();
    EXPECT_TRUE(menu.isVisible());
    EXPECT_EQ(menu.current(), nullptr);
    EXPECT_EQ(Screen::instance().pointer(), Screen::Pointer::Custom);
    EXPECT_TRUE(QTest::qWaitFor([] { return FakeActivity::live == nullptr; }));

    // The tip label and the Shapes bands open the same activities as their buttons.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    moveOver(menu.picButton[8]);
    emit menu.Timer1->tick();
    QTest::mouseClick(menu.lblTip[8], Qt::LeftButton);
    ASSERT_NE(FakeActivity::live, nullptr);
    FakeActivity::live->exit();
    QTest::mouseClick(menu.picBand[4][1], Qt::LeftButton);
    ASSERT_NE(FakeActivity::live, nullptr);
    FakeActivity::live->exit();
    EXPECT_EQ(FakeActivity::opened, (std::vector<int>{3, 8, 4}));
}

// Some window covers the screen at every frame: the next window is shown
// (and painted) before the one it replaces is hidden, both ways.
TEST_F(MenuTest, TheNextWindowIsShownBeforeThePreviousOneHides) {
    for (const bool staged : {false, true}) {
        SCOPED_TRACE(staged ? "on the stage" : "in windows of their own");
        nextWindowShownBeforeThePreviousOneHides(staged);
    }
}

void MenuTest::nextWindowShownBeforeThePreviousOneHides(bool staged) {
    FrmMenu menu;
    menu.setShowsActivitiesOnStage(staged);
    shell::Session session(menu);
    session.start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    struct Order : QObject {
        QStringList seen;
        bool eventFilter(QObject* o, QEvent* e) override {
            if ((e->type() == QEvent::Show || e->type() == QEvent::Hide) && o->isWidgetType() &&
                static_cast<QWidget*>(o)->isWindow())
                seen << QString::fromLatin1(qobject_cast<FrmMenu*>(o) ? "menu " : "activity ") +
                            (e->type() == QEvent::Show ? "shown" : "hidden");
            return false;
        }
    } order;
    qApp->installEventFilter(&order);
    menu.openActivity(2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu.isHidden(); }));
    EXPECT_EQ(order.seen, (QStringList{"activity shown", "menu hidden"}));
    order.seen.clear();
    FakeActivity::live->exit();
    // Left at once, even while it is still on the screen.
    EXPECT_TRUE(FakeActivity::live->isUnloaded());
    EXPECT_EQ(menu.current(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([] { return FakeActivity::live == nullptr; }));
    EXPECT_EQ(order.seen, (QStringList{"menu shown", "activity hidden"}));
    qApp->removeEventFilter(&order);
}

// Built ahead, each activity's window waits for its visit, serves that one
// visit and is built again once the menu is back; a window built with other
// settings or files than the visit's, or before Options, is never shown.
TEST_F(MenuTest, WindowsBuiltAheadServeOneVisitEachWithTheVisitsSettings) {
    FrmMenu menu;
    menu.setBuildsAhead(true);
    shell::Session session(menu);
    session.start();
    // Every button but the one without an activity.
    const int activities = menu.buttonCount() - 1;
    ASSERT_TRUE(QTest::qWaitFor([&] { return FakeActivity::alive == activities; }));
    EXPECT_TRUE(FakeActivity::opened.empty());
    for (int visit = 0; visit < 2; ++visit) {
        menu.openActivity(2);
        auto* w = static_cast<FakeActivity*>(menu.current());
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->prepared);
        EXPECT_EQ(w->index, 2);
        ASSERT_TRUE(QTest::qWaitFor([&] { return menu.isHidden(); }));
        // Nothing is built while the activity is up.
        QTest::qWait(20);
        EXPECT_EQ(FakeActivity::alive, activities);
        const QPointer<FakeActivity> left(w);
        w->exit();
        ASSERT_TRUE(QTest::qWaitFor([&] { return left.isNull() && FakeActivity::alive == activities; }));
    }
    EXPECT_EQ(FakeActivity::opened, (std::vector<int>{2, 2}));

    // Settings changed since the windows were built: built on the click.
    shell::options().numLargest += 1;
    menu.openActivity(3);
    ASSERT_NE(menu.current(), nullptr);
    EXPECT_FALSE(static_cast<FakeActivity*>(menu.current())->prepared);
    menu.current()->exit();
    ASSERT_TRUE(QTest::qWaitFor([&] { return FakeActivity::alive == activities; }));
    menu.openActivity(3);
    ASSERT_NE(menu.current(), nullptr);
    EXPECT_TRUE(static_cast<FakeActivity*>(menu.current())->prepared);
    menu.current()->exit();

    // A file added to the user folder since: built on the click. (Left at
    // once, before it covered the menu: the menu never went, and builds
    // the windows again all the same.)
    ASSERT_TRUE(QTest::qWaitFor([&] { return FakeActivity::alive == activities; }));
    QTest::qWait(5);
    QFile added(shell::userFolder() + QStringLiteral("A.wav"));
    ASSERT_TRUE(added.open(QIODevice::WriteOnly));
    added.close();
    menu.openActivity(4);
    ASSERT_NE(menu.current(), nullptr);
    EXPECT_FALSE(static_cast<FakeActivity*>(menu.current())->prepared);
    menu.current()->exit();

    // Options drops them: the parent may change what they read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return FakeActivity::alive == activities; }));
    menu.openOptions();
    auto* options = menu.findChild<shell::FrmOpt*>();
    ASSERT_NE(options, nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(FakeActivity::alive, 0);
    QTest::mouseClick(options->cmdExit, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return FakeActivity::alive == activities; }));
}

// On the stage, every activity is shown in the same window, which keeps its
// backing store from visit to visit: the stage takes the activity's caption
// and keys, hands it the window manager's close, shows the activity's own
// picture and leaves the screen with it.
TEST_F(MenuTest, ActivitiesTakeTurnsOnOneStageThatKeepsItsStore) {
    FrmMenu menu;
    menu.setShowsActivitiesOnStage(true);
    menu.setBuildsAhead(true);
    shell::Session session(menu);
    session.start();
    platform::Stage* stage = menu.activityStage();
    ASSERT_NE(stage, nullptr);
    const int activities = menu.buttonCount() - 1;
    ASSERT_TRUE(QTest::qWaitFor([&] { return FakeActivity::alive == activities; }));
    // Built ahead: the windows are the stage's, hidden, and its store is
    // ready at the screen's size before the first visit.
    EXPECT_FALSE(stage->isVisible());
    const QBackingStore* store = stage->backingStore();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->size(), QSize(1024, 768));
    const QPlatformBackingStore* native = store->handle();
    for (int visit = 0; visit < 2; ++visit) {
        for (int i : {2, 3}) {
            SCOPED_TRACE(QStringLiteral("visit %1, activity %2").arg(visit).arg(i).toStdString());
            ASSERT_TRUE(QTest::qWaitFor([&] { return FakeActivity::alive == activities; }));
            menu.openActivity(i);
            auto* w = static_cast<FakeActivity*>(menu.current());
            ASSERT_NE(w, nullptr);
            EXPECT_TRUE(w->prepared);
            EXPECT_EQ(w->window(), stage);
            EXPECT_EQ(stage->current(), w);
            ASSERT_TRUE(QTest::qWaitFor([&] { return menu.isHidden(); }));
            EXPECT_TRUE(stage->isVisible());
            EXPECT_EQ(stage->windowTitle(), w->windowTitle());
            EXPECT_EQ(stage->backingStore(), store);
            EXPECT_EQ(store->handle(), native);
            const QImage shown = stage->screen()->grabWindow(stage->winId()).toImage();
            EXPECT_EQ(shown.pixelColor(5, 5), w->backColor());
            EXPECT_EQ(shown.pixelColor(1000, 700), w->backColor());
            ASSERT_TRUE(QTest::qWaitForWindowActive(stage));
            QTest::keyClick(stage, Qt::Key_A);
            EXPECT_EQ(w->typed, QStringLiteral("a"));
            const QPointer<FakeActivity> left(w);
            // The window manager closes the stage: the activity's own exit.
            if (visit == 0)
                w->exit();
            else
                stage->close();
            EXPECT_TRUE(menu.isVisible());
            ASSERT_TRUE(QTest::qWaitFor([&] { return left.isNull(); }));
            EXPECT_FALSE(stage->isVisible());
            EXPECT_EQ(stage->current(), nullptr);
        }
    }
    EXPECT_EQ(FakeActivity::opened, (std::vector<int>{2, 3, 2, 3}));
}

// Back on the screen, the menu shows what a full paint of it shows: the
// tip that was up when the activity opened has gone from the picture, and
// what changes once it is back (a new tip) is painted.
TEST_F(MenuTest, TheMenuBackFromAnActivityShowsItsCurrentPicture) {
    FrmMenu menu;
    shell::Session session(menu);
    session.start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    // What the window system shows of the menu: its backing store.
    const auto onScreen = [&] { return menu.screen()->grabWindow(menu.winId()).toImage(); };
    const auto painted = [&] { return menu.grab().toImage().convertToFormat(onScreen().format()); };
    moveOver(menu.picButton[3]);
    emit menu.Timer1->tick();
    ASSERT_TRUE(menu.lblTip[3]->isVisible());
    QTest::qWait(50);
    for (int visit = 0; visit < 2; ++visit) {
        menu.openActivity(3);
        ASSERT_TRUE(QTest::qWaitFor([&] { return menu.isHidden(); }));
        FakeActivity::live->exit();
        ASSERT_TRUE(QTest::qWaitFor([] { return FakeActivity::live == nullptr; }));
        EXPECT_FALSE(menu.lblTip[3]->isVisible());
        EXPECT_EQ(onScreen(), painted()) << "visit " << visit;
    }
    // Options hides the menu at once, with the tip's removal not yet painted.
    moveOver(menu.picButton[5]);
    emit menu.Timer1->tick();
    QTest::qWait(50);
    menu.openOptions();
    auto* options = menu.findChild<shell::FrmOpt*>();
    ASSERT_NE(options, nullptr);
    QTest::mouseClick(options->cmdExit, Qt::LeftButton);
    QTest::qWait(50);
    ASSERT_TRUE(menu.isVisible());
    EXPECT_EQ(onScreen(), painted());
    moveOver(menu.picButton[7]);
    emit menu.Timer1->tick();
    QTest::qWait(50);
    EXPECT_TRUE(menu.lblTip[7]->isVisible());
    EXPECT_EQ(onScreen(), painted());
}

// The tip with the program's real timer: a hand that moves over one button
// every 200 ms sees its tip about a second after the first move.
TEST_F(MenuTest, TheTipComesASecondAfterTheFirstMoveWhileThePointerJiggles) {
    FrmMenu menu;
    shell::Session session(menu);
    session.start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    QElapsedTimer clock;
    clock.start();
    qint64 shownAt = -1;
    for (int k = 0; k < 12 && shownAt < 0; ++k) {
        QTest::mouseMove(menu.picButton[5],
                         QPoint(menu.picButton[5]->width() / 2 + k % 2, menu.picButton[5]->height() / 2));
        const qint64 next = 200 * (k + 1);
        while (clock.elapsed() < next && shownAt < 0) {
            QTest::qWait(10);
            if (menu.lblTip[5]->isVisible()) shownAt = clock.elapsed();
        }
    }
    // A wait restarted by every move would show no tip while the moves go on.
    ASSERT_GE(shownAt, 0) << "no tip after 2.4 s of moves";
    EXPECT_GE(shownAt, 900);  // a coarse timer may come 5 % early
    EXPECT_LT(shownAt, 2000);
}

TEST_F(MenuTest, AWindowClosedDuringAWaitLivesUntilTheWaitIsOver) {
    FrmMenu menu;
    shell::Session session(menu);
    session.start();
    menu.openActivity(3);
    ASSERT_NE(FakeActivity::live, nullptr);
    const QPointer<FakeActivity> w(FakeActivity::live);
    // The window manager closes the window while it plays a sound to its end:
    // the window's code after the wait must still find the window there.
    QTimer::singleShot(0, qApp, [&] { w->close(); });
    platform::Wait::forMs(50);
    EXPECT_FALSE(w.isNull());
    EXPECT_TRUE(w->isHidden());
    EXPECT_TRUE(menu.isVisible());
    EXPECT_EQ(menu.current(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
}

TEST_F(MenuTest, AnIndexWithoutAnActivityShowsNothing) {
    FrmMenu menu;
    shell::Session session(menu);
    session.start();
    QTest::mouseClick(menu.picButton[6], Qt::LeftButton);  // nothing registered there
    for (int index : {0, 11, -1}) menu.openActivity(index);
    EXPECT_TRUE(FakeActivity::opened.empty());
    EXPECT_TRUE(menu.isVisible());
    EXPECT_EQ(menu.current(), nullptr);
    EXPECT_EQ(Screen::instance().pointer(), Screen::Pointer::Custom);
}

TEST_F(MenuTest, ExitSavesTheSettingsAndRestoresThePointer) {
    FrmMenu menu;
    shell::Session session(menu);
    session.start();
    EXPECT_FALSE(QFile::exists(run.path("plinkett4.ini")));
    shell::options().colMode = 1;
    shell::options().customWord[2] = QStringLiteral("red ball, big");
    QTest::mouseClick(menu.cmdExit, Qt::LeftButton);
    EXPECT_TRUE(session.ended());
    EXPECT_EQ(Screen::instance().pointer(), Screen::Pointer::Default);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    const QByteArray saved = run.read("plinkett4.ini");
    EXPECT_EQ(saved, shell::formatSettings(shell::options()));
    EXPECT_EQ(saved.count("\r\n"), 17);
    shell::OptionState back;
    ASSERT_TRUE(shell::parseSettings(saved, back).complete);
    EXPECT_EQ(back.colMode, 1);
    EXPECT_EQ(back.customWord[2], QStringLiteral("red ball, big"));
}

TEST_F(MenuTest, ClosingTheMenuAnotherWaySavesToo) {
    FrmMenu menu;
    shell::Session session(menu);
    session.start();
    shell::options().aniMode = 1;
    menu.close();
    EXPECT_TRUE(session.ended());
    shell::OptionState back;
    ASSERT_TRUE(shell::parseSettings(run.read("plinkett4.ini"), back).complete);
    EXPECT_EQ(back.aniMode, 1);
    // Only the first exit saves.
    shell::options().aniMode = 0;
    session.end();
    shell::parseSettings(run.read("plinkett4.ini"), back);
    EXPECT_EQ(back.aniMode, 1);
}

TEST_F(MenuTest, StartUpReadsTheUserFolderFirstAndExitWritesOnlyThere) {
    shell::OptionState firstRun;
    firstRun.letMode = 1;
    const QByteArray shippedIni = shell::formatSettings(firstRun);
    run.ship("plinkett4.ini", shippedIni);
    run.ship("praise1.wav", "SHIPPED1");
    run.ship("praise2.wav", "SHIPPED2");
    run.write("PRAISE1.WAV", "USER1");  // a parent's recording, in another case
    FrmMenu menu;
    shell::Session session(menu);
    session.start();
    // No settings of this user yet: the shipped first-run values.
    EXPECT_EQ(shell::options().letMode, 1);
    EXPECT_EQ(shell::runValues().praise[1].bytes, QByteArray("USER1"));
    EXPECT_EQ(shell::runValues().praise[2].bytes, QByteArray("SHIPPED2"));
    shell::options().numLargest = 3;
    session.end();
    shell::OptionState back;
    ASSERT_TRUE(shell::parseSettings(run.read("plinkett4.ini"), back).complete);
    EXPECT_EQ(back.letMode, 1);
    EXPECT_EQ(back.numLargest, 3);
    QFile shipped(run.shippedBase() + QStringLiteral("plinkett4.ini"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    EXPECT_EQ(shipped.readAll(), shippedIni);
    EXPECT_EQ(QDir(run.shippedBase()).entryList(QDir::Files).size(), 3);
    EXPECT_FALSE(fakes.trace.lines().join(u'\n').contains(QStringLiteral("message")));
}

TEST_F(MenuTest, WithoutAShippedFolderTheParentIsToldOnceWhereItLooked) {
    // The folders as a real start finds them: the test program has no media beside it.
    shell::clearFolders();
    FrmMenu menu;
    shell::Session session(menu);
    session.start();
    EXPECT_EQ(shell::userFolder(), run.base());
    EXPECT_EQ(shell::shippedFolder(), QString());
    const QStringList messages = fakes.trace.only({QStringLiteral("message ")});
    ASSERT_EQ(messages.size(), 1);
    for (const QString& where : shell::shippedFolderCandidates(QCoreApplication::applicationDirPath()))
        EXPECT_TRUE(messages[0].contains(QDir::toNativeSeparators(where))) << qPrintable(messages[0]);
    EXPECT_TRUE(menu.isVisible());
}

TEST_F(MenuTest, ASaveThatFailsAtExitTellsTheParentWhyAndStillEnds) {
    const QByteArray old = shell::formatSettings(shell::OptionState{});
    struct Case {
        const char* what;
        std::function<void()> prepare;
        std::function<std::unique_ptr<testing_support::FileSizeLimit>()> limit;
        QString reason;
        bool oldFileStays;
    };
    const Case cases[] = {
        {"the settings file is a folder", [&] { QDir().mkpath(run.path("plinkett4.ini")); }, [] { return nullptr; },
         QString::fromLocal8Bit(std::strerror(EISDIR)), false},
        {"the disk is full", [&] { run.write("plinkett4.ini", old); },
         [] { return std::make_unique<testing_support::FileSizeLimit>(64); },
         QString::fromLocal8Bit(std::strerror(EFBIG)), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(run.base()).removeRecursively();
        QDir().mkpath(run.base());
        c.prepare();
        fakes.trace.clear();
        FrmMenu menu;
        shell::Session session(menu);
        session.start();
        shell::options().colMode = 1;
        {
            const auto limit = c.limit();
            QTest::mouseClick(menu.cmdExit, Qt::LeftButton);
        }
        EXPECT_TRUE(session.ended());
        const QStringList messages = fakes.trace.only({QStringLiteral("message ")});
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].contains(QStringLiteral("plinkett4.ini"))) << qPrintable(messages[0]);
        EXPECT_TRUE(messages[0].contains(c.reason)) << qPrintable(messages[0]);
        if (c.oldFileStays) {
            EXPECT_EQ(run.read("plinkett4.ini"), old);
        }
        EXPECT_EQ(Screen::instance().pointer(), Screen::Pointer::Default);
    }
}

TEST_F(MenuTest, AfterExitClicksAndKeysStillQueuedDoNothing) {
    FrmMenu menu;
    shell::Session session(menu);
    session.start();
    session.end();
    QTest::mouseClick(menu.picButton[1], Qt::LeftButton);
    QTest::keyClick(&menu, Qt::Key_Space);
    EXPECT_TRUE(FakeActivity::opened.empty());
    EXPECT_EQ(menu.current(), nullptr);
}
