// The Doodle window: strokes with the left button only, the pen and the
// colours, typed characters and their sounds, the back-colour panel, the
// drawing's files and its printed page.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>

#include <functional>

#include <gtest/gtest.h>

#include "activities/doodle/frmdood.h"
#include "platform/bmpfile.h"
#include "platform/controls.h"
#include "platform/picture.h"
#include "platform/screen.h"
#include "shell/options.h"
#include "support/activity_fixture.h"
#include "support/bitmaps.h"
#include "support/fakeprinter.h"
#include "support/filelimit.h"

namespace {

using activities::FrmDood;
using testing_support::str;

// The live settings by reference, so a test can seed an option and later read back what the window
// stored in it.
shell::OptionState& o() { return shell::options(); }

// A test opens a window with board() or openWindow(), and the helpers then act on that window's
// picBoard through the fixture's `window`. A window must therefore be open before mouse(), drag(),
// type(), shown(), at() or inked() is called. Tests that loop over cases reset `window` at the end
// of each round and open a new one in the next.
class DoodleTest : public testing_support::ActivityTest<FrmDood> {
protected:
    // Stub files under the names that the traces expect: ding.wav, A.wav to Z.wav and n0.wav to
    // n9.wav. Each holds just four bytes, because the tests compare the trace of what was played
    // and not audio.
    void SetUp() override {
        ActivityTest::SetUp();
        folder.write("ding.wav", "RIFF");
        for (char c = 'A'; c <= 'Z'; ++c) folder.write(QString(QChar(c)) + ".wav", "RIFF");
        for (int d = 0; d <= 9; ++d) folder.write(QStringLiteral("n%1.wav").arg(d), "RIFF");
        // The known start for each test: back colour 7, which the pixel checks read as white, line
        // colour 1, which they read as blue, a pen of 5 and speech on. A test that needs another
        // value sets it after this and before it opens the window.
        o().doodBack = 7;
        o().doodLine = 1;
        o().doodPen = 5;
        o().doodSay = 1;
    }

