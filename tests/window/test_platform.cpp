/*
 * Exercises the platform layer against real Qt widgets and event loops: twips geometry, waits,
 * timers, labels, forms and printing. Timing tests start short QTimers and then block in Wait or
 * QTest, so what they record happens while the tested code is itself waiting. The form test swaps
 * the services for fakes and reads their trace, and the printer tests write PDF files and inspect
 * the result. The screen's pixel size, the help file and the environment are shared by the whole
 * process, so a test that depends on one sets it itself.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "platform/controls.h"
#include "platform/form.h"
#include "platform/printer.h"
#include "platform/screen.h"
#include "platform/services.h"
#include "platform/timer.h"
#include "platform/wait.h"
#include "support/doubles.h"
#include "support/tempdir.h"

using platform::Screen;
using platform::TRect;
using platform::Wait;

TEST(Screen, TwipsToPixelsKeepNeighboursTogetherAndRememberTheirTwips) {
    Screen::instance().setPixelSize(1024, 768, 15);
    const Screen& s = Screen::instance();
    // The pixel size given above is 15 twips to the pixel: 1024 x 15 = 15360 and 768 x 15 = 11520.
    EXPECT_EQ(s.width(), 15360);
    EXPECT_EQ(s.height(), 11520);
    // 3842 twips is 256.13 px: three such rows still meet edge to edge.
    const QRect a = s.toPx(TRect{0, 0, 3840, 3842});
    const QRect b = s.toPx(TRect{0, 3842, 3840, 3842});
    const QRect c = s.toPx(TRect{0, 7684, 3840, 3842});
    // Rows meet when their edges are rounded, not their heights. The edges lie at 0, 256.13,
    // 512.27 and 768.4 px and round to 0, 256, 512 and 768.
    EXPECT_EQ(a.bottom() + 1, b.top());
    EXPECT_EQ(b.bottom() + 1, c.top());
    EXPECT_EQ(c.bottom() + 1, 768);

    QWidget parent;
    QWidget child(&parent);
    platform::setTwipsGeometry(&child, 1000.5, 7, 3842, 37.5);  // each value rounded half to even
    EXPECT_EQ(platform::twipsGeometry(&child), (TRect{1000, 7, 3842, 38}));
    // 1000 / 15 = 66.7 gives x 67, and the right edge at 4842 / 15 = 322.8 gives 323, so the width
    // is 256. Likewise 7 / 15 gives y 0 and the bottom edge at 45 / 15 gives a height of 3.
    EXPECT_EQ(child.geometry(), QRect(67, 0, 256, 3));
    platform::moveTwips(&child, 1500, 1500);
    // The size comes back as it was set. Worked out again from the pixels it would be 256 x 15 =
    // 3840 by 3 x 15 = 45.
    EXPECT_EQ(platform::twipsGeometry(&child), (TRect{1500, 1500, 3842, 38}));
    EXPECT_EQ(child.pos(), QPoint(100, 100));
}

TEST(Wait, FinishedBeforeRunningReturnsAtOnceAndALimitEndsAWait) {
    Wait early;
    // Nothing else would end this wait, so a finish that was forgotten before run() would hang the
    // test.
    early.finish();
    early.run();
    EXPECT_TRUE(early.finished());
    EXPECT_FALSE(Wait::active());

    // A wait for something that never comes ends at its limit.
    QTimer never;
    // This stays false and the timer is never started, so only the 30 ms limit can end the wait.
    bool checked = false;
    Wait::until(
        &never, &QTimer::timeout, [&] { return checked; }, 30);
    EXPECT_FALSE(Wait::active());

    // And ends as soon as the condition holds when it is woken.
    QTimer wake;
    wake.setInterval(5);
    int wakes = 0;
    // Connected before the wait begins: Qt calls slots in the order of connection, so the count is
    // up to date when the condition is tested on the same signal.
    QObject::connect(&wake, &QTimer::timeout, [&] { ++wakes; });
    wake.start();
    Wait::until(&wake, &QTimer::timeout, [&] { return wakes >= 3; });
    EXPECT_GE(wakes, 3);
}

TEST(Timer, EnablingARunningTimerKeepsItsIntervalAndRestartStartsItAgain) {
    platform::Timer t;
    t.setInterval(100);
    int ticks = 0;
    QObject::connect(&t, &platform::Timer::tick, [&] { ++ticks; });
    // Enabled again and again faster than its interval (a jiggling pointer):
    // it still ticks.
    QTimer jiggle;
    jiggle.setInterval(20);
    // Enabling comes every 20 ms against an interval of 100 ms. If it began the interval anew, no
    // tick would ever be reached.
    QObject::connect(&jiggle, &QTimer::timeout, [&] { t.setEnabled(true); });
    t.setEnabled(true);
    jiggle.start();
    (void)QTest::qWaitFor([&] { return ticks >= 2; }, 5000);
    EXPECT_GE(ticks, 2);
    // Restarted just as often, it never does.
    QObject::disconnect(&jiggle, nullptr, nullptr, nullptr);
    QObject::connect(&jiggle, &QTimer::timeout, [&] { t.restart(); });
    t.restart();
    ticks = 0;
    // Four whole intervals, in which a timer that ignored restart() would have ticked.
    QTest::qWait(400);
    EXPECT_EQ(ticks, 0);
    // Still enabled, so the silence comes from the restarts and not from a timer that has stopped.
    EXPECT_TRUE(t.isEnabled());
}

TEST(Timer, HeldDuringAWaitAndTicksOnceAfterTheOutermostWait) {
    platform::Timer t;
    t.setInterval(5);
    int ticks = 0, ticksInWait = 0;
    QObject::connect(&t, &platform::Timer::tick, [&] {
        ++ticks;
        if (Wait::active()) ++ticksInWait;
    });
    t.setEnabled(true);
    // Several intervals pass inside nested waits: nothing ticks until the outer one ends.
    bool innerEnded = false;
    // Starts at -1 so that a 0 read later proves the inner wait ran to its end and saw no tick.
    int ticksAfterInner = -1;
    QTimer::singleShot(10, qApp, [&] {
        // Begins 10 ms into the outer wait of 80 ms and lasts 40 ms, so it ends while the outer
        // one is still running.
        Wait::forMs(40);
        innerEnded = true;
        ticksAfterInner = ticks;
    });
    Wait::forMs(80);
    EXPECT_TRUE(innerEnded);
    EXPECT_EQ(ticksAfterInner, 0);
    // Not inside the code that waited, either: only once it is back in the event loop.
    EXPECT_EQ(ticks, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(ticksInWait, 0);
    // Some sixteen intervals of 5 ms went by, yet the held ticks come as a single one.
    EXPECT_EQ(ticks, 1);
    // Afterwards it ticks on as usual.
    QTest::qWait(30);
    EXPECT_GT(ticks, 1);

    // Disabled during a wait: the held tick is dropped.
    ticks = 0;
    QTimer::singleShot(20, qApp, [&] { t.setEnabled(false); });
    Wait::forMs(50);
    EXPECT_EQ(ticks, 0);
    EXPECT_FALSE(t.isEnabled());
}

namespace {
class PaintCounter : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override {
        ++paints;
        QPainter(this).fillRect(rect(), Qt::white);
    }
};
}  // namespace

// A word wider than its label is drawn smaller, whole and inside the box;
// one that fits keeps its size.
TEST(Label, AWordTooWideForItsBoxIsDrawnWholeInsideIt) {
    // The columns of `image` holding dark pixels: first and last, or -1.
    const auto inkColumns = [](const QImage& image) {
        int first = -1, last = -1;
        for (int x = 0; x < image.width(); ++x)
            for (int y = 0; y < image.height(); ++y)
                if (qGray(image.pixel(x, y)) < 128) {
                    // One dark pixel is enough to count a column, so the scan goes on to the next
                    // column after it.
                    if (first < 0) first = x;
                    last = x;
                    break;
                }
        return std::pair{first, last};
    };
    // Twelve bold capitals at 24 points need far more than 120 pixels; three fit.
    for (const char* word : {"HIPPOPOTAMUS", "CAT"}) {
        SCOPED_TRACE(word);
        platform::Label label(QString::fromLatin1(word));
        label.setFont(platform::FontSpec{QStringLiteral("Arial"), 24, true});
        label.setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        label.resize(120, 40);
        const QImage image = label.grab().toImage();
        const auto [first, last] = inkColumns(image);
        ASSERT_GE(first, 0) << "nothing drawn";
        // Ink in the first or last column would mean that the word was cut off at the box.
        EXPECT_GT(first, 0);
        EXPECT_LT(last, image.width() - 1);
        // Measured rather than assumed, since the font found for Arial differs between systems.
        // Half the advance is a loose bound that a word shrunk without need would tend to miss.
        if (QFontMetrics(label.font()).horizontalAdvance(label.text()) <= label.width()) {
            // Kept at its own size: as wide as the font makes it.
            EXPECT_GT(last - first, QFontMetrics(label.font()).horizontalAdvance(label.text()) / 2);
        }
    }
}

TEST(Wait, RepaintsWhileItWaits) {
    PaintCounter w;
    w.resize(50, 50);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QTest::qWait(20);
    int before = 0, during = 0;
    QTimer::singleShot(10, qApp, [&] {
        before = w.paints;
        w.update();
    });
    // Read at 60 ms, while the 80 ms wait still runs, so the paint asked for at 10 ms was carried
    // out during the wait and not after it.
    QTimer::singleShot(60, qApp, [&] { during = w.paints; });
    Wait::forMs(80);
    EXPECT_GT(during, before);
}

namespace {
class KeyForm : public platform::Form {
public:
    KeyForm() : platform::Form(Kind::Dialog) {}
    QString seen;
    // What keyPress returns: true keeps the key from the focused control, false lets it go on
    // there.
    bool consume = true;
    int closes = 0;

protected:
    bool keyPress(QChar c) override {
        seen += c;
        return consume;
    }
    void closeRequested() override {
        // Counted first and then handed to the base class, so that the close still takes its usual
        // course.
        ++closes;
        platform::Form::closeRequested();
    }
};
}  // namespace

TEST(Form, F1OpensHelpKeysReachTheWindowFirstAndCloseUnloads) {
    testing_support::FakeServices fakes;
    testing_support::RunFolder run;
    run.write("PLINKETT.HLP", "PLINKETT HELP 1\n@topic 8 Doodle\n");
    // The name is given in lower case while the file on disk is in capitals; the path checked
    // below is the one on disk.
    platform::setHelpFile(run.base(), QStringLiteral("plinkett.hlp"));
    Screen::instance().setPixelSize(1024, 768, 15);

    KeyForm form;
    form.setHelpTopic(8);
    // Centred on the 1024 x 768 screen: (1024 - 400) / 2 = 312 and (768 - 300) / 2 = 234.
    form.setGeometry(312, 234, 400, 300);
    auto* edit = new QLineEdit(&form);
    form.showForm();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    edit->setFocus();

    QTest::keyClick(edit, Qt::Key_F1);
    EXPECT_EQ(fakes.trace.lines(), QStringList{"help 8"});
    EXPECT_EQ(fakes.help.lastFile, run.path("PLINKETT.HLP"));

    QTest::keyClick(edit, Qt::Key_A);
    EXPECT_EQ(form.seen, QStringLiteral("a"));
    EXPECT_EQ(edit->text(), QString());
    form.consume = false;
    QTest::keyClick(edit, Qt::Key_B);
    EXPECT_EQ(form.seen, QStringLiteral("ab"));
    EXPECT_EQ(edit->text(), QStringLiteral("b"));

    // The window manager's close goes through the window's own handler.
    QSignalSpy unloaded(&form, &platform::Form::unloaded);
    form.close();
    EXPECT_EQ(form.closes, 1);
    EXPECT_EQ(unloaded.count(), 1);
    EXPECT_TRUE(form.isHidden());
    // This setting belongs to the process and would outlast the form.
    platform::setHelpFile(QString(), QString());
}

namespace {

// A page as the drawing board prints it: heading, outline and a picture of
// the board's proportions (here twice as wide as high).
void printBoardPage(platform::Printer& p, const QImage& board) {
    p.setFont(QStringLiteral("Courier New"), 12);
    p.setScale(850, 1100);
    p.setPosition(100, 100);
    p.print(QStringLiteral("Plinkett Doodle"));
    p.print(QString());
    // The height follows the board's proportions at a fixed width of 650: a 400 x 200 board gives
    // 325, a square one 650.
    const double h = 650.0 * board.height() / board.width();
    p.setDrawWidth(2);
    p.box(100, 200, 750, 200 + h);
    p.setDrawWidth(1);
    p.paintPicture(board, 100, 200, 650, h);
}

// Gives an empty string when the program is not installed, which is what the skip below tests for.
QString tool(const char* name) { return QStandardPaths::findExecutable(QString::fromLatin1(name)); }

// Returns standard output only. A program that fails to start or prints nothing yields an empty
// string, so failures show up in the checks on the result.
QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace

TEST(Printer, APageToPdfHasItsHeadingAndThePictureWhereTheScaleSays) {
    testing_support::RunFolder folder;
    const QString pdf = folder.path("page.pdf");
    const auto printer = platform::createPrinter(pdf);
    // A blue backdrop over the whole scale shows where the printable area lies.
    QImage backdrop(8, 8, QImage::Format_RGB32);
    backdrop.fill(QColor(0x0000FF));
    printer->setScale(850, 1100);
    printer->paintPicture(backdrop, 0, 0, 850, 1100);
    QImage board(400, 200, QImage::Format_RGB32);
    board.fill(QColor(0xFF0000));
    printBoardPage(*printer, board);
    EXPECT_EQ(printer->currentX(), 750);  // the outline leaves the position at its far corner
    ASSERT_TRUE(printer->endDoc()) << printer->errorString().toStdString();

    const QByteArray bytes = folder.read("page.pdf");
    ASSERT_TRUE(bytes.startsWith("%PDF-"));
    int pages = 0;
    // The lookahead leaves out the /Pages node of the page tree. Latin-1 turns every byte into one
    // character, so binary data cannot upset the search.
    for (auto it = QRegularExpression(QStringLiteral("/Type\\s*/Page(?!s)")).globalMatch(QString::fromLatin1(bytes));
         it.hasNext(); it.next())
        ++pages;
    EXPECT_EQ(pages, 1);

    if (tool("pdfinfo").isEmpty() || tool("pdftoppm").isEmpty() || tool("pdftotext").isEmpty())
        GTEST_SKIP() << "poppler-utils not installed";
    const QString info = run(tool("pdfinfo"), {pdf});
    EXPECT_TRUE(QRegularExpression(QStringLiteral("Pages:\\s+1\\b")).match(info).hasMatch()) << info.toStdString();
    EXPECT_TRUE(run(tool("pdftotext"), {pdf, QStringLiteral("-")}).contains(QStringLiteral("Plinkett Doodle")));

    // At 30 dots per inch the page stays small enough to scan pixel by pixel; -singlefile keeps a
    // page number out of the file name.
    run(tool("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("30"), QStringLiteral("-png"),
                           QStringLiteral("-singlefile"), pdf, folder.path("page")});
    const QImage page(folder.path("page.png"));
    ASSERT_FALSE(page.isNull());
    QRect area, picture;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            const bool red = c.red() > 200 && c.green() < 60 && c.blue() < 60;
            const bool blue = c.blue() > 200 && c.red() < 60 && c.green() < 60;
            // Uniting single pixels grows the bounding box. The picture covers part of the
            // backdrop, so red counts towards the area too.
            if (red || blue) area |= QRect(x, y, 1, 1);
            if (red) picture |= QRect(x, y, 1, 1);
        }
    ASSERT_FALSE(picture.isEmpty()) << "no picture on the page";
    // Pixels per scale unit. If the area were 255 x 330 pixels, both would be 0.3 and the picture
    // would start 30 px in and 60 px down, 195 px wide and 97.5 px high.
    const double ux = area.width() / 850.0, uy = area.height() / 1100.0;
    EXPECT_NEAR(picture.left() - area.left(), 100 * ux, 2);
    EXPECT_NEAR(picture.top() - area.top(), 200 * uy, 2);
    EXPECT_NEAR(picture.width(), 650 * ux, 2);
    EXPECT_NEAR(picture.height(), 325 * uy, 2);
}

