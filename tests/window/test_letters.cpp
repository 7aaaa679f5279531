// The Letters window: what a click, a key, a question and the mode button
// play, what each picture choice shows, where everything lies on two
// screens, and the drawn letters and xylophone.
#include <QApplication>
#include <QTest>

#include <functional>

#include <gtest/gtest.h>

#include "activities/picture/draw_fixed.h"
#include "activities/picture/frmlet.h"
#include "platform/screen.h"
#include "shell/options.h"
#include "support/activity_fixture.h"

namespace {

using activities::FrmLet;
using platform::TRect;
using platform::twipsGeometry;
using testing_support::click;
using testing_support::pick;
using testing_support::str;

// The RND that asks for a letter.
double ask(char letter) { return pick(letter - 'A' + 1, 26); }

// Indexed by letter number, A = 1 to Z = 26, the same numbers that index the window's control
// arrays; the empty entry 0 keeps the two in step. Entry 24 is the word shown for X, but its sound
// goes by another name (see writeWaves).
const char* const kWords[27] = {"",         "APPLE",  "BALL",  "CAT",       "DOG",     "ELEPHANT", "FISH",
                                "GRAPES",   "HOUSE",  "IGLOO", "JET",       "KITE",    "LEMON",    "MONKEY",
                                "NEST",     "ORANGE", "PIANO", "QUARTER",   "RACCOON", "SUN",      "TREE",
                                "UMBRELLA", "VIOLIN", "WAGON", "XYLOPHONE", "YOYO",    "ZEBRA"};

// Fixture for the whole file. The options and the screen are set before open(), because opening
// lays the window out and, in quiz mode, already asks the first question.
class LettersTest : public testing_support::ActivityTest<FrmLet> {
protected:
    // The 54 wave files, some in lower case: files are found without regard to case.
    void writeWaves() {
        for (int i = 1; i <= 26; ++i) {
            // Gives lower-case names: i = 3 writes c.wav, while the traces expect the window to
            // ask for C.wav.
            folder.write(QString(QChar('a' + i - 1)) + ".wav", "RIFF");
            // X has no wave named after its word; xylo.wav below takes its place, and the browse
            // case for X expects that name.
            if (i != 24) folder.write(QString::fromLatin1(kWords[i]) + ".wav", "RIFF");
        }
        folder.write("xylo.wav", "RIFF");
        writeQuizWaves();
    }