    // The window opened and a white background chosen, the trace cleared.
    FrmDood& board() {
        FrmDood& w = openWindow();
        // Keys reach only the active window, and activation is queued.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
        // Choosing a colour also takes down the back-colour panel that the window opens with, and
        // it stores 7 in doodBack. A test about the saved back colour or about the open panel must
        // therefore call openWindow() itself.
        w.chooseBackColour(7);
        fakes.trace.clear();
        return w;
    }

public:
    // Sends one event straight to the board, handled before the call returns. `button` is the
    // button that changed, NoButton for a move, and `held` is the state after the event: a press
    // includes its own button and a release does not. `at` is in board coordinates. The event
    // helpers are public because the case tables call them through a DoodleTest&, which the
    // derived test classes could not do with protected members.
    void mouse(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, QPoint at) {
        QWidget* b = window->picBoard;
        QMouseEvent e(type, QPointF(at), b->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
        QApplication::sendEvent(b, &e);
    }
    // Press, move in steps to `to`, release, all with one button.
    void drag(QPoint from, QPoint to, Qt::MouseButton button = Qt::LeftButton) {
        mouse(QEvent::MouseButtonPress, button, button, from);
        // The moves land on the quarter points: from (100, 100) to (300, 100) they are x = 150,
        // 200, 250 and 300. The last move is already at `to`, so the release adds no distance.
        for (int k = 1; k <= 4; ++k) mouse(QEvent::MouseMove, Qt::NoButton, button, from + (to - from) * k / 4);
        mouse(QEvent::MouseButtonRelease, button, Qt::NoButton, to);
    }
    // With the defaults this is one fresh press and no release, so repeated calls count as
    // separate key strokes. `repeat` is Qt's auto-repeat flag; `time` matters for the case in
    // which a release and a press share one moment.
    void type(const QString& text, Qt::Key key = Qt::Key_unknown, Qt::KeyboardModifiers mods = Qt::NoModifier,
              bool repeat = false, QEvent::Type type = QEvent::KeyPress, quint64 time = 0) {
        QKeyEvent e(type, key, mods, text, repeat);
        e.setTimestamp(time);
        QApplication::sendEvent(window->picBoard, &e);
    }
    QImage shown() const { return window->picBoard->snapshot(); }
    // The mask drops the alpha byte, so that the result can be compared with plain RGB constants
    // such as 0x0000FF. Each call takes a new snapshot of the board.
    QRgb at(QPoint p) const { return shown().pixel(p) & 0xFFFFFF; }
    // Pixels of the board that are not its back colour.
    int inked() const {
        // One snapshot serves the whole scan; going through at() would take one for each pixel.
        // The back colour comes from the board and not from the settings, so the count fits what
        // is on show even when the two differ.
        const QImage img = shown();
        const QRgb back = window->picBoard->backColor().rgb() & 0xFFFFFF;
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) n += (img.pixel(x, y) & 0xFFFFFF) != back;
        return n;
    }
};

// Without alpha, to match at(). With the fixture's settings a stroke is kBlue on kWhite; kRed is
// line colour 4.
const QRgb kBlue = 0x0000FF, kWhite = 0xFFFFFF, kRed = 0xFF0000;

TEST_F(DoodleTest, OpensWithTheBackColourPanelAndTheSavedSettings) {
    // Replaces the 7 from SetUp before the window opens. board() would not do here, since it
    // chooses colour 7 and closes the panel under test.
    o().doodBack = 3;
    FrmDood& w = openWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Plinkett - Doodle"));
    ASSERT_TRUE(w.fraBColor->isVisible());
    // Centred in the window.
    const platform::TRect panel = platform::twipsGeometry(w.fraBColor);
    // Compares doubled values, so nothing is halved and rounded. An odd remainder may leave a
    // difference of 1: a panel 400 wide in a client width of 1001, placed at 300, gives 600 + 400
    // - 1001 = -1.
    EXPECT_LE(std::abs(panel.left * 2 + panel.width - w.clientWidth()), 1) << str(panel);
    EXPECT_LE(std::abs(panel.top * 2 + panel.height - w.clientHeight()), 1) << str(panel);
    EXPECT_EQ(w.picBoard->backColor(), FrmDood::swatch(3));
    EXPECT_EQ(w.picChoice->backColor(), FrmDood::swatch(3));
    // A stroke does not hide the panel; a click on the board hides it without erasing.
    drag({20, 20}, {200, 20});
    EXPECT_TRUE(w.fraBColor->isVisible());
    QTest::mouseClick(w.picBoard, Qt::LeftButton, {}, QPoint(400, 400));
    EXPECT_FALSE(w.fraBColor->isVisible());
    EXPECT_EQ(at({100, 20}), kBlue);
    QTest::keyClick(&w, Qt::Key_F1);
    // The trace was not cleared after opening, so the help entries are picked out of it.
    EXPECT_EQ(fakes.trace.only({QStringLiteral("help")}), QStringList{QStringLiteral("help 8")});
}

// The board's frame shows the yellow hatch over blue on every side, pixel
// for pixel as the shape itself paints it (the sides show copies of it).
TEST_F(DoodleTest, TheBoardsFrameIsTheHatchOnEverySide) {
    FrmDood& w = openWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // The reference is a second shape with the same fill, colours and size, painted by itself on
    // blue. Its size must equal that of shpBack, or the hatch lines could fall elsewhere.
    platform::RectShape hatch;
    hatch.setFill(platform::RectShape::Fill::DiagonalCross);
    hatch.setFillColor(QColor(255, 255, 0));
    hatch.setBorderColor(QColor(255, 255, 0));
    hatch.resize(w.shpBack->size());
    const double dpr = w.shpBack->devicePixelRatioF();
    // The image is sized in device pixels and told its ratio, so the shape paints in logical units
    // at the same scale as on the screen.
    QImage want(platform::devicePixelSize(hatch.size(), dpr), QImage::Format_RGB32);
    want.setDevicePixelRatio(dpr);
    want.fill(QColor(0, 0, 255));
    // DrawChildren alone leaves out the window background, which would otherwise paint over the
    // blue fill.
    hatch.render(&want, QPoint(), QRegion(), QWidget::DrawChildren);
    // Both images are RGB32, so their pixel values compare directly, alpha byte included.
    const QImage shown = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect frame = w.shpBack->geometry(), board = w.picBoard->geometry();
    ASSERT_TRUE(frame.contains(board));
    int checked = 0;
    for (int y = frame.top(); y <= frame.bottom(); ++y)
        for (int x = frame.left(); x <= frame.right(); ++x) {
            if (board.contains(x, y)) continue;
            // One device pixel is sampled for each logical one: at a ratio of 2, logical (10, 5)
            // reads device pixel (20, 10). The reference image starts at the frame's own corner,
            // hence the subtraction for `ref`.
            const QPoint at = (QPointF(x, y) * dpr).toPoint();
            const QPoint ref = (QPointF(x - frame.left(), y - frame.top()) * dpr).toPoint();
            // An assertion that stops the test, so that a shifted hatch reports its first wrong
            // pixel and not thousands.
            ASSERT_EQ(shown.pixel(at), want.pixel(ref)) << x << "," << y;
            ++checked;
        }
    // Guards against a loop that compared nothing, as would happen if the board covered the whole
    // frame.
    EXPECT_GT(checked, 4 * 100);
}

TEST_F(DoodleTest, OnlyTheLeftButtonDraws) {
    // `draws` tells whether the point (200, 100) must be blue after the action. The actions
    // capture nothing and get the fixture as an argument.
    const struct {
        const char* what;
        std::function<void(DoodleTest&)> act;
        bool draws;
    } cases[] = {
        {"left drag",
         [](DoodleTest& t) {
             t.drag({100, 100}, {300, 100});
         },
         true},
        {"right drag",
         [](DoodleTest& t) {
             t.drag({100, 100}, {300, 100}, Qt::RightButton);
         },
         false},
        {"middle drag",
         [](DoodleTest& t) {
             t.drag({100, 100}, {300, 100}, Qt::MiddleButton);
         },
         false},
        {"moves after the left release",
         [](DoodleTest& t) {
             t.drag({100, 300}, {100, 310});
             t.mouse(QEvent::MouseMove, Qt::NoButton, Qt::NoButton, {300, 100});
         },
         false},
        {"a right click during a left stroke does not end it",
         [](DoodleTest& t) {
             // The left button stays in the held set throughout, and the right click comes before
             // the only move. The point (200, 100) turns blue only if that move still extends the
             // stroke begun at (100, 100).
             t.mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {100, 100});
             t.mouse(QEvent::MouseButtonPress, Qt::RightButton, Qt::LeftButton | Qt::RightButton, {150, 100});
             t.mouse(QEvent::MouseButtonRelease, Qt::RightButton, Qt::LeftButton, {150, 100});
             t.mouse(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, {300, 100});
         },
         true},
    };
    for (const auto& c : cases) {
        board();
        c.act(*this);
        // The middle of the segment from (100, 100) to (300, 100).
        EXPECT_EQ(at({200, 100}), c.draws ? kBlue : kWhite) << c.what;
        // The window is closed here, so the next case starts on a clean board of its own.
        window.reset();
    }
}