TEST(Printer, NothingPrintedIsNoPageAndAFailedJobIsReported) {
    testing_support::RunFolder folder;
    const auto idle = platform::createPrinter(folder.path("none.pdf"));
    EXPECT_TRUE(idle->endDoc());
    EXPECT_FALSE(QFile::exists(folder.path("none.pdf")));

    const auto broken = platform::createPrinter(folder.path("no/such/folder/page.pdf"));
    // The printing calls go through without a result; the failure is reported by endDoc(). The
    // image's pixels are left unset because only its proportions matter.
    printBoardPage(*broken, QImage(4, 2, QImage::Format_RGB32));
    EXPECT_FALSE(broken->endDoc());
    EXPECT_FALSE(broken->errorString().isEmpty());
    // The next document starts afresh.
    EXPECT_TRUE(broken->endDoc());
}

TEST(Printer, TheEnvironmentSendsTheSystemPrinterToAFile) {
    testing_support::RunFolder folder;
    const QString pdf = folder.path("env.pdf");
    qputenv("PLINKETT_PRINT_TO_PDF", pdf.toLocal8Bit());
    const auto printer = platform::createPrinter();
    printBoardPage(*printer, QImage(8, 8, QImage::Format_RGB32));
    const bool ok = printer->endDoc();
    // Unset before the assertion, which leaves the test at once on failure and would pass the
    // variable on to later tests.
    qunsetenv("PLINKETT_PRINT_TO_PDF");
    ASSERT_TRUE(ok) << printer->errorString().toStdString();
    EXPECT_TRUE(folder.read("env.pdf").startsWith("%PDF-"));
}
