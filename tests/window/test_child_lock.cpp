// The child lock on the menu's adult buttons: a two-second hold on a clock of
// the test's own, then the grown-up's question, one try.
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "activities/doodle/frmdood.h"
#include "activities/register.h"
#include "platform/dialog.h"
#include "platform/form.h"
#include "platform/screen.h"
#include "shell/activity.h"
#include "shell/childlock.h"
#include "shell/frmmenu.h"
#include "shell/frmopt.h"
#include "shell/media.h"
#include "shell/options.h"
#include "shell/session.h"
#include "support/activity_fixture.h"

using platform::Screen;
using shell::FrmMenu;
using shell::HoldToPress;
using shell::ParentGate;
using testing_support::pick;

namespace {

// Runs the menu with the lock on and with time under the test's control. Nothing here waits two
// real seconds: after() moves the clock and ticks the hold by hand.
class ChildLockTest : public testing_support::ActivityFixture {
protected:
    void SetUp() override {
        ActivityFixture::SetUp();
        // Cleared first, so that registering again for each test starts from an empty list.
        shell::clearActivities();
        activities::registerAll();
        // The child's pointer is loaded from this file; the tests tell it from the default pointer
        // to see whether a grown-up or a child is being served.
        QFile::copy(QStringLiteral(PLINKETT_TEST_DATA "/cursor/finger.cur"), folder.path("finger.cur"));
        // Must come before a menu is built: a menu made without the lock has no holdExit and no
        // holdParent.
        platform::setChildLock(true);
    }
    void TearDown() override {
        // The lock, the pointer and the custom cursor belong to the whole program, not to the
        // fixture, so they are put back for the tests that follow.
        platform::setChildLock(false);
        shell::setDefaultPointer();
        Screen::instance().clearCustomCursor();
        ActivityFixture::TearDown();
        // The menu's exit asks the application to quit; with no main loop
        // running that request would end every later nested loop at once.
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        // Returns because of the timer set just before. It has to be queued first, as nothing else
        // here would end the loop.
        QCoreApplication::exec();
    }