TEST_F(DoodleTest, ThePenWidthStaysWithinOneToTwenty) {
    // At the limits an arrow changes nothing: 1 stays 1 on down and 20 stays 20 on up. From 5 each
    // arrow moves one step, to 6 or 4.
    const struct {
        int pen;
        bool up;
        int after;
    } cases[] = {{1, false, 1}, {20, true, 20}, {5, true, 6}, {5, false, 4}};
    for (const auto& c : cases) {
        o().doodPen = c.pen;
        FrmDood& w = board();
        w.erase();
        // The arrows of the spin button, as clicked.
        QTest::mousePress(w.spnChoice, Qt::LeftButton, {},
                          QPoint(w.spnChoice->width() / 2, c.up ? 2 : w.spnChoice->height() - 2));
        QTest::mouseRelease(w.spnChoice, Qt::LeftButton);
        EXPECT_EQ(o().doodPen, c.after) << c.pen << (c.up ? " up" : " down");
        // The panel must be down after a pen change, whatever state erase() left it in.
        EXPECT_FALSE(w.fraBColor->isVisible());
        // A stroke is as thick as the pen.
        drag({100, 300}, {500, 300});
        int thick = 0;
        // Counts the blue pixels in the column x = 300, the middle of the stroke and far from its
        // ends. The rows 250 to 349 leave ample room around y = 300 for the widest pen, 20.
        for (int y = 250; y < 350; ++y) thick += at({300, y}) == kBlue;
        // One pixel of tolerance, because a stroke of even width cannot lie evenly around a single
        // pixel row.
        EXPECT_NEAR(thick, c.after, 1) << c.pen;
        window.reset();
    }
}

