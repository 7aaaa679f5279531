// What a small child's hands do to the controls and windows: any mouse
// button, double clicks, the keyboard on buttons, held and repeated input.
#include <QApplication>
#include <QFontInfo>
#include <QKeyEvent>
#include <QKeySequence>
#include <QListWidget>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include "platform/controls.h"
#include "platform/form.h"
#include "platform/help.h"
#include "platform/input.h"
#include "platform/screen.h"
#include "platform/wait.h"
#include "support/doubles.h"
#include "support/tempdir.h"

using platform::Form;
using platform::Screen;
using platform::Wait;

namespace {

// A full-screen window (or a dialog) with one of each clickable control.
struct Board {
    explicit Board(Form::Kind kind = Form::Kind::FullScreen) : form(kind) {
        Screen::instance().setPixelSize(1024, 768, 15);
        form.setGeometry(0, 0, 400, 300);
        box = new platform::PictureBox(&form);
        box->setGeometry(0, 0, 100, 100);
        label = new platform::Label(QStringLiteral("cat"), &form);
        label->setGeometry(100, 0, 100, 100);
        image = new platform::ImageBox(&form);
        image->setGeometry(200, 0, 100, 100);
        button = new platform::Button3D(&form);
        button->setGeometry(300, 0, 100, 100);
        for (QWidget* w : std::initializer_list<QWidget*>{box, label, image, button}) w->setObjectName("w");
        QObject::connect(box, &platform::PictureBox::clicked, [this] { seen << "box"; });
        QObject::connect(label, &platform::Label::clicked, [this] { seen << "label"; });
        QObject::connect(image, &platform::ImageBox::clicked, [this] { seen << "image"; });
        QObject::connect(button, &QAbstractButton::clicked, [this] { seen << "button"; });
        form.showForm();
    }
    std::vector<QWidget*> clickables() const { return {box, label, image, button}; }
    Form form;
    platform::PictureBox* box;
    platform::Label* label;
    platform::ImageBox* image;
    platform::Button3D* button;
    QStringList seen;
};

QPoint middle(QWidget* w) { return QPoint(w->width() / 2, w->height() / 2); }

// The program's own loop for a while (held input is handed on when an event
// loop waits for more, as the main loop does; QTest::qWait only polls).
void runLoop(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace

TEST(ChildInput, EveryMouseButtonClicksAndADoubleClickClicksOnce) {
    Board b;
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        SCOPED_TRACE(testing::Message() << "button " << int(button));
        b.seen.clear();
        for (QWidget* w : b.clickables()) QTest::mouseClick(w, button, {}, middle(w));
        EXPECT_EQ(b.seen, (QStringList{"box", "label", "image", "button"}));
    }
    // Press, release, second press, release: one click, whether the second
    // press comes as the double-click event alone (as the window system gives
    // it) or as a press and a double-click event; a button has no double
    // click and is simply pressed twice.
    for (bool withPress : {false, true}) {
        SCOPED_TRACE(withPress ? "press and double-click event" : "double-click event alone");
        b.seen.clear();
        for (QWidget* w : b.clickables()) {
            QTest::mouseClick(w, Qt::LeftButton, {}, middle(w));
            if (withPress) QTest::mousePress(w, Qt::LeftButton, {}, middle(w));
            QTest::mouseDClick(w, Qt::LeftButton, {}, middle(w));
            QTest::mouseRelease(w, Qt::LeftButton, {}, middle(w));
        }
        EXPECT_EQ(b.seen, (QStringList{"box", "label", "image", "button", "button"}));
    }
}

TEST(ChildInput, APictureBoxTellsWhichButtonPressedIt) {
    Board b;
    QStringList downs;
    QObject::connect(b.box, &platform::PictureBox::mouseDown,
                     [&](int button, int, double, double) { downs << QString::number(button); });
    EXPECT_EQ(b.box->lastButton(), 0);
    for (auto [button, code] :
         {std::pair{Qt::RightButton, 2}, std::pair{Qt::MiddleButton, 4}, std::pair{Qt::LeftButton, 1}}) {
        QTest::mouseClick(b.box, button, {}, middle(b.box));
        EXPECT_EQ(b.box->lastButton(), code);
    }
    EXPECT_EQ(downs, (QStringList{"2", "4", "1"}));
    // The second press of a double click is a mouse down (a stroke starts on
    // it), given as the double-click event alone or after its own press.
    QTest::mouseDClick(b.box, Qt::RightButton, {}, middle(b.box));
    QTest::mouseRelease(b.box, Qt::RightButton, {}, middle(b.box));
    EXPECT_EQ(downs, (QStringList{"2", "4", "1", "2"}));
    QTest::mouseClick(b.box, Qt::LeftButton, {}, middle(b.box));
    QTest::mousePress(b.box, Qt::LeftButton, {}, middle(b.box));
    QTest::mouseDClick(b.box, Qt::LeftButton, {}, middle(b.box));
    QTest::mouseRelease(b.box, Qt::LeftButton, {}, middle(b.box));
    EXPECT_EQ(downs, (QStringList{"2", "4", "1", "2", "1", "1"}));
}

TEST(ChildInput, OnAFullScreenWindowTheKeyboardPressesNoButton) {
    for (Form::Kind kind : {Form::Kind::FullScreen, Form::Kind::Dialog}) {
        const bool full = kind == Form::Kind::FullScreen;
        SCOPED_TRACE(full ? "full screen" : "dialog");
        Board b(kind);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&b.form));
        EXPECT_EQ(b.button->focusPolicy(), full ? Qt::NoFocus : Qt::TabFocus);
        // Given the focus anyway (a window may put it there): no key presses it.
        b.button->setFocus();
        for (Qt::Key k : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter, Qt::Key_Select}) QTest::keyClick(b.button, k);
        if (full)
            EXPECT_TRUE(b.seen.isEmpty()) << b.seen.join(' ').toStdString();
        else
            EXPECT_FALSE(b.seen.isEmpty());  // the adult's dialogs keep the keyboard
        // No dotted focus box on a full-screen window.
        const QImage focused = b.button->grab().toImage();
        b.button->clearFocus();
        EXPECT_EQ(focused == b.button->grab().toImage(), full);
    }
}

