// The Options window: every bound control writes its own value and no
// other, the Largest Number spin and its limits, the Pictures/Names button
// following Custom Pictures, help, and the way back to the menu with the
// settings file untouched until the program ends.
#include <QApplication>
#include <QCheckBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "activities/board/pictureactivity.h"
#include "activities/register.h"
#include "platform/screen.h"
#include "shell/activity.h"
#include "shell/frmmenu.h"
#include "shell/frmopt.h"
#include "shell/media.h"
#include "shell/options.h"
#include "shell/session.h"
#include "support/activity_fixture.h"

namespace {

using platform::Screen;
using shell::FrmOpt;
using shell::optionBindings;
using testing_support::click;
using testing_support::str;

// A check box or option button is pressed on its indicator, as a hand would.
void press(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2)); }

QByteArray saved(const shell::OptionState& s) { return shell::formatSettings(s); }

class OptionsTest : public testing_support::ActivityFixture {
protected:
    void SetUp() override {
        ActivityFixture::SetUp();
        shell::clearActivities();
        activities::registerAll();
    }
    void TearDown() override {
        delete window.data();
        shell::clearActivities();
        activities::registerAll();
        shell::setDefaultPointer();
        Screen::instance().clearCustomCursor();
        ActivityFixture::TearDown();
        // The menu's exit asks the application to quit; with no main loop
        // running that request would end every later nested loop at once.
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }
    FrmOpt& open() {
        window = static_cast<FrmOpt*>(shell::openDialog(shell::WindowId::Options, nullptr));
        return *window;
    }
    QPointer<FrmOpt> window;
};