TEST_F(DoodleTest, ALineColourKeepsEarlierLinesAndABackColourClearsEverything) {
    FrmDood& w = board();
    drag({100, 100}, {300, 100});
    QTest::mouseClick(w.lblColor[4], Qt::LeftButton);
    // board() cleared the trace, so the ding is all that has been recorded since.
    EXPECT_EQ(fakes.trace.lines(), QStringList{QStringLiteral("play ding.wav nowait")});
    EXPECT_EQ(o().doodLine, 4);
    // Drawn after the change to colour 4, so this stroke is red while the one at y = 100 must stay
    // blue. The typed letter gives the later clearing some text to remove as well.
    drag({100, 200}, {300, 200});
    type(QStringLiteral("w"));
    EXPECT_EQ(at({200, 100}), kBlue);
    EXPECT_EQ(at({200, 200}), kRed);

    w.erase();
    QTest::mouseClick(w.lblBColor[2], Qt::LeftButton);
    EXPECT_FALSE(w.fraBColor->isVisible());
    EXPECT_EQ(o().doodBack, 2);
    EXPECT_EQ(w.picChoice->backColor(), FrmDood::swatch(2));
    // inked() compares with the new back colour, so zero means that the whole board now shows
    // swatch 2 and no patch of white remains.
    EXPECT_EQ(inked(), 0) << "lines and text are gone";
    // The text position goes back to the top left corner, where the next typed character will
    // start.
    EXPECT_EQ(w.picBoard->currentX, 0);
    EXPECT_EQ(w.picBoard->currentY, 0);
}

TEST_F(DoodleTest, TypedCharactersArePrintedAndLettersAndDigitsSpoken) {
    // Letters of either case play the upper-case file, digits play n0 to n9, and a sign such as +
    // is printed without a sound. With `say` at 0 a letter is printed in silence. Tab, Backspace,
    // Escape, Ctrl+A and Return leave no ink and make no sound.
    const struct {
        QString text;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int say;
        bool prints;
        QStringList sounds;
    } cases[] = {
        {"a", Qt::Key_A, {}, 1, true, {"play A.wav wait"}},
        {"Z", Qt::Key_Z, Qt::ShiftModifier, 1, true, {"play Z.wav wait"}},
        {"7", Qt::Key_7, {}, 1, true, {"play n7.wav wait"}},
        {"+", Qt::Key_Plus, {}, 1, true, {}},
        {"a", Qt::Key_A, {}, 0, true, {}},
        {"\t", Qt::Key_Tab, {}, 1, false, {}},
        {"\b", Qt::Key_Backspace, {}, 1, false, {}},
        {"\x1b", Qt::Key_Escape, {}, 1, false, {}},
        {"\x01", Qt::Key_A, Qt::ControlModifier, 1, false, {}},
        {"\r", Qt::Key_Return, {}, 1, false, {}},
    };
    for (const auto& c : cases) {
        o().doodSay = c.say;
        FrmDood& w = board();
        w.erase();
        type(c.text, c.key, c.mods);
        EXPECT_FALSE(w.fraBColor->isVisible()) << str(c.text);
        EXPECT_EQ(inked() > 0, c.prints) << str(c.text);
        // The whole trace is compared, so a sound too many fails as well as a missing one.
        EXPECT_EQ(fakes.trace.lines(), c.sounds) << str(c.text);
        window.reset();
    }
}