// Input that arrives during a wait (here: QTest input sent from inside it,
// which the gate sees as it would see the window system's) waits for the wait
// to end, then goes in order to the controls it was given to.
TEST(ChildInput, InputHeldDuringAWaitGoesToWhatWasPressedOrNowhere) {
    struct Case {
        const char* what;
        std::function<void(Board&)> during;  // after the clicks, still inside the wait
        QStringList expected;
    };
    const std::vector<Case> cases = {
        {"all there afterwards", [](Board&) {}, {"box", "label", "button"}},
        // The box hides while the sound plays (the enlarged cell): the click on
        // it goes nowhere, not to what is now beneath.
        {"a control hidden meanwhile", [](Board& b) { b.box->hide(); }, {"label", "button"}},
        {"a control disabled meanwhile", [](Board& b) { b.label->setEnabled(false); }, {"box", "button"}},
        {"a control deleted meanwhile", [](Board& b) { delete b.label; }, {"box", "button"}},
        // The window was left during the wait (its Exit ran): nothing of it runs.
        {"the window left meanwhile", [](Board& b) { b.form.unload(); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Board b;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&b.form));
        QStringList duringWait;
        QTimer::singleShot(0, [&] {
            for (QWidget* w :
                 {static_cast<QWidget*>(b.box), static_cast<QWidget*>(b.label), static_cast<QWidget*>(b.button)})
                QTest::mouseClick(w, Qt::RightButton, {}, middle(w));
            duringWait = b.seen;
            c.during(b);
        });
        Wait::forMs(30);
        EXPECT_TRUE(duringWait.isEmpty()) << "handled inside the wait";
        EXPECT_TRUE(b.seen.isEmpty()) << "handled before the program returned to its loop";
        runLoop(20);
        EXPECT_EQ(b.seen, c.expected);
        EXPECT_EQ(platform::InputGate::instance().heldCount(), 0);
    }
}

// A key that is a button's shortcut (Alt+X on the editors' Exit) reaches
// the button as a shortcut event, not as the key: it waits its turn behind
// the keys typed before it, so the typing is not lost to an Exit run first.
TEST(ChildInput, AShortcutDuringAWaitKeepsItsPlaceAmongTheKeys) {
    struct Recorder : QWidget {
        explicit Recorder(QWidget* parent, QStringList& log) : QWidget(parent), log(log) {}
        QStringList& log;
        bool event(QEvent* e) override {
            if (e->type() == QEvent::KeyPress) log << static_cast<QKeyEvent*>(e)->text();
            if (e->type() == QEvent::Shortcut) log << QStringLiteral("shortcut");
            return QWidget::event(e);
        }
    };
    Form dialog(Form::Kind::Dialog);
    QStringList log;
    auto* edit = new Recorder(&dialog, log);
    auto* exit = new Recorder(&dialog, log);
    dialog.showForm();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QTimer::singleShot(0, [&] {
        QTest::keyClick(edit, Qt::Key_A);
        QShortcutEvent shortcut(QKeySequence(QStringLiteral("Alt+X")), 1);
        QApplication::sendEvent(exit, &shortcut);
        QTest::keyClick(edit, Qt::Key_B);
    });
    Wait::forMs(30);
    EXPECT_TRUE(log.isEmpty());
    runLoop(20);
    EXPECT_EQ(log, (QStringList{"a", "shortcut", "b"}));
}

