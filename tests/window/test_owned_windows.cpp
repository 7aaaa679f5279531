// Dialogs and the help belong to the window that opened them: the window
// manager keeps them over it (the transient parent), dialogs are modal to it
// and have only a close button, and the help is comfortable wherever it opens.
#include <QApplication>
#include <QListWidget>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include "platform/dialog.h"
#include "platform/form.h"
#include "platform/help.h"
#include "platform/screen.h"
#include "support/tempdir.h"

using platform::Form;
using platform::Screen;

TEST(OwnedWindows, ADialogIsTransientAndModalForItsOpenerWithOnlyACloseButton) {
    Screen::instance().setPixelSize(1024, 768, 15);
    Form opener(Form::Kind::FullScreen);
    opener.makeFullScreen();
    opener.showForm();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&opener));
    auto* first = new platform::Dialog(6000, 4500, 0);
    first->openOver(&opener, {});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(first));
    // A dialog opened over a dialog: the chain the window manager stacks.
    auto* second = new platform::Dialog(3000, 2000, 0);
    second->openOver(first, {});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(second));
    for (auto [dialog, owner] : {std::pair<QWidget*, QWidget*>{first, &opener}, {second, first}}) {
        ASSERT_TRUE(dialog->windowHandle());
        EXPECT_EQ(dialog->windowHandle()->transientParent(), owner->windowHandle());
        EXPECT_NE(dialog->windowModality(), Qt::NonModal);
        const Qt::WindowFlags f = dialog->windowFlags();
        EXPECT_EQ(f & Qt::WindowType_Mask, Qt::Dialog);
        EXPECT_TRUE(f & Qt::WindowCloseButtonHint);
        EXPECT_FALSE(f & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    }
    second->exit();
    first->exit();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Help asked for from a small dialog, centred over it or pushed against a
// screen edge, shows its whole list of topics and a paragraph, stays over the
// dialog, and never leaves the screen.
TEST(OwnedWindows, HelpFromASmallDialogIsComfortableAndOnTheScreen) {
    testing_support::RunFolder run;
    QByteArray file = "PLINKETT HELP 1\n";
    const char* titles[] = {"Letters",    "Numbers", "Colors", "Shapes",  "Animals",          "Sounds",
                            "Peek-a-Boo", "Doodle",  "Music",  "Options", "The Sound Editor", "The Peek-a-Boo Editor"};
    for (int i = 0; i < 12; ++i)
        file += "@topic " + QByteArray::number(i + 1) + " " + titles[i] + "\n" +
                QByteArray(600, 'w').replace("w", "Word ") + "\n";
    run.write("plinkett.hlp", file);
    Screen::instance().setPixelSize(1024, 768, 15);
    struct Case {
        const char* where;
        QPoint at;
    };
    for (const Case& c : {Case{"centre", {312, 269}}, Case{"top left", {0, 0}}, Case{"bottom right", {624, 538}}}) {
        SCOPED_TRACE(c.where);
        Form dialog(Form::Kind::Dialog);
        dialog.setFixedSize(400, 230);
        dialog.move(c.at);
        dialog.showForm();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        platform::QtHelpViewer viewer;
        viewer.showFor(&dialog, run.path("plinkett.hlp"), 11);
        QPointer<platform::HelpWindow> help = viewer.window();
        ASSERT_TRUE(help);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(help));
        ASSERT_TRUE(help->windowHandle());
        EXPECT_EQ(help->windowHandle()->transientParent(), dialog.windowHandle());
        const QSize least = help->comfortableSize();
        EXPECT_GE(help->width(), least.width());
        EXPECT_GE(help->height(), least.height());
        EXPECT_GT(help->width(), dialog.width());
        EXPECT_TRUE(QRect(0, 0, 1024, 768).contains(help->frameGeometry())) << help->x() << "," << help->y();
        auto* list = help->findChild<QListWidget*>();
        ASSERT_TRUE(list);
        QApplication::processEvents();
        EXPECT_EQ(list->horizontalScrollBar()->maximum(), 0) << "the topic list scrolls sideways";
        EXPECT_EQ(list->verticalScrollBar()->maximum(), 0) << "the topic list scrolls down";
        delete help;
    }
}