TEST_F(DoodleTest, AHeldKeyTypesOnce) {
    board();
    type(QStringLiteral("b"), Qt::Key_B);
    // The measure for the rest of the test: a second b would be printed beside the first and raise
    // the count.
    const int once = inked();
    type(QStringLiteral("b"), Qt::Key_B, {}, true);
    type(QStringLiteral("b"), Qt::Key_B, {}, true);
    // The window system's repeat that Qt did not flag: a release and a press at one moment.
    type(QStringLiteral("b"), Qt::Key_B, {}, false, QEvent::KeyRelease, 500);
    // The repeat flag is false here, so the equal time, 500 for both the release and this press,
    // is all that marks the pair as a held key.
    type(QStringLiteral("b"), Qt::Key_B, {}, false, QEvent::KeyPress, 500);
    EXPECT_EQ(inked(), once);
    EXPECT_EQ(fakes.trace.lines(), QStringList{QStringLiteral("play B.wav wait")});
}

TEST_F(DoodleTest, TextWrapsAtTheRightEdgeAndGoesOnAtTheTopAfterTheBottom) {
    // Speech off, since the loop may type up to 200 letters.
    o().doodSay = 0;
    FrmDood& w = board();
    platform::PictureBox& b = *w.picBoard;
    // Both sizes are in the board's own scale units, the same as currentX and currentY.
    const double glyph = b.textWidth(QStringLiteral("W")), line = b.textHeight(QStringLiteral("W"));
    // Typing W after W: no glyph is ever cut at the right edge, and the
    // second line starts at the left.
    int lines = 0;
    // Ends after two wraps. The limit of 200 lets a board that does not wrap fail at the check
    // below and not loop forever.
    for (int k = 0; k < 200 && lines < 2; ++k) {
        const double y = b.currentY;
        type(QStringLiteral("W"));
        // After a character is printed, currentX is at its right edge, so a value within the
        // board's width means that the glyph fitted.
        EXPECT_LE(b.currentX, b.scaleWidth());
        if (b.currentY != y) ++lines;
    }
    // Two wraps from the top, each exactly one line height down.
    EXPECT_EQ(b.currentY, 2 * line);
    // Enter starts a new line; at the bottom the text continues at the top.
    type(QStringLiteral("\r"), Qt::Key_Return);
    EXPECT_EQ(b.currentX, 0);
    EXPECT_EQ(b.currentY, 3 * line);
    // Puts the position half a line above the bottom by hand. With a height of 600 and lines of 20
    // that is 590, so a W would reach down to 610 and has to move to the top. Only the vertical
    // position starts over: X goes on from 100.
    b.currentY = b.scaleHeight() - line / 2;
    b.currentX = 100;
    type(QStringLiteral("W"));
    EXPECT_EQ(b.currentY, 0);
    EXPECT_EQ(b.currentX, 100 + glyph);
}

// ------------------------------------------------------------------ Files