    // The scripted numbers must be in place before the window opens, since a window opened in quiz
    // mode draws its first letter at once. The returned reference is to the window the fixture
    // holds, so each pass of a loop takes a new one.
    FrmLet& open(const std::vector<double>& rnd = {}) {
        script(rnd);
        openWindow();
        // Keys go to the active window.
        QApplication::setActiveWindow(window.get());
        return *window;
    }
};

// The option state is shared by the whole program and outlives a test, so all three values are
// written each time. Mode 0 is browse and 1 is quiz; picture 0 shows letters alone, 1 adds the
// picture, 2 adds the word as well.
void setOptions(int mode, int picture, int showInQuiz = 1) {
    shell::OptionState& o = shell::options();
    o.letMode = mode;
    o.letPicture = picture;
    o.letShowQuiz = showInQuiz;
}

// The character is sent as the key's text in the case given, so 'q' and 'D' reach the window as a
// lower-case and an upper-case letter. F1 has no character and is sent by key code instead.
void type(QWidget* w, char c) { QTest::keyClick(w, c); }

// ----------------------------------------------------------------- Traces

struct TraceCase {
    const char* name;
    int mode, picture;
    // Used up in the order the window draws them: {ask('Q'), pick(2, 5), ask('A')} asks Q, chooses
    // praise2.wav for the right answer, then asks A. A case must list exactly as many as it uses,
    // as leftovers fail the test.
    std::vector<double> rnd;
    // Runs once the window is open, so in quiz mode the opening question is already in the trace
    // before the first click or key.
    std::function<void(FrmLet&)> act;
    QStringList trace;  // from Open on
};

TEST_F(LettersTest, ClicksKeysQuestionsAndModeButtonPlayInOrder) {
    // The opening question for Q with pictures and words on. With letters only, the quiz drops
    // both the half-second pause and the word, whereas browsing keeps that pause even with no word
    // to follow.
    const QStringList askQ = {"pause 1", "play Q.wav wait", "pause 0.5", "play QUARTER.wav wait"};
    const std::vector<TraceCase> cases = {
        {"browse: letter, word, big cell held",
         0,
         2,
         {},
         [](FrmLet& w) { click(w.picHidden[1]); },
         {"play A.wav wait", "pause 0.5", "play APPLE.wav wait", "pause 1"}},
        {"browse: letters only speaks only the letter",
         0,
         0,
         {},
         [](FrmLet& w) { click(w.picLetter[2]); },
         {"play B.wav wait", "pause 0.5", "pause 1"}},
        {"browse: X speaks xylo.wav",
         0,
         1,
         {},
         [](FrmLet& w) { click(w.picObject[24]); },
         {"play X.wav wait", "pause 0.5", "play xylo.wav wait", "pause 1"}},
        {"browse: the word label chooses its cell",
         0,
         2,
         {},
         [](FrmLet& w) { click(w.lblName[3]); },
         {"play C.wav wait", "pause 0.5", "play CAT.wav wait", "pause 1"}},
        {"browse: keys in either case choose; digits and space do not; F1 is help",
         0,
         1,
         {},
         [](FrmLet& w) {
             // z chooses letter 26 and D letter 4, each playing its full sequence; the 5 and the
             // space between them must add nothing to the trace.
             type(&w, 'z');
             type(&w, '5');
             type(&w, ' ');
             type(&w, 'D');
             QTest::keyClick(&w, Qt::Key_F1);
         },
         {"play Z.wav wait", "pause 0.5", "play ZEBRA.wav wait", "pause 1", "play D.wav wait", "pause 0.5",
          "play DOG.wav wait", "pause 1", "help 1"}},
        {"quiz: right answer by a lower-case key",
         1,
         2,
         {ask('Q'), pick(2, 5), ask('A')},
         [](FrmLet& w) { type(&w, 'q'); },
         askQ + QStringList{"play praise2.wav wait", "play tada.wav wait", "pause 1", "pause 1", "play A.wav wait",
                            "pause 0.5", "play APPLE.wav wait"}},
        {"quiz: the same letter may come twice",
         1,
         0,
         {ask('E'), pick(5, 5), ask('E')},
         [](FrmLet& w) { click(w.picHidden[5]); },
         {"pause 1", "play E.wav wait", "play praise5.wav wait", "play tada.wav wait", "pause 1", "pause 1",
          "play E.wav wait"}},
        {"quiz: wrong answer plays uh-oh only, repeat asks again at once",
         1,
         2,
         {ask('Q')},
         [](FrmLet& w) {
             // Cell 16 is P, one short of the Q that was asked. A wrong answer draws no new
             // letter, so the script holds a single value.
             click(w.picHidden[16]);
             // Repeating asks the same target without drawing a number, and its leading pause is 0
             // where a new question has 1.
             click(w.cmdRepeat);
         },
         askQ + QStringList{"play uhoh.wav wait", "pause 0", "play Q.wav wait", "pause 0.5", "play QUARTER.wav wait"}},
        {"mode button twice: a new question, then browse again",
         0,
         1,
         {ask('G')},
         [](FrmLet& w) {
             click(w.cmdAsk);
             // Going back to browse plays nothing and forgets the question: the click on H that
             // follows speaks its letter and word, though G was asked, and brings no uh-oh.
             click(w.cmdAsk);
             click(w.picHidden[8]);
         },
         {"pause 1", "play G.wav wait", "pause 0.5", "play GRAPES.wav wait", "play H.wav wait", "pause 0.5",
          "play HOUSE.wav wait", "pause 1"}},
    };
    writeWaves();
    for (const TraceCase& c : cases) {
        SCOPED_TRACE(c.name);
        setOptions(c.mode, c.picture);
        // Cleared before the window opens, not after, because the question asked on opening
        // belongs to the expected trace.
        fakes.trace.clear();
        // Values left over by a failed case would otherwise be drawn by the next one.
        fakes.random.scripted.clear();
        FrmLet& w = open(c.rnd);
        c.act(w);
        EXPECT_EQ(fakes.trace.lines().join(" | ").toStdString(), c.trace.join(" | ").toStdString());
        EXPECT_TRUE(fakes.random.scripted.empty()) << "RND values left over";
        // The big cell is up only while a choice plays; by the time the click or key returns it
        // must be hidden again, in both modes.
        EXPECT_FALSE(w.picBig->isVisible());
    }
}

// ------------------------------------------------------------ What is shown

TEST_F(LettersTest, PictureChoiceDecidesWhatTheCellsAndBigCellShow) {
    for (int picture : {0, 1, 2}) {
        SCOPED_TRACE(testing::Message() << "picture choice " << picture);
        setOptions(0, picture);
        FrmLet& w = open();
        const TRect cell = twipsGeometry(w.picHidden[7]);
        // Positions are relative to the containing control: letter 7 lies at 0 here although its
        // cell starts 3072 twips from the window's left.
        const TRect letter = twipsGeometry(w.picLetter[7]);
        EXPECT_EQ(letter.width, 1229);
        // (3072 - 1229) / 2 = 921.5, rounded to 922. With a picture beside it, the letter moves to
        // the cell's left edge.
        EXPECT_EQ(letter.left, picture == 0 ? 922 : 0) << "letters only: centred in the cell";
        EXPECT_EQ(w.picHidden[7]->backColor(), picture == 0 ? QColor(0xFF8080) : QColor(0x00FFFF));
        EXPECT_EQ(w.picObject[7]->isVisible(), picture > 0);
        EXPECT_EQ(w.lblName[7]->isVisible(), picture == 2);
        if (picture > 0) {
            const TRect object = twipsGeometry(w.picObject[7]);
            EXPECT_EQ(object.left, letter.width);
            EXPECT_EQ(object.width, cell.width - letter.width);
            // With the word shown, 1921 - 369 = 1552 twips are left for the picture, and the label
            // starts exactly where the picture ends.
            EXPECT_EQ(object.height, picture == 2 ? cell.height - 369 : cell.height) << "shortened by the word";
        }
        if (picture == 2) {
            EXPECT_EQ(str(w.lblName[7]->text()), "GRAPES");
            EXPECT_EQ(str(twipsGeometry(w.lblName[7])), str(TRect{1229, 1921 - 369, 1843, 369}));
            EXPECT_DOUBLE_EQ(w.lblName[7]->fontSpec().points, 0.9 * 2 * 8.25);
        }

        // Called directly, so the big cell stays up to be looked at; a click would have hidden it
        // again before returning.
        w.showBig(7);
        EXPECT_TRUE(w.picBig->isVisible());
        EXPECT_EQ(w.picBig->backColor(), picture == 0 ? QColor(0xFF8080) : QColor(0x00FFFF));
        EXPECT_EQ(w.picObjectBig->isVisible(), picture > 0);
        EXPECT_EQ(w.lblNameBig->isVisible(), picture == 2);
        if (picture == 2) {
            EXPECT_EQ(str(w.lblNameBig->text()), "GRAPES");
        }
        EXPECT_EQ(w.picLetterBig->backColor(), w.picLetter[7]->backColor());
        EXPECT_EQ(w.picObjectBig->backColor(), w.picObject[7]->backColor());
    }
}

TEST_F(LettersTest, QuizLetterShowsOnlyWithItsOption) {
    for (int show : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "Show Letter in Quiz " << show);
        setOptions(1, 2, show);
        // K is drawn on opening and M on the second click of the mode button; the first click,
        // which leaves the quiz, draws nothing.
        FrmLet& w = open({ask('K'), ask('M')});
        EXPECT_EQ(w.picDisplay->isVisible(), show == 1);
        EXPECT_TRUE(w.cmdRepeat->isVisible());
        // The target is a letter number: K = 11, and M = 13 further down.
        EXPECT_EQ(w.target, 11);
        if (show) {
            // The letter in black inside a black frame, on white.
            const QImage img = w.picDisplay->snapshot();
            EXPECT_EQ(img.pixelColor(0, img.height() / 2), QColor(Qt::black));
            EXPECT_EQ(img.pixelColor(img.width() - 1, img.height() / 2), QColor(Qt::black));
            // Six pixels down is inside the frame but above the letter, so the white ground must
            // show.
            EXPECT_EQ(img.pixelColor(img.width() / 2, 6), QColor(Qt::white));
            EXPECT_EQ(w.picDisplay->fontSpec().points, w.picLetter[1]->fontSpec().points);
            EXPECT_TRUE(w.picDisplay->fontSpec().bold);
        }
        // Leaving the quiz hides the letter and the repeat button whatever the option says.
        click(w.cmdAsk);
        EXPECT_FALSE(w.picDisplay->isVisible());
        EXPECT_FALSE(w.cmdRepeat->isVisible());
        click(w.cmdAsk);
        EXPECT_EQ(w.target, 13) << "a new question on every switch into quiz mode";
        EXPECT_EQ(w.picDisplay->isVisible(), show == 1);
    }
}