    // A menu on the test's clock, started, with its opening sound forgotten.
    void start(FrmMenu& menu) {
        for (HoldToPress* h : {menu.holdExit, menu.holdParent}) {
            // ASSERT leaves only this helper, not the test that called it, and it needs a function
            // returning void.
            ASSERT_NE(h, nullptr);
            // The clock reads the fixture's own time at each call, so a later change to now is
            // seen without setting the clock again.
            h->setClock([this] { return now; });
        }
        session = std::make_unique<shell::Session>(menu);
        session->start();
        // The tests go on to expect no "play" line at all, which the menu's opening sound would
        // spoil.
        fakes.trace.clear();
    }
    bool ended() const { return session && session->ended(); }
    // Time passes and the ring's timer ticks.
    void after(HoldToPress* h, int ms) {
        // The time moves before the tick, because the tick is what compares the clock with the
        // start of the press.
        now += ms;
        h->tick();
    }
    // b is the button that changed and held the buttons down after the change: a press includes b,
    // a release leaves it out. A null point means the centre, so the corner (0, 0) cannot be asked
    // for. The event is delivered before the call returns, so its effect can be checked on the
    // next line.
    static void mouse(QEvent::Type type, QWidget* w, Qt::MouseButton b, Qt::MouseButtons held, QPoint at = {}) {
        if (at.isNull()) at = w->rect().center();
        QMouseEvent e(type, at, w->mapToGlobal(at), b, held, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    static void press(QWidget* w, Qt::MouseButton b = Qt::LeftButton) { mouse(QEvent::MouseButtonPress, w, b, b); }
    static void release(QWidget* w, Qt::MouseButton b = Qt::LeftButton) { mouse(QEvent::MouseButtonRelease, w, b, {}); }
    // A press held for ms and let go.
    void hold(HoldToPress* h, QWidget* w, int ms) {
        // With 2000 ms or more the question opens inside after(), and the release arrives when it
        // is already up.
        press(w);
        after(h, ms);
        release(w);
    }
    // An answered question can remain a child of the menu until its deferred delete runs, so one
    // that is unloaded counts as no question.
    static ParentGate* gate(FrmMenu& menu) {
        ParentGate* g = menu.findChild<ParentGate*>();
        return g && !g->isUnloaded() ? g : nullptr;
    }
    // Carries out pending deleteLater calls. Without a running event loop they would stay queued,
    // and findChild would still find closed windows.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Milliseconds, moved by after() alone, so a hold lasts exactly as long as the test says.
    qint64 now = 1000000;
    std::unique_ptr<shell::Session> session;
};

TEST_F(ChildLockTest, NumbersInWords) {
    // One number for each way of building the words: zero, a single unit, a teen, a round ten
    // without a unit, and tens joined to a unit by a hyphen, up to the highest two-digit number.
    const std::pair<int, const char*> cases[] = {{0, "zero"},        {7, "seven"},       {13, "thirteen"},
                                                 {20, "twenty"},     {21, "twenty-one"}, {47, "forty-seven"},
                                                 {99, "ninety-nine"}};
    for (const auto& [n, words] : cases) EXPECT_EQ(shell::numberInWords(n), QString::fromLatin1(words)) << n;
}

TEST_F(ChildLockTest, TwoSecondsHeldOnExitBringTheQuestionAndNothingShorterDoes) {
    FrmMenu menu;
    start(menu);
    HoldToPress* h = menu.holdExit;
    press(menu.cmdExit);
    EXPECT_TRUE(menu.cmdExit->isDown());
    after(h, 1000);
    EXPECT_TRUE(h->ring()->isVisible());
    // 1000 of 2000 ms.
    EXPECT_DOUBLE_EQ(h->progress(), 0.5);
    after(h, 999);
    // 1999 ms have passed, one short of the limit; the next tick brings exactly 2000.
    EXPECT_EQ(gate(menu), nullptr);
    after(h, 1);
    ParentGate* g = gate(menu);
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(g->isVisible());
    // Once the question is up the hold is over: the ring goes, the button springs back although
    // the mouse button is still down, and the grown-up gets the ordinary pointer.
    EXPECT_FALSE(h->ring()->isVisible());
    EXPECT_FALSE(menu.cmdExit->isDown());
    EXPECT_EQ(Screen::instance().pointer(), Screen::Pointer::Default);
    // Letting go after the question is up changes nothing.
    release(menu.cmdExit);
    EXPECT_FALSE(ended());
    EXPECT_EQ(gate(menu), g);
    EXPECT_TRUE(fakes.trace.only({QStringLiteral("play")}).isEmpty());
}

TEST_F(ChildLockTest, WhatASmallChildDoesToTheButtonsDoesNothing) {
    FrmMenu menu;
    start(menu);
    struct Case {
        const char* what;
        std::function<void(HoldToPress*, QWidget*)> act;
    };
    // The button is captured by value, because the returned function is called long after heldWith
    // has returned.
    const auto heldWith = [this](Qt::MouseButton button) {
        return [this, button](HoldToPress* h, QWidget* b) {
            press(b, button);
            // A full second more than the lock asks for, so the wrong button is the one reason
            // left for nothing to happen.
            after(h, 3000);
            release(b, button);
        };
    };
    // A left press held for three seconds, broken half a second in.
    const auto holdBrokenBy = [this](std::function<void(QWidget*)> breaks) {
        return [this, breaks](HoldToPress* h, QWidget* b) {
            press(b);
            // 500 ms before the break and 2500 after it make 3000. A hold that went on counting,
            // or began again at the break, would be past two seconds by the end.
            after(h, 500);
            breaks(b);
            after(h, 2500);
            release(b);
        };
    };
    const Case cases[] = {
        {"a click", [this](HoldToPress* h, QWidget* b) { hold(h, b, 100); }},
        {"let go at 1.9 s",
         [this](HoldToPress* h, QWidget* b) {
             hold(h, b, 1900);
             // The time after letting go must not be added: 1900 + 1000 ms would be enough for the
             // question.
             after(h, 1000);
         }},
        {"a burst of clicks over three seconds",
         [this](HoldToPress* h, QWidget* b) {
             // Twenty presses of 150 ms add up to 3000, so presses must not be summed.
             for (int i = 0; i < 20; ++i) hold(h, b, 150);
         }},
        {"the right button held", heldWith(Qt::RightButton)},
        {"the middle button held", heldWith(Qt::MiddleButton)},
        {"a double click held down",
         [this](HoldToPress* h, QWidget* b) {
             hold(h, b, 80);
             // Qt reports the second press of a double click as this event instead of an ordinary
             // press, and holding it must not start the ring.
             mouse(QEvent::MouseButtonDblClick, b, Qt::LeftButton, Qt::LeftButton);
             after(h, 3000);
             release(b);
         }},
        {"a right click during a hold", holdBrokenBy([](QWidget* b) {
             // The left button stays in the held set through both events, as it would under a real
             // hand.
             mouse(QEvent::MouseButtonPress, b, Qt::RightButton, Qt::LeftButton | Qt::RightButton);
             mouse(QEvent::MouseButtonRelease, b, Qt::RightButton, Qt::LeftButton);
         })},
        {"a hold that slides off the button", holdBrokenBy([](QWidget* b) {
             // Five pixels beyond the right edge at mid-height. A move changes no button, hence
             // NoButton.
             mouse(QEvent::MouseMove, b, Qt::NoButton, Qt::LeftButton, QPoint(b->width() + 5, b->height() / 2));
         })},
    };
    // The cases share one menu, so a hold left half finished by one of them would show up in the
    // next.
    for (const Case& c : cases) {
        for (auto [h, b] :
             {std::pair<HoldToPress*, QWidget*>{menu.holdExit, menu.cmdExit}, {menu.holdParent, menu.cmdParent}}) {
            SCOPED_TRACE(std::string(c.what) + " on " + b->objectName().toStdString());
            c.act(h, b);
            EXPECT_EQ(gate(menu), nullptr);
            EXPECT_FALSE(ended());
            EXPECT_EQ(menu.findChild<shell::FrmOpt*>(), nullptr);
            EXPECT_TRUE(menu.isVisible());
            EXPECT_FALSE(h->ring()->isVisible());
            // Read as a property because b is a plain QWidget pointer here, without isDown().
            EXPECT_FALSE(b->property("down").toBool());
        }
    }
    EXPECT_TRUE(fakes.trace.only({QStringLiteral("play")}).isEmpty()) << fakes.trace.lines().join(u'\n').toStdString();
    // Ending the session writes this file, so its absence shows that nothing ended on the quiet.
    EXPECT_FALSE(QFile::exists(folder.path("plinkett4.ini")));
}

TEST_F(ChildLockTest, TheQuestionTakesOneTry) {
    struct Case {
        const char* what;
        const char* typed;
        std::function<void(ParentGate*)> finish;
        bool passes;
    };
    const auto ok = [](ParentGate* g) { QTest::mouseClick(g->cmdOK, Qt::LeftButton); };
    const Case cases[] = {
        {"the right number and OK", "47", ok, true},
        {"the right number and Enter", "47", [](ParentGate* g) { QTest::keyClick(g->txtAnswer, Qt::Key_Return); },
         true},
        {"the digits the other way round", "74", ok, false},
        {"nothing typed", "", ok, false},
        {"the words typed", "forty-seven", ok, false},
        {"the right number and Cancel", "47", [](ParentGate* g) { QTest::mouseClick(g->cmdCancel, Qt::LeftButton); },
         false},
        {"the right number and Escape", "47", [](ParentGate* g) { QTest::keyClick(g->txtAnswer, Qt::Key_Escape); },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A passing case leaves the file behind, and it must not count as proof for the next one.
        QFile::remove(folder.path("plinkett4.ini"));
        FrmMenu menu;
        start(menu);
        // Forty-seven: the fourth of eight tens from twenty, the seventh of nine units.
        script({pick(3, 8), pick(7, 9)});
        // The number is drawn when the question opens, so the two values have to be scripted
        // before the hold.
        hold(menu.holdExit, menu.cmdExit, 2000);
        ParentGate* g = gate(menu);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->lblQuestion->text(), QStringLiteral("Type the number forty-seven"));
        QTest::keyClicks(g->txtAnswer, QString::fromLatin1(c.typed));
        c.finish(g);
        settle();
        // Searches directly instead of through gate(): after settle() the closed question must be
        // gone, not merely unloaded.
        EXPECT_EQ(menu.findChild<ParentGate*>(), nullptr);
        EXPECT_EQ(ended(), c.passes);
        EXPECT_EQ(QFile::exists(folder.path("plinkett4.ini")), c.passes);
        EXPECT_TRUE(fakes.trace.only({QStringLiteral("play")}).isEmpty());
        // A right answer has ended the session, so there is no menu to return to.
        if (c.passes) continue;
        // Back on the menu with the child's pointer; the next try starts with a hold again.
        EXPECT_TRUE(menu.isVisible());
        EXPECT_EQ(Screen::instance().pointer(), Screen::Pointer::Custom);
        // A failed try must not leave the button unlocked: a plain click still does nothing.
        QTest::mouseClick(menu.cmdExit, Qt::LeftButton);
        EXPECT_EQ(gate(menu), nullptr);
        hold(menu.holdExit, menu.cmdExit, 2000);
        EXPECT_NE(gate(menu), nullptr);
    }
}

TEST_F(ChildLockTest, TheQuestionMarkOpensOptionsAfterTheHoldAndTheAnswer) {
    FrmMenu menu;
    start(menu);
    // First ten and first unit: 20 + 1 = 21, the lowest number the question can ask. The units
    // start at one, so round tens do not come up.
    script({pick(1, 8), pick(1, 9)});
    hold(menu.holdParent, menu.cmdParent, 2000);
    ParentGate* g = gate(menu);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->number(), 21);
    QTest::keyClicks(g->txtAnswer, QStringLiteral("21"));
    QTest::keyClick(g->txtAnswer, Qt::Key_Return);
    auto* options = menu.findChild<shell::FrmOpt*>();
    ASSERT_NE(options, nullptr);
    EXPECT_TRUE(options->isVisible());
    // The menu may hide a little after Options appears, so events are run until it has.
    EXPECT_TRUE(QTest::qWaitFor([&] { return menu.isHidden(); }));
    EXPECT_FALSE(ended());
    // Its Exit leads back to the locked menu.
    QTest::mouseClick(options->cmdExit, Qt::LeftButton);
    // Clears the closed Options window away; otherwise the last check would find it and not a
    // newly opened one.
    settle();
    EXPECT_TRUE(menu.isVisible());
    // One right answer opens the door once. Back on the menu, a click without a hold is ignored
    // again.
    QTest::mouseClick(menu.cmdParent, Qt::LeftButton);
    EXPECT_EQ(menu.findChild<shell::FrmOpt*>(), nullptr);
}

TEST_F(ChildLockTest, TheWindowManagersCloseIsRefusedWhileLocked) {
    FrmMenu menu;
    start(menu);
    // close() sends the same close event as the window manager, and the menu stays because it
    // refuses that event.
    menu.close();
    EXPECT_FALSE(ended());
    EXPECT_TRUE(menu.isVisible());
    // Ending from outside (a signal, the session) still saves and ends.
    session->end();
    EXPECT_TRUE(ended());
    EXPECT_TRUE(QFile::exists(folder.path("plinkett4.ini")));
}

// The help window would take the keyboard from the lock: a child's F1 in an
// activity opens nothing, the parent's dialogs (past the question) still do.
TEST_F(ChildLockTest, F1OpensHelpOnlyInTheParentsDialogs) {
    // The activity is opened here without a menu or a session, so the test supplies the scale
    // factor itself, before the window is made.
    shell::runValues().scaleFactor = 2;
    activities::FrmDood doodle;
    doodle.open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&doodle));
    fakes.trace.clear();
    QTest::keyClick(&doodle, Qt::Key_F1);
    EXPECT_EQ(fakes.trace.only({QStringLiteral("help")}), QStringList{});

    // The last argument is the help topic, which comes back in the trace as "help 10".
    auto* dialog = new platform::Dialog(3000, 2000, 10);
    dialog->openOver(&doodle, {});
    QApplication::setActiveWindow(dialog);
    QTest::keyClick(dialog, Qt::Key_F1);
    EXPECT_EQ(fakes.trace.only({QStringLiteral("help")}), QStringList{QStringLiteral("help 10")});
    dialog->exit();
    // Any delete still pending for the dialog runs now, while the doodle window it was opened over
    // still exists.
    settle();
}

TEST_F(ChildLockTest, WithoutTheLockTheButtonsActAtOnce) {
    // Undoes SetUp before the menu is built. start() cannot be used in this test, since it insists
    // on both holds.
    platform::setChildLock(false);
    FrmMenu menu;
    EXPECT_EQ(menu.holdExit, nullptr);
    EXPECT_EQ(menu.holdParent, nullptr);
    shell::Session run(menu);
    run.start();
    QTest::mouseClick(menu.cmdExit, Qt::LeftButton);
    EXPECT_TRUE(run.ended());
}

}  // namespace