TEST_F(DoodleTest, ASavedDrawingOpensAgainWithItsBackColourAndKeepsThePen) {
    FrmDood& w = board();
    w.chooseBackColour(3);
    drag({100, 100}, {300, 200});
    type(QStringLiteral("q"));
    const QImage saved = shown();
    QTest::mouseClick(w.cmdSave, Qt::LeftButton);
    // The ini holds nothing but the number of the back colour and a line end; the picture itself
    // is in the bitmap.
    EXPECT_EQ(folder.read("doodle.ini"), QByteArray("3\r\n"));
    // Images of different formats compare as unequal in Qt, hence the conversion to RGB32.
    EXPECT_EQ(platform::readBitmap(folder.read("doodle.bmp")), saved.convertToFormat(QImage::Format_RGB32));

    // Everything is now made different from the saved drawing. Opening must bring back the picture
    // and back colour 3, while line colour 6 and pen 9, which are not in the files, must stay.
    w.chooseBackColour(5);
    w.chooseLineColour(6);
    o().doodPen = 9;
    drag({50, 400}, {400, 400});
    fakes.trace.clear();
    QTest::mouseClick(w.cmdOpen, Qt::LeftButton);
    EXPECT_TRUE(messages().isEmpty()) << str(messages().join(u'\n'));
    EXPECT_EQ(shown(), saved);
    EXPECT_EQ(o().doodBack, 3);
    EXPECT_EQ(w.picChoice->backColor(), FrmDood::swatch(3));
    EXPECT_EQ(o().doodLine, 6);
    EXPECT_EQ(o().doodPen, 9);
    // Clearing the board after an Open clears the opened picture too.
    w.chooseBackColour(3);
    // Colour 3 was already the back colour, so choosing the same colour again must clear the board
    // too.
    EXPECT_EQ(inked(), 0);
}

TEST_F(DoodleTest, ABadDrawingLeavesTheBoardAsItWasAndSaysWhy) {
    const QByteArray goodBmp = testing_support::makeBitmap(24, 8, 8);
    // Each bitmap row pairs its damaged or missing bitmap with a valid ini, and each ini row pairs
    // its ini with the good bitmap, so just one of the two can be the cause. Only "never saved"
    // lacks both. The number 8 is refused, one past the white swatch 7 used elsewhere.
    const struct {
        const char* what;
        QByteArray ini, bmp;  // "-": no such file
    } cases[] = {
        {"never saved", "-", "-"},
        {"no bitmap", "3\r\n", "-"},
        {"no ini", "-", goodBmp},
        {"empty bitmap", "3\r\n", ""},
        {"truncated bitmap", "3\r\n", goodBmp.chopped(10)},
        {"not a bitmap", "3\r\n", "GIF89a" + goodBmp},
        {"huge bitmap", "3\r\n",
         [&] {
             // A bitmap header keeps the width in four bytes from offset 18, lowest byte first.
             // Byte 18 is 8, so 0x7F in byte 19 makes 8 + 127 * 256 = 32520, while the pixel data
             // is still that of an 8 by 8 picture.
             QByteArray b = goodBmp;
             b[19] = char(0x7F);  // width 32520
             return b;
         }()},
        {"truncated 1-bit", "3\r\n", testing_support::makeBitmap(1, 64, 8).chopped(3)},
        {"truncated 4-bit", "3\r\n", testing_support::makeBitmap(4, 8, 8).chopped(3)},
        {"truncated 8-bit", "3\r\n", testing_support::makeBitmap(8, 8, 8).chopped(3)},
        {"truncated 32-bit", "3\r\n", testing_support::makeBitmap(32, 8, 8).chopped(3)},
        {"ini 12", "12\r\n", goodBmp},
        {"ini x", "x\r\n", goodBmp},
        {"ini 8", "8\r\n", goodBmp},
        {"empty ini", "", goodBmp},
    };
    for (const auto& c : cases) {
        // The cases share one folder, so the files of the previous case must go before "-" can
        // mean a missing file.
        QDir(folder.base()).remove(QStringLiteral("doodle.ini"));
        QDir(folder.base()).remove(QStringLiteral("doodle.bmp"));
        if (c.ini != "-") folder.write("doodle.ini", c.ini);
        if (c.bmp != "-") folder.write("doodle.bmp", c.bmp);
        FrmDood& w = board();
        // Colour 2 differs from the 3 in the valid ini. If the ini were applied before the bitmap
        // proved bad, doodBack would be 3 at the end and the check below would fail.
        w.chooseBackColour(2);
        drag({100, 100}, {300, 100});
        const QImage before = shown();
        fakes.trace.clear();
        QTest::mouseClick(w.cmdOpen, Qt::LeftButton);
        // Must stop the test on failure, because messages()[0] is read next.
        ASSERT_EQ(messages().size(), 1) << c.what;
        EXPECT_TRUE(messages()[0].startsWith(QStringLiteral("message Error Opening Doodle: ")))
            << c.what << ": " << str(messages()[0]);
        EXPECT_TRUE(messages()[0].contains(QStringLiteral("doodle."))) << c.what << ": " << str(messages()[0]);
        EXPECT_EQ(shown(), before) << c.what;
        EXPECT_EQ(o().doodBack, 2) << c.what;
        window.reset();
    }
}