// ---------------------------------------------------------------- Geometry

struct GeometryCase {
    int widthPx, heightPx, scale;
    testing_support::Placements expected;                  // object name -> twips
    // The big cell starts at its letter's cell and is pushed back where it would overrun the
    // window. Letter 5 at 1024 x 768 lies at 12288, but a big cell 6144 wide must start at 15360 -
    // 6144 = 9216.
    std::vector<std::pair<int, std::pair<int, int>>> big;  // letter -> big cell's left, top
};

TEST_F(LettersTest, LayoutAndBigCellOnTwoScreens) {
    // 1024 x 768: U = 384, V = 461, cells 3072 x 1921. 1920 x 1080: U = 720,
    // V = 648, cells 5760 x 2700 (twips).
    const std::vector<GeometryCase> cases = {
        {1024,
         768,
         2,
         {{"picHidden1", {0, 0, 3072, 1921}},         {"picHidden5", {12288, 0, 3072, 1921}},
          {"picHidden6", {0, 1921, 3072, 1921}},      {"picHidden7", {3072, 1921, 3072, 1921}},
          {"picHidden8", {9216, 1921, 3072, 1921}},   {"picHidden21", {12288, 7684, 3072, 1921}},
          {"picHidden22", {0, 9605, 3072, 1921}},     {"picHidden24", {6144, 9605, 3072, 1921}},
          {"picHidden26", {12288, 9605, 3072, 1921}}, {"picLetter1", {0, 0, 1229, 1921}},
          {"picObject1", {1229, 0, 1843, 1552}},      {"lblName1", {1229, 1552, 1843, 369}},
          {"picLetterBig", {0, 0, 2458, 3842}},       {"picObjectBig", {2458, 0, 3686, 3104}},
          {"lblNameBig", {2458, 3104, 3686, 738}},    {"shpCenter", {6144, 1921, 3072, 7684}},
          {"fraOptions", {6758, 6509, 1843, 2996}},   {"cmdAsk", {346, 184, 1152, 1152}},
          {"cmdExit", {346, 1660, 1152, 1152}},       {"cmdRepeat", {7104, 4419, 1152, 1152}},
          {"picDisplay", {7066, 2305, 1229, 1921}}},
         {{1, {0, 0}},
          {7, {3072, 1921}},
          {5, {9216, 0}},
          {13, {9216, 3842}},
          {21, {9216, 7684}},
          {22, {0, 7678}},
          {24, {6144, 7678}},
          {26, {9216, 7678}}}},
        {1920,
         1080,
         3,
         {{"picHidden1", {0, 0, 5760, 2700}},
          {"picHidden9", {23040, 2700, 5760, 2700}},
          {"picHidden20", {17280, 10800, 5760, 2700}},
          {"picHidden26", {23040, 13500, 5760, 2700}},
          {"picLetter1", {0, 0, 2304, 2700}},
          {"lblName1", {2304, 2182, 3456, 518}},
          {"shpCenter", {11520, 2700, 5760, 10800}},
          {"fraOptions", {12672, 9188, 3456, 4212}},
          {"cmdAsk", {648, 259, 2160, 1620}},
          {"cmdExit", {648, 2333, 2160, 1620}},
          {"cmdRepeat", {13320, 6210, 2160, 1620}},
          {"picDisplay", {13248, 3240, 2304, 2700}}},
         {{17, {17280, 8100}}, {26, {17280, 10800}}, {23, {5760, 10800}}, {2, {5760, 0}}}},
    };
    for (const GeometryCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.widthPx << "x" << c.heightPx);
        useScreen(c.widthPx, c.heightPx, c.scale);
        // Quiz mode with words and the quiz letter on, so that every control in the table is in
        // use.
        setOptions(1, 2, 1);
        FrmLet& w = open({ask('A')});
        // 15 twips to a pixel: 1024 x 15 = 15360, which is five cells of 3072.
        EXPECT_EQ(w.clientWidth(), c.widthPx * 15);
        testing_support::expectPlaced(w, c.expected);
        for (const auto& [i, at] : c.big) {
            w.showBig(i);
            const TRect big = twipsGeometry(w.picBig);
            EXPECT_EQ(big.left, at.first) << "left, letter " << i;
            EXPECT_EQ(big.top, at.second) << "top, letter " << i;
            // Only the right edge is bounded. Rounded row heights add up to slightly more than the
            // screen: letter 21's big cell runs from 7684 to 11526, with the screen 11520 twips
            // high.
            EXPECT_LE(big.right(), w.clientWidth());
        }
        // Font sizes follow the scale, not the pixel size: 72 and 144 points at scale 2, 108 and
        // 216 at scale 3.
        EXPECT_DOUBLE_EQ(w.picLetter[1]->fontSpec().points, 36.0 * c.scale);
        EXPECT_DOUBLE_EQ(w.picLetterBig->fontSpec().points, 72.0 * c.scale);
    }
}