TEST(ChildInput, AHeldKeyIsOnePress) {
    struct KeyForm : Form {
        KeyForm() : Form(Kind::FullScreen) {}
        QString seen;
        bool keyPress(QChar c) override {
            seen += c;
            return true;
        }
    } form;
    form.showForm();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    // As the window system gives them: marked as repeats, or as a release and
    // a press in the same millisecond.
    quint64 now = 100000;
    const auto key = [&](QEvent::Type type, quint64 at, bool marked = false) {
        QKeyEvent k(type, Qt::Key_A, Qt::NoModifier, 38, 38, 0, QStringLiteral("a"), marked);
        k.setTimestamp(at);
        QApplication::sendEvent(&form, &k);
    };
    const auto hold = [&](int how) {
        key(QEvent::KeyPress, now);
        for (int i = 0; i < 20; ++i) {
            now += 33;
            if (how == 0) key(QEvent::KeyPress, now, true);
            if (how == 1) key(QEvent::KeyRelease, now), key(QEvent::KeyPress, now);
        }
        now += 10;
        key(QEvent::KeyRelease, now);
        now += 80;
    };
    for (int how : {0, 1}) {
        SCOPED_TRACE(how);
        form.seen.clear();
        hold(how);
        hold(how);  // let go and pressed again: a new press
        EXPECT_EQ(form.seen, QStringLiteral("aa"));
    }
    // A key whose release went to a window that closed is pressed anew soon
    // after (Return on a message box, then on the next one).
    form.seen.clear();
    key(QEvent::KeyPress, now);
    key(QEvent::KeyPress, now + 200);
    EXPECT_EQ(form.seen, QStringLiteral("aa"));
}

TEST(HelpViewer, OpensOverItsOwnerInReadableTypeAndClosesWithIt) {
    testing_support::RunFolder run;
    run.write("plinkett.hlp", "PLINKETT HELP 1\n@topic 1 Letters\nPress a letter.\n@topic 8 Doodle\nDraw.\n");
    for (int tpp : {15, 12}) {
        SCOPED_TRACE(testing::Message() << tpp << " twips per pixel");
        Screen::instance().setPixelSize(1920, 1080, tpp);
        Form owner(Form::Kind::FullScreen);
        owner.makeFullScreen();
        owner.showForm();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
        platform::QtHelpViewer viewer;
        viewer.showFor(&owner, run.path("plinkett.hlp"), 8);
        QPointer<platform::HelpWindow> help = viewer.window();
        ASSERT_TRUE(help);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(help));
        EXPECT_EQ(help->currentTopic(), 8);
        // Owned by the window that asked: in front of it, and usable while it runs modally.
        EXPECT_EQ(help->parentWidget(), &owner);
        ASSERT_TRUE(help->windowHandle());
        EXPECT_EQ(help->windowHandle()->transientParent(), owner.windowHandle());
        EXPECT_LE((help->geometry().center() - owner.geometry().center()).manhattanLength(), 4);
        // 12 pt at the screen's scale: 20 twips a point.
        const int minPx = 12 * 20 / tpp;
        for (QWidget* w : help->findChildren<QWidget*>())
            if (qobject_cast<QListWidget*>(w) || w->inherits("QTextBrowser")) {
                EXPECT_GE(QFontInfo(w->font()).pixelSize(), minPx);
            }
        // The arrow over the help, whatever pointer the program shows.
        QEvent enter(QEvent::Enter), leave(QEvent::Leave);
        QApplication::sendEvent(help, &leave);  // whatever the offscreen pointer did
        QGuiApplication::setOverrideCursor(QCursor(Qt::PointingHandCursor));
        QApplication::sendEvent(help, &enter);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::ArrowCursor);
        QApplication::sendEvent(help, &leave);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::PointingHandCursor);
        QGuiApplication::restoreOverrideCursor();
        // The window that asked goes: so does its help.
        owner.unload();
        EXPECT_TRUE(help->isHidden());
    }
    Screen::instance().setPixelSize(1024, 768, 15);
}

// Opened from a modal dialog, the help takes clicks (a window of its own, not
// owned by the dialog, would be blocked by it).
TEST(HelpViewer, WorksFromAModalDialog) {
    testing_support::RunFolder run;
    run.write("plinkett.hlp", "PLINKETT HELP 1\n@topic 1 Letters\nA.\n@topic 2 Numbers\nB.\n@topic 3 Colors\nC.\n");
    Screen::instance().setPixelSize(1024, 768, 15);
    Form dialog(Form::Kind::Dialog);
    dialog.setGeometry(312, 234, 400, 300);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.showForm();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    ASSERT_EQ(QApplication::activeModalWidget(), &dialog);
    platform::QtHelpViewer viewer;
    viewer.show(run.path("plinkett.hlp"), 1);  // asked from the modal dialog
    platform::HelpWindow* help = viewer.window();
    ASSERT_TRUE(help);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(help));
    EXPECT_EQ(help->parentWidget(), &dialog);
    auto* list = help->findChild<QListWidget*>();
    ASSERT_TRUE(list);
    const QPoint at = list->viewport()->mapTo(help, list->visualItemRect(list->item(2)).center());
    // Through the window system's path, where modality is enforced.
    QTest::mouseClick(help->windowHandle(), Qt::LeftButton, {}, at);
    EXPECT_EQ(help->currentTopic(), 3);
    // Escape, wherever the keyboard is in it, closes the help and leaves the dialog.
    QTest::keyClick(list, Qt::Key_Escape);
    EXPECT_TRUE(help->isHidden());
    EXPECT_TRUE(dialog.isVisible());
}