TEST_F(DoodleTest, AFailedSaveKeepsThePreviousDrawingAndSaysWhy) {
    const QByteArray oldBmp = testing_support::makeBitmap(24, 8, 8);
    const struct {
        const char* what;
        std::function<void(FrmDood&)> save;
    } cases[] = {
        {"a full disk",
         [](FrmDood& w) {
             // The limit object lives just until the end of this action, so the files written for
             // later cases are outside its scope. The few bytes of the ini fit in 4096, but the
             // bitmap of the board does not.
             testing_support::FileSizeLimit limit(4096);
             QTest::mouseClick(w.cmdSave, Qt::LeftButton);
         }},
        {"the bitmap's name taken by a folder",
         [this](FrmDood& w) {
             // A folder under the bitmap's name stands in the way of the save. Afterwards it is
             // removed and the old bitmap written again, so that the shared checks below fit this
             // case too; here the ini and the count of files tell whether the save left traces.
             QDir(folder.base()).remove(QStringLiteral("doodle.bmp"));
             QDir(folder.base()).mkdir(QStringLiteral("doodle.bmp"));
             QTest::mouseClick(w.cmdSave, Qt::LeftButton);
             QDir(folder.base()).rmdir(QStringLiteral("doodle.bmp"));
             folder.write("doodle.bmp", testing_support::makeBitmap(24, 8, 8));
         }},
    };
    for (const auto& c : cases) {
        // The old ini says 6 while the board has back colour 7, so an ini replaced by the failed
        // save would be noticed.
        folder.write("doodle.ini", "6\r\n");
        folder.write("doodle.bmp", oldBmp);
        FrmDood& w = board();
        drag({100, 100}, {300, 100});
        c.save(w);
        ASSERT_EQ(messages().size(), 1) << c.what;
        EXPECT_TRUE(messages()[0].startsWith(QStringLiteral("message Error Saving Doodle: "))) << str(messages()[0]);
        EXPECT_EQ(folder.read("doodle.ini"), QByteArray("6\r\n")) << c.what;
        EXPECT_EQ(folder.read("doodle.bmp"), oldBmp) << c.what;
        // The pattern also finds hidden files and names with something before or after "doodle",
        // such as a temporary file. The two expected are the ini and the bitmap.
        EXPECT_EQ(QDir(folder.base()).entryList({QStringLiteral("*doodle*")}, QDir::Files | QDir::Hidden).size(), 2)
            << c.what << ": nothing is left beside them";
        window.reset();
    }
}

// --------------------------------------------------------------- Printing

// The numbers of "printer box (L, T)-(R, B)".
QRectF printedBox(const QStringList& lines) {
    for (const QString& l : lines) {
        if (!l.startsWith(QStringLiteral("printer box"))) continue;
        QString s = l.mid(12);
        s.remove(u'(').remove(u')').replace(u'-', u',');
        const QStringList n = s.split(u',');
        return QRectF(QPointF(n[0].toDouble(), n[1].toDouble()), QPointF(n[2].toDouble(), n[3].toDouble()));
    }
    // Without a box line the result is a null rectangle, whose top of 0 fails the caller's check
    // for 200.
    return {};
}