// ----------------------------------------------------------------- Drawing

// The bounding box of the pixels of colour c inside the box, `inset` pixels in from its edges.
QRect inkBounds(const QImage& img, const QColor& c, int inset) {
    // Starts null, and uniting a null rectangle with a pixel gives that pixel. If nothing matches,
    // the result stays empty, which callers must check. The match is exact, so blended edge pixels
    // of a smoothed glyph do not count.
    QRect r;
    for (int y = inset; y < img.height() - inset; ++y)
        for (int x = inset; x < img.width() - inset; ++x)
            if (img.pixelColor(x, y) == c) r |= QRect(x, y, 1, 1);
    return r;
}

TEST_F(LettersTest, LettersAreCentredInsideAYellowOutline) {
    setOptions(0, 1);
    FrmLet& w = open();
    const QColor yellow(0xFFFF00);
    for (int i : {1, 9, 23}) {
        SCOPED_TRACE(i);
        const QImage img = w.picLetter[i]->snapshot();
        const QColor back = w.picLetter[i]->backColor();
        EXPECT_EQ(back, i == 9 ? QColor(0x0000FF) : QColor(0xFF0000));
        const int W = img.width(), H = img.height();
        // The 4-pixel pen straddles the edges: two or more pixels of outline
        // on every side, back colour just inside.
        for (const QPoint p : {QPoint(0, H / 2), QPoint(1, H / 2), QPoint(W - 1, H / 2), QPoint(W - 2, H / 2),
                               QPoint(W / 2, 0), QPoint(W / 2, 1), QPoint(W / 2, H - 1), QPoint(W / 2, H - 2)})
            EXPECT_EQ(img.pixelColor(p), yellow) << p.x() << "," << p.y();
        EXPECT_EQ(img.pixelColor(5, 5), back);
        EXPECT_EQ(img.pixelColor(W - 6, H - 6), back);
        // The letter itself, yellow, centred (to a few pixels: glyphs sit in their advance box).
        const QRect ink = inkBounds(img, yellow, 5);
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_NEAR(ink.center().x(), W / 2.0, 4);
        EXPECT_NEAR(ink.center().y(), H / 2.0, 12);
        // A centred speck would pass the checks above; in a box 128 pixels high the letter must be
        // taller than 42.
        EXPECT_GT(ink.height(), H / 3);
    }
}