TEST_F(OptionsTest, EachControlWritesItsOwnValueAndNoOther) {
    const std::vector<shell::OptionBinding>& table = optionBindings();
    for (size_t k = 0; k < table.size(); ++k) {
        const shell::OptionBinding& b = table[k];
        SCOPED_TRACE(b.control);
        shell::OptionState& o = shell::options();
        // A value the click must change: the other state of a box, another
        // button of a group.
        o.*(b.field) = b.index < 0 ? 1 : (b.index + 1) % 3;
        FrmOpt& w = open();
        auto* c = qobject_cast<QAbstractButton*>(testing_support::find(w, b.control));
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->text(), QLatin1String(b.caption));
        EXPECT_TRUE(c->isVisible());
        // Open showed the state.
        EXPECT_EQ(c->isChecked(), b.index < 0);

        shell::OptionState expected = o;
        expected.*(b.field) = b.index < 0 ? 0 : b.index;
        press(c);
        EXPECT_EQ(str(saved(o)), str(saved(expected)));
        if (b.index < 0) {
            press(c);
            expected.*(b.field) = 1;
            EXPECT_EQ(str(saved(o)), str(saved(expected)));
        }
        w.exit();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(OptionsTest, OpenShowsAnIndexOutsideItsGroupAsNoButton) {
    shell::options().letPicture = 7;
    FrmOpt& w = open();
    for (const char* name : {"optLetter0", "optLetter1", "optLetter2"})
        EXPECT_FALSE(w.control(name)->isChecked()) << name;
    press(w.control("optLetter1"));
    EXPECT_EQ(shell::options().letPicture, 1);
}

TEST_F(OptionsTest, LargestNumberStepsWithinOneToTwenty) {
    struct Case {
        int start;
        bool up;
        int value;
    };
    for (const Case& c :
         {Case{20, true, 20}, Case{19, true, 20}, Case{1, false, 1}, Case{2, false, 1}, Case{10, true, 11}}) {
        SCOPED_TRACE(std::to_string(c.start) + (c.up ? " up" : " down"));
        shell::options().numLargest = c.start;
        FrmOpt& w = open();
        EXPECT_EQ(w.lblMax->text(), QString::number(c.start));
        // The upper half of the arrows steps up, the lower half down.
        const QPoint at(w.SpinButton1->width() / 2, c.up ? 2 : w.SpinButton1->height() - 3);
        QTest::mouseClick(w.SpinButton1, Qt::LeftButton, {}, at);
        EXPECT_EQ(shell::options().numLargest, c.value);
        EXPECT_EQ(w.lblMax->text(), QString::number(c.value));
        w.exit();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(OptionsTest, HoldingAnArrowRepeatsUntilReleased) {
    shell::options().numLargest = 15;
    FrmOpt& w = open();
    const QPoint up(w.SpinButton1->width() / 2, 2);
    QTest::mousePress(w.SpinButton1, Qt::LeftButton, {}, up);
    EXPECT_EQ(shell::options().numLargest, 16);  // the press itself steps at once
    // Held well past the first repeat, it keeps stepping; it stops at 20.
    (void)QTest::qWaitFor([] { return shell::options().numLargest == 20; }, 10000);
    EXPECT_EQ(shell::options().numLargest, 20);
    QTest::mouseRelease(w.SpinButton1, Qt::LeftButton, {}, up);
    QTest::mousePress(w.SpinButton1, Qt::LeftButton, {}, QPoint(up.x(), w.SpinButton1->height() - 3));
    (void)QTest::qWaitFor([] { return shell::options().numLargest <= 17; }, 10000);
    QTest::mouseRelease(w.SpinButton1, Qt::LeftButton, {}, up);
    const int released = shell::options().numLargest;
    EXPECT_LE(released, 17);
    QTest::qWait(3 * platform::SpinButton::kRepeatDelayMs);
    EXPECT_EQ(shell::options().numLargest, released) << "stepping went on after the release";
    EXPECT_EQ(w.lblMax->text(), QString::number(released));
}

TEST_F(OptionsTest, CustomPicturesEnablesThePicturesButtonAtOnce) {
    shell::clearActivities();
    shell::options().peekCustom = 0;
    FrmOpt& w = open();
    EXPECT_FALSE(w.cmdEditNames->isEnabled());
    EXPECT_TRUE(w.cmdEditNames->isVisible());
    press(w.chkPeekUser);
    EXPECT_TRUE(w.cmdEditNames->isEnabled());
    // The editor is not registered: the button does nothing.
    QTest::mouseClick(w.cmdEditNames, Qt::LeftButton);
    EXPECT_TRUE(w.findChildren<platform::Dialog*>().isEmpty());
    press(w.chkPeekUser);
    EXPECT_FALSE(w.cmdEditNames->isEnabled());
    w.exit();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    shell::options().peekCustom = 1;
    EXPECT_TRUE(open().cmdEditNames->isEnabled());
}

TEST_F(OptionsTest, TheEditorsOpenOverOptionsAndReturnToIt) {
    shell::options().peekCustom = 1;
    FrmOpt& w = open();
    struct Case {
        QAbstractButton* button;
        const char* editor;
        int topic;
    };
    for (const Case& c : {Case{w.cmdEditNames, "optPeek", 12}, Case{w.cmdSound, "frmSEdit", 11}}) {
        SCOPED_TRACE(c.editor);
        fakes.trace.clear();
        QTest::mouseClick(c.button, Qt::LeftButton);
        auto* editor = w.findChild<platform::Dialog*>(QLatin1String(c.editor));
        ASSERT_NE(editor, nullptr);
        EXPECT_TRUE(editor->isVisible());
        EXPECT_EQ(editor->windowModality(), Qt::WindowModal);
        EXPECT_EQ(editor->opener(), &w);
        EXPECT_EQ(Screen::instance().pointer(), Screen::Pointer::Default);
        // Centred at its design size (the Peek-a-Boo editor's follows the screen) on the 1024 x 768 screen.
        const Screen& s = Screen::instance();
        EXPECT_EQ(editor->size(), QSize(s.toPx(editor->designWidth()), s.toPx(editor->designHeight())));
        EXPECT_NEAR(editor->geometry().center().x(), 512, 1);
        QApplication::setActiveWindow(editor);
        QTest::keyClick(editor, Qt::Key_F1);
        EXPECT_EQ(fakes.trace.only({"help"}), QStringList{QStringLiteral("help %1").arg(c.topic)});
        QPointer<platform::Dialog> gone(editor);
        editor->close();  // the window manager's close: the same as Exit
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(gone.isNull());
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(Screen::instance().pointer(), Screen::Pointer::Default);
    }
}

TEST_F(OptionsTest, HelpButtonAndF1OpenTopicTen) {
    FrmOpt& w = open();
    QTest::mouseClick(w.cmdHelp, Qt::LeftButton);
    QApplication::setActiveWindow(&w);
    QTest::keyClick(&w, Qt::Key_F1);
    EXPECT_EQ(fakes.trace.only({"help"}), (QStringList{"help 10", "help 10"}));
}

// From the menu and back: the changes live in the option state only, an
// activity opened afterwards follows them, and the file changes at the end.
TEST_F(OptionsTest, ChangesReachActivitiesAtOnceAndTheFileOnlyAtExit) {
    QFile::copy(QStringLiteral(PLINKETT_TEST_DATA "/cursor/finger.cur"), folder.path("finger.cur"));
    shell::OptionState defaults;
    folder.write("plinkett4.ini", shell::formatSettings(defaults));
    const QByteArray before = folder.read("plinkett4.ini");

    shell::FrmMenu menu;
    shell::Session session(menu);
    session.start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    // The menu goes only once Options is on the screen: no bare desktop between.
    struct Order : QObject {
        QStringList seen;
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::Paint && qobject_cast<FrmOpt*>(o) && !seen.contains("options painted"))
                seen << "options painted";
            if (e->type() == QEvent::Hide && qobject_cast<shell::FrmMenu*>(o)) seen << "menu hidden";
            return false;
        }
    } order;
    qApp->installEventFilter(&order);
    QTest::mouseClick(menu.cmdParent, Qt::LeftButton);
    auto* w = menu.findChild<FrmOpt*>();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu.isHidden(); }));
    qApp->removeEventFilter(&order);
    EXPECT_EQ(order.seen, (QStringList{"options painted", "menu hidden"}));
    EXPECT_EQ(Screen::instance().pointer(), Screen::Pointer::Default);
    // A second "?" (the menu is hidden, but a held click might arrive) opens no second window.
    menu.openOptions();
    EXPECT_EQ(menu.findChildren<FrmOpt*>().size(), 1);

    const int largest = defaults.numLargest;
    QTest::mouseClick(w->SpinButton1, Qt::LeftButton, {},
                      QPoint(w->SpinButton1->width() / 2, w->SpinButton1->height() - 3));
    press(w->control("chkColShuffle"));
    QTest::mouseClick(w->cmdExit, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(menu.findChildren<FrmOpt*>().isEmpty());
    EXPECT_TRUE(menu.isVisible());
    EXPECT_EQ(Screen::instance().pointer(), Screen::Pointer::Custom);
    EXPECT_EQ(folder.read("plinkett4.ini"), before);

    click(menu.picButton[2]);
    auto* numbers = dynamic_cast<activities::PictureActivity*>(menu.current());
    ASSERT_NE(numbers, nullptr);
    EXPECT_EQ(numbers->cellCount(), largest - 1);
    numbers->exit();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(folder.read("plinkett4.ini"), before);

    session.end();
    shell::OptionState reread;
    shell::loadSettings(folder.path("plinkett4.ini"), reread);
    EXPECT_EQ(reread.numLargest, largest - 1);
    EXPECT_EQ(reread.colShuffle, 1 - defaults.colShuffle);
}

}  // namespace