TEST_F(DoodleTest, PrintsTheBoardUnderTheHeadingInItsOwnProportions) {
    // A landscape screen's board, and a portrait one's that is taller than wide.
    for (QSize screen : {QSize(1024, 768), QSize(600, 1400)}) {
        // Set before board() opens the window, because the board's proportions are to follow from
        // the screen.
        platform::Screen::instance().setPixelSize(screen.width(), screen.height());
        testing_support::FakePrinter printer(fakes.trace);
        FrmDood& w = board();
        QTest::mouseClick(w.cmdPrint, Qt::LeftButton);
        const QStringList t = fakes.trace.lines();
        ASSERT_GE(t.size(), 9) << str(t.join(u'\n'));
        // The order counts: the question comes first, then the font and the scale, and only then
        // the heading. The scale of 850 by 1100 is the unit of all the box limits below.
        EXPECT_EQ(t.mid(0, 5), (QStringList{"message Print Doodle: Make sure printer is on-line and ready.",
                                            "printer font Courier New 12", "printer scale 850 1100",
                                            QStringLiteral("printer text (100, 100) \"%1\"").arg(FrmDood::kHeading),
                                            "printer text (0, 120) \"\""}));
        EXPECT_EQ(t.last(), QStringLiteral("printer end"));
        const QRectF box = printedBox(t);
        const QSize board = w.picBoard->size();
        EXPECT_NEAR(box.width() / box.height(), double(board.width()) / board.height(), 1e-3) << str(t.join(u'\n'));
        // On the page below the heading, 650 wide unless that would run off it.
        EXPECT_EQ(box.top(), 200);
        // The limits leave 100 units free at the left, right and bottom of the page. A board of 4
        // to 3 at full width is 650 by 487.5 and ends at 687.5. One twice as tall as wide would
        // need 1300, so it is cut down to 800 high and 400 wide. The small excess allows for
        // rounding.
        EXPECT_LE(box.bottom(), 1000.0001);
        EXPECT_GE(box.left(), 100);
        EXPECT_LE(box.right(), 750.0001);
        // At least one limit must be reached, so a box that keeps the proportions but is smaller
        // than it could be fails.
        EXPECT_TRUE(box.width() > 649.999 || box.bottom() > 999.999) << str(t.join(u'\n'));
        EXPECT_EQ(printer.lastPicture, w.picBoard->snapshot());
        window.reset();
    }
}

TEST_F(DoodleTest, PrintingAsksFirstAndTellsOfAFailure) {
    testing_support::FakePrinter printer(fakes.trace);
    // Opened without board(), because the panel must still be up for the first click.
    FrmDood& w = openWindow();
    // With the back-colour panel up, nothing happens.
    QTest::mouseClick(w.cmdPrint, Qt::LeftButton);
    // Not even the question is asked.
    EXPECT_TRUE(fakes.trace.lines().isEmpty());
    w.chooseBackColour(7);
    drag({100, 100}, {300, 100});
    const QImage before = shown();

    fakes.trace.clear();
    fakes.messages.answer = platform::MessageBox::ResultCancel;
    QTest::mouseClick(w.cmdPrint, Qt::LeftButton);
    // After Cancel the question is the whole trace: no font, text or box has reached the printer.
    EXPECT_EQ(fakes.trace.lines(), QStringList{"message Print Doodle: Make sure printer is on-line and ready."});

    fakes.trace.clear();
    // The answer stays as set, so it must go back to OK for the click to get as far as the failing
    // printer.
    fakes.messages.answer = platform::MessageBox::ResultOk;
    printer.fail = true;
    QTest::mouseClick(w.cmdPrint, Qt::LeftButton);
    EXPECT_EQ(messages(), (QStringList{"message Print Doodle: Make sure printer is on-line and ready.",
                                       "message Error Printing Doodle: No printer is installed."}));
    // Neither the cancelled nor the failed printing may change the drawing.
    EXPECT_EQ(shown(), before);
}

}  // namespace