TEST_F(LettersTest, XylophoneIsDrawnInTheXCellAndTwiceAsLargeInTheBigCell) {
    setOptions(0, 1);
    FrmLet& w = open();
    // With no picture loaded, what the snapshots below show can only have been drawn.
    EXPECT_TRUE(w.picObject[24]->picture().isNull()) << "no file for X";
    // Fills the big cell with X before its picture box is examined in the loop.
    w.showBig(24);
    for (platform::PictureBox* box : {w.picObject[24], w.picObjectBig}) {
        SCOPED_TRACE(str(box->objectName()));
        const QImage img = box->snapshot();
        const double W = img.width(), H = img.height();
        // Probes are fractions of the box, so the same points serve the small and the big drawing.
        auto at = [&](double fx, double fy) { return img.pixelColor(int(fx * W), int(fy * H)); };
        // Bars k = 0..5 span (0.05 + 0.15k)W..(0.15 + 0.15k)W; their middles, in order.
        const QColor bars[6] = {QColor(0x00FF00), QColor(0x0000FF), QColor(0xFF0000),
                                QColor(0xFF00FF), QColor(0xFFFF00), QColor(0x00FFFF)};
        for (int k = 0; k < 6; ++k) EXPECT_EQ(at(0.1 + 0.15 * k, 0.4), bars[k]) << "bar " << k;
        // Between the bars the rails show black, outside them the back colour.
        EXPECT_EQ(at(0.16, 0.25), QColor(Qt::black));
        // 0.16 lies just right of the first bar, which ends at 0.15, and left of the second, which
        // starts at 0.20. In a box 123 pixels wide that is pixel 19, with the bar ending near
        // 18.5, so there is little room to move the probe.
        EXPECT_EQ(at(0.16, 0.55), QColor(Qt::black));
        EXPECT_EQ(at(0.16, 0.4), box->backColor());
        // The last bar ends at 0.90, so nothing is drawn here.
        EXPECT_EQ(at(0.95, 0.4), box->backColor());
        // Each bar is framed in black, one pen wide: from the left, the first
        // bar's black edge, then its green.
        int x = 0;
        while (x < img.width() && img.pixelColor(x, int(0.4 * H)) == box->backColor()) ++x;
        EXPECT_EQ(img.pixelColor(x, int(0.4 * H)), QColor(Qt::black));
        // Green directly after a single black pixel, in both boxes: the drawing doubles in the big
        // cell but its pen does not.
        EXPECT_EQ(img.pixelColor(x + 1, int(0.4 * H)), QColor(0x00FF00));
        // The mallet: a red head, an olive handle.
        EXPECT_EQ(at(0.1, 0.85), QColor(0xFF0000));
        EXPECT_EQ(at(0.5, 0.85), QColor(128, 128, 0));
    }
    // Twice the cell's twips, each rounded to pixels where it lies: up to a
    // pixel either way of twice the cell's pixels.
    EXPECT_NEAR(w.picObjectBig->width(), 2 * w.picObject[24]->width(), 2);
}

}  // namespace
