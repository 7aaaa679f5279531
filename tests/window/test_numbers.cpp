// The Numbers window: what a click, a question and the mode button play,
// what the options show, where everything lies on two screens, and the
// counting shapes drawn into the cells, the big cell and the quiz box.
#include <QApplication>
#include <QTest>

#include <functional>

#include <gtest/gtest.h>

#include "activities/picture/draw_fixed.h"
#include "activities/picture/frmnum.h"
#include "platform/screen.h"
#include "shell/options.h"
#include "support/activity_fixture.h"

namespace {

using activities::FrmNum;
using platform::TRect;
using platform::twipsGeometry;
using testing_support::click;
using testing_support::pick;
using testing_support::str;

// The RNDs that give a box colour index r (0..5) and shape kind s (0..6).
double colour(int r) { return (r + 0.5) / 6; }
// The middle of the s-th of seven equal parts, so that scaling by 7 and cutting off the fraction
// gives s back without depending on rounding at a boundary: kind(6) is 6.5 / 7, and 7 times that
// is 6.5, which cuts to 6.
double kind(int s) { return (s + 0.5) / 7; }
// The cast to int picks the overload above; without it this function would call itself without
// end.
double kind(activities::Shape s) { return kind(int(s)); }

using enum activities::Shape;

// Layout's RNDs when cell i (1..n) gets colour index 0 and kind (i - 1) mod 7:
// 1 square, 2 rectangle, 3 circle, 4 oval, 5 triangle, 6 diamond, 7 star...
std::vector<double> cellsInKindOrder(int n) {
    // Two draws for every cell, so the result is 2n long and whatever is appended after it starts
    // with the first draw following the layout.
    std::vector<double> v;
    for (int i = 1; i <= n; ++i) {
        // Colour goes before kind because the window takes the values in that order. Swapped or
        // missing values would shift every later draw, not just this cell's.
        v.push_back(colour(0));
        v.push_back(kind((i - 1) % 7));
    }
    return v;
}

// Filled by position in the cases below, so the order of the fields matters: {0, 5, 1, 1, 1, 0}
// turns off sayObjects alone, and {1} sets quiz mode and keeps the other defaults. Insert a new
// field at the end.
struct Options {
    int mode = 0, largest = 5, objects = 1, numberInQuiz = 1, objectsInQuiz = 1, sayObjects = 1;
};

// Cases state the options and the random draws, and open() turns both into a running window. The
// fixture keeps the window, so tests hold references to it.
class NumbersTest : public testing_support::ActivityTest<FrmNum> {
protected:
    // The 36 wave files, one in lower case (found without regard to case).
    void writeWaves() {
        for (int k = 1; k <= 20; ++k) folder.write(QStringLiteral("N%1.wav").arg(k), "RIFF");
        for (const char* f : {"SQUARE.wav", "SQUAREs.wav", "rectang.wav", "reCTANGs.wav", "CIRCLE.wav", "CIRCLEs.wav",
                              "OVAL.wav", "OVALs.wav", "TRIANGLE.wav", "TRIANGs.wav", "DIAMOND.wav", "DIAMONDs.wav",
                              "STAR.wav", "STARs.wav", "uhoh.wav", "tada.wav"})
            folder.write(QString::fromLatin1(f), "RIFF");
    }

    // Copies the options into the program's shared option state, queues the draws and then opens
    // the window. Both must be in place first: opening already lays out the cells and, in quiz
    // mode, asks the first question.
    FrmNum& open(const Options& o, const std::vector<double>& rnd = {}) {
        shell::OptionState& s = shell::options();
        s.numMode = o.mode;
        s.numLargest = o.largest;
        s.numShowObjects = o.objects;
        s.numShowNumQuiz = o.numberInQuiz;
        s.numShowObjQuiz = o.objectsInQuiz;
        s.numSayObjects = o.sayObjects;
        script(rnd);
        openWindow();
        // Keys go to the active window.
        QApplication::setActiveWindow(window.get());
        return *window;
    }
};

// The left operand is taken by value and extended, so a shared list such as `five` stays unchanged
// while many cases build on it.
std::vector<double> operator+(std::vector<double> a, const std::vector<double>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// ----------------------------------------------------------------- Traces

struct TraceCase {
    // One scenario: open with these options and draws, run act, compare what was played. The trace
    // includes what the opening itself plays, so quiz cases begin with the first question.
    const char* name;
    Options options;
    std::vector<double> rnd;  // from Open on
    std::function<void(FrmNum&)> act;
    QStringList trace;
};

// Runs each scenario in a newly opened window and compares the whole sequence of sounds, pauses
// and help calls. It also requires that every scripted draw is used up, which pins the number of
// draws as well as their effect.
TEST_F(NumbersTest, ClicksQuestionsAndModeButtonPlayInOrder) {
    // Five cells: 1 square, 2 rectangle, 3 circle, 4 oval, 5 triangle.
    const std::vector<double> five = cellsInKindOrder(5);
    // Kind 6 is the star, which none of the five cells holds. If a click or a question named the
    // box's own draw instead of the cell's shape, the trace would show STARs.wav.
    const std::vector<double> box = {colour(1), kind(6)};  // the big cell's or quiz box's own draw
    // What a new question for 3 plays. Quiz cases put it in front of their own lines, because
    // opening in quiz mode asks at once.
    const QStringList askThree = {"pause 1", "play N3.wav wait", "pause 0.5", "play N3.wav wait",
                                  "play CIRCLEs.wav wait"};
    // The order of the draws can be read from the right answer case: ten for five cells, pick(3,
    // 5) for the target 3, a pair for the quiz box, a pair for the big cell, pick(2, 5) for
    // praise2.wav, pick(1, 5) for the next target 1 and a last pair for its quiz box. With Show
    // Objects off the layout takes no draws, so the list there begins with the target.
    const std::vector<TraceCase> cases = {
        {"browse: number, then number and plural shape name",
         {},
         five + box,
         [](FrmNum& w) { click(w.picHidden[3]); },
         {"play N3.wav wait", "pause 0.5", "play N3.wav wait", "play CIRCLEs.wav wait"}},
        {"browse: one takes the singular",
         {},
         five + box,
         [](FrmNum& w) { click(w.picLetter[1]); },
         {"play N1.wav wait", "pause 0.5", "play N1.wav wait", "play SQUARE.wav wait"}},
        {"browse: the shapes part chooses its cell",
         {},
         five + box,
         [](FrmNum& w) { click(w.picObject[5]); },
         {"play N5.wav wait", "pause 0.5", "play N5.wav wait", "play TRIANGs.wav wait"}},
        {"browse: without Say Objects Name only the number",
         {0, 5, 1, 1, 1, 0},
         five + box,
         [](FrmNum& w) { click(w.picHidden[4]); },
         {"play N4.wav wait", "pause 0.5"}},
        {"browse: without Show Objects only the number",
         {0, 5, 0, 1, 1, 1},
         {},
         [](FrmNum& w) { click(w.picHidden[2]); },
         {"play N2.wav wait", "pause 0.5"}},
        {"quiz: right answer, then the next question",
         {1},
         five + std::vector<double>{pick(3, 5)} + box + box + std::vector<double>{pick(2, 5), pick(1, 5)} + box,
         [](FrmNum& w) { click(w.picLetter[3]); },
         askThree + QStringList{"play praise2.wav wait", "play tada.wav wait", "pause 1", "pause 1", "play N1.wav wait",
                                "pause 0.5", "play N1.wav wait", "play SQUARE.wav wait"}},
        {"quiz: wrong answer plays uh-oh only, repeat asks again at once",
         {1},
         five + std::vector<double>{pick(3, 5)} + box + box,
         [](FrmNum& w) {
             // The target is 3, so cell 4 is wrong: no praise and no new question follow. The
             // repeated question then keeps the target and begins with pause 0 where a new one
             // begins with pause 1.
             click(w.picHidden[4]);
             click(w.cmdRepeat);
         },
         askThree + QStringList{"play uhoh.wav wait", "pause 0", "play N3.wav wait", "pause 0.5", "play N3.wav wait",
                                "play CIRCLEs.wav wait"}},
        {"quiz: without shapes in the cells the question draws a new kind",
         {1, 5, 0, 1, 1, 1},
         {pick(2, 5), colour(3), kind(0), kind(Star)},
         [](FrmNum&) {},
         {"pause 1", "play N2.wav wait", "pause 0.5", "play N2.wav wait", "play STARs.wav wait"}},
        {"quiz: the shape name needs Show Objects in Quiz",
         {1, 5, 1, 1, 0, 1},
         five + std::vector<double>{pick(2, 5)},
         [](FrmNum&) {},
         {"pause 1", "play N2.wav wait"}},
        {"quiz: Largest Number 1 always asks for one, in the singular",
         {1, 1},
         cellsInKindOrder(1) + std::vector<double>{0.7} + box + box + std::vector<double>{pick(1, 5), 0.2} + box,
         [](FrmNum& w) { click(w.picHidden[1]); },
         {"pause 1", "play N1.wav wait", "pause 0.5", "play N1.wav wait", "play SQUARE.wav wait",
          "play praise1.wav wait", "play tada.wav wait", "pause 1", "pause 1", "play N1.wav wait", "pause 0.5",
          "play N1.wav wait", "play SQUARE.wav wait"}},
        {"the quiz box answers no click, in either mode",
         {1},
         five + std::vector<double>{pick(3, 5)} + box,
         [](FrmNum& w) {
             // Clicked once in quiz mode and once after cmdAsk has gone back to browsing. Neither
             // click may add to the trace, which has to end with the opening question.
             click(w.picObject[0]);
             click(w.cmdAsk);
             click(w.picObject[0]);
         },
         askThree},
        {"F1 opens help at the Numbers topic",
         {},
         five,
         [](FrmNum& w) { QTest::keyClick(&w, Qt::Key_F1); },
         {"help 2"}},
        {"mode button twice: a new question, then browse again",
         {0, 5, 1, 0, 0, 1},
         five + std::vector<double>{pick(4, 5)} + box,
         [](FrmNum& w) {
             // The first press asks for 4, the second goes back to browsing without a sound. With
             // Show Objects in Quiz off the question takes one draw, the target, so the remaining
             // pair is left for the big cell of the click on 2.
             click(w.cmdAsk);
             click(w.cmdAsk);
             click(w.picHidden[2]);
         },
         {"pause 1", "play N4.wav wait", "play N2.wav wait", "pause 0.5", "play N2.wav wait",
          "play reCTANGs.wav wait"}},
    };
    writeWaves();
    for (const TraceCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared before open(), not after it, since the question asked while opening belongs to
        // the expected trace.
        fakes.trace.clear();
        // Draws left over from a failed case must not reach the next one, where they would shift
        // the whole script.
        fakes.random.scripted.clear();
        FrmNum& w = open(c.options, c.rnd);
        c.act(w);
        // Joined into one string, so a failure prints both sequences in full and a wrong order
        // shows as clearly as a missing sound.
        EXPECT_EQ(fakes.trace.lines().join(" | ").toStdString(), c.trace.join(" | ").toStdString());
        EXPECT_TRUE(fakes.random.scripted.empty()) << fakes.random.scripted.size() << " RND values left over";
        // The big cell is shown just for the length of an answer; by the end of act it has to be
        // hidden again, also when no click was made.
        EXPECT_FALSE(w.picBig->isVisible());
    }
}

// ------------------------------------------------------------ What is shown

TEST_F(NumbersTest, OptionsDecideWhatTheCellsAndQuizShow) {
    struct Case {
        Options options;
    };
    // With 7 as the largest number, cells 8 to 20 have to be hidden; the last case uses the full
    // board with every display option off.
    const Case cases[] = {{{0, 7, 1, 1, 1, 1}}, {{0, 7, 0, 1, 1, 1}}, {{1, 7, 1, 1, 1, 1}},
                          {{1, 7, 0, 0, 1, 1}}, {{1, 7, 1, 1, 0, 1}}, {{1, 20, 0, 0, 0, 0}}};
    for (const Case& c : cases) {
        const Options& o = c.options;
        SCOPED_TRACE(testing::Message() << "mode " << o.mode << " largest " << o.largest << " objects " << o.objects
                                        << " number in quiz " << o.numberInQuiz << " objects in quiz "
                                        << o.objectsInQuiz);
        // No draws are scripted here, so the checks below must hold for whichever colours, shapes
        // and target come up.
        FrmNum& w = open(o);
        // All twenty cells exist whatever the largest number is; those above it are just not
        // visible.
        for (int i = 1; i <= 20; ++i) EXPECT_EQ(w.picHidden[i]->isVisible(), i <= o.largest) << i;
        EXPECT_EQ(w.picObject[3]->isVisible(), o.objects == 1);
        // QColor reads the number as red, green, blue, so 0x00FFFF is cyan and 0x8080FF a light
        // blue.
        EXPECT_EQ(w.picHidden[3]->backColor(), o.objects ? QColor(0x00FFFF) : QColor(0x8080FF));
        // The position is relative to the cell. The number box is half a cell wide, so without
        // shapes it is centred at (3072 - 1536) / 2 = 768 twips.
        EXPECT_EQ(twipsGeometry(w.picLetter[3]).left, o.objects ? 0 : 768) << "centred without shapes";
        EXPECT_EQ(w.picLetter[3]->foreColor(), QColor(0xFF0000)) << "odd numbers red";
        EXPECT_EQ(w.picLetter[4]->foreColor(), QColor(0x0000FF)) << "even numbers blue";
        const bool quiz = o.mode == 1;
        EXPECT_EQ(w.cmdRepeat->isVisible(), quiz);
        EXPECT_EQ(w.picdisplay->isVisible(), quiz && o.numberInQuiz == 1);
        EXPECT_EQ(w.picObject[0]->isVisible(), quiz && o.objectsInQuiz == 1);
        if (quiz) {
            // The target is random here, so only its range can be checked.
            EXPECT_GE(w.target, 1);
            EXPECT_LE(w.target, o.largest);
            // Leaving the quiz must hide all three quiz controls, whatever the two quiz options
            // say.
            click(w.cmdAsk);
            EXPECT_FALSE(w.cmdRepeat->isVisible());
            EXPECT_FALSE(w.picdisplay->isVisible());
            EXPECT_FALSE(w.picObject[0]->isVisible());
        }
        w.showBig(3);
        // In picObject, index 0 is the quiz box, 1 to 20 are the cells and 21 is the shapes part
        // of the big cell. The last follows Show Objects, not Show Objects in Quiz.
        EXPECT_EQ(w.picObject[21]->isVisible(), o.objects == 1);
        EXPECT_EQ(w.picBig->backColor(), o.objects ? QColor(0x00FFFF) : QColor(0x8080FF));
        EXPECT_EQ(w.picLetterBig->foreColor(), QColor(0xFF0000));
    }
}

// ---------------------------------------------------------------- Geometry

struct GeometryCase {
    // Size and scale go to useScreen(). The scale also sets the font: 0.95 * 36 * 2 = 68.4 points
    // on the smaller screen and 102.6 on the larger.
    int widthPx, heightPx, scale;
    testing_support::Placements expected;                  // object name -> twips
    std::vector<std::pair<int, std::pair<int, int>>> big;  // number -> big cell's left, top
};

// The big cell covers two by two cells and starts at its number's own cell, except where it would
// leave the board: it starts no further right than the fourth column and no lower than the third
// row. Number 20 is in column 5, row 4, so on the smaller screen it gets 3 * 3072 = 9216 and 2 *
// 2190 = 4380.
TEST_F(NumbersTest, LayoutAndBigCellOnTwoScreens) {
    // 1024 x 768: U = 384, V = 461, cells 3072 x 2190. 1920 x 1080: U = 720,
    // V = 648, cells 5760 x 3078 (twips).
    const std::vector<GeometryCase> cases = {
        {1024,
         768,
         2,
         {{"picHidden1", {0, 0, 3072, 2190}},
          {"picHidden5", {12288, 0, 3072, 2190}},
          {"picHidden6", {0, 2190, 3072, 2190}},
          {"picHidden13", {6144, 4380, 3072, 2190}},
          {"picHidden20", {12288, 6570, 3072, 2190}},
          {"picLetter1", {0, 0, 1536, 2190}},
          {"picObject1", {1536, 0, 1536, 2190}},
          {"fraOptions", {11981, 9448, 3072, 1383}},
          {"cmdAsk", {192, 92, 1152, 1152}},
          {"cmdExit", {1728, 115, 1152, 1152}},
          {"picdisplay", {6144, 8990, 1536, 2190}},
          {"picObject0", {7680, 8990, 1536, 2190}},
          {"cmdRepeat", {9446, 9564, 1152, 1152}},
          {"picLetterBig", {0, 0, 3072, 4380}},
          {"picObject21", {3072, 0, 3072, 4380}}},
         {{1, {0, 0}},
          {5, {9216, 0}},
          {7, {3072, 2190}},
          {12, {3072, 4380}},
          {15, {9216, 4380}},
          {16, {0, 4380}},
          {18, {6144, 4380}},
          {20, {9216, 4380}}}},
        {1920,
         1080,
         3,
         {{"picHidden1", {0, 0, 5760, 3078}},
          {"picHidden20", {23040, 9234, 5760, 3078}},
          {"picObject1", {2880, 0, 2880, 3078}},
          {"fraOptions", {22464, 13284, 5760, 1944}},
          {"cmdAsk", {360, 130, 2160, 1620}},
          {"cmdExit", {3240, 162, 2160, 1620}},
          {"picdisplay", {11520, 12636, 2880, 3078}},
          {"picObject0", {14400, 12636, 2880, 3078}},
          {"cmdRepeat", {17712, 13446, 2160, 1620}}},
         {{10, {17280, 3078}}, {17, {5760, 6156}}, {20, {17280, 6156}}}},
    };
    for (const GeometryCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.widthPx << "x" << c.heightPx);
        useScreen(c.widthPx, c.heightPx, c.scale);
        FrmNum& w = open({1, 20});
        // There are 15 twips to a pixel: 1024 * 15 = 15360, which is exactly five cells of 3072.
        EXPECT_EQ(w.clientWidth(), c.widthPx * 15);
        testing_support::expectPlaced(w, c.expected);
        for (const auto& [i, at] : c.big) {
            w.showBig(i);
            const TRect big = twipsGeometry(w.picBig);
            EXPECT_EQ(big.left, at.first) << "left, number " << i;
            EXPECT_EQ(big.top, at.second) << "top, number " << i;
            // Numbers 5 and 20 touch this limit: 9216 + 6144 = 15360. Starting at their own
            // column, 12288, the big cell would end at 18432.
            EXPECT_LE(big.right(), w.clientWidth());
            EXPECT_LE(big.bottom(), 4 * w.CH) << "the big cell stays over the board";
        }
        EXPECT_DOUBLE_EQ(w.picLetter[1]->fontSpec().points, 0.95 * 36 * c.scale);
        EXPECT_DOUBLE_EQ(w.picLetterBig->fontSpec().points, 2 * 0.95 * 36 * c.scale);
        EXPECT_EQ(w.picdisplay->fontSpec().points, w.picLetter[1]->fontSpec().points);
        EXPECT_TRUE(w.picdisplay->fontSpec().bold);
    }
}

// Row 3 runs from 6156 to 9234 twips, which is 410.4 to 615.6 pixels. Rounding its edges gives 410
// to 616, a height of 206, while the height of 205.2 rounded alone gives 205, one pixel short.
TEST_F(NumbersTest, NeighbouringEdgesMeetOnTheSamePixelOnAWideScreen) {
    // At 1920 x 1080 a cell is 205.2 pixels high: a number box rounded on its
    // own used to end a pixel above its cell under row 3, showing a line of
    // the cell's colour. Every cell's last pixel row is its box's black frame.
    useScreen(1920, 1080, 3);
    FrmNum& w = open({0, 20});
    const QImage shown = w.grab().toImage();
    // The first number of each row is enough, since all cells of a row share their top and bottom
    // edges.
    for (int i = 1; i <= 20; i += 5) {
        SCOPED_TRACE(testing::Message() << "row of number " << i);
        const QRect cell = w.picHidden[i]->geometry();
        for (QWidget* box : {static_cast<QWidget*>(w.picLetter[i]), static_cast<QWidget*>(w.picObject[i])}) {
            // The boxes are placed relative to their cell, so they are mapped to window
            // coordinates before being compared with it and with the grabbed image.
            const QRect r(box->mapTo(&w, QPoint(0, 0)), box->size());
            // QRect::bottom() is the last pixel row inside the rectangle, so equal values mean
            // that both end on the same row and that this row can be read from the image.
            EXPECT_EQ(r.bottom(), cell.bottom());
            EXPECT_EQ(shown.pixelColor(r.center().x(), cell.bottom()), QColor(Qt::black));
        }
    }
}

// The height depends on where the big cell stands: from the top it spans 0 to 410.4 pixels,
// rounded 410, but from row 2 it spans 205.2 to 615.6, rounded 205 to 616, which is 411. Sizes
// worked out in one place are therefore not valid in another, and every number is tried.
TEST_F(NumbersTest, TheBigCellsBoxesReachItsEdgesWhereverItStands) {
    // At 1920 x 1080 the big cell is 410.4 pixels high: its boxes, placed
    // while it stood at the top, used to end a pixel short of it where it
    // stands lower, showing a line of its colour under the black frame.
    useScreen(1920, 1080, 3);
    FrmNum& w = open({0, 20});
    for (int i = 1; i <= 20; ++i) {
        SCOPED_TRACE(testing::Message() << "number " << i);
        w.target = i;
        w.showBig(i);
        // Grabbed anew for each number, because the big cell has moved.
        const QImage shown = w.grab().toImage();
        const QRect big = w.picBig->geometry();
        for (QWidget* box : {static_cast<QWidget*>(w.picLetterBig), static_cast<QWidget*>(w.picObject[21])}) {
            const QRect r(box->mapTo(&w, QPoint(0, 0)), box->size());
            EXPECT_EQ(r.bottom(), big.bottom());
            EXPECT_EQ(shown.pixelColor(r.center().x(), big.bottom()), QColor(Qt::black));
        }
        // The last pixel column of the shapes part, at width - 1, must be the last column of the
        // big cell too.
        EXPECT_EQ(w.picObject[21]->mapTo(&w, QPoint(w.picObject[21]->width() - 1, 0)).x(), big.right());
    }
}

// ----------------------------------------------------------------- Drawing

// The centre of shape slot j (1..20) of a box W x H pixels.
QPoint slotCentre(int W, int H, int j) {
    // Here a and c are the width and height of a slot and b is the step between columns. For 200 x
    // 200 they are 30, 40 and 35, with slot 1 at (14, 5). Slot 7 is in the second row and column,
    // so it starts at (49, 55) and its centre is (64, 75).
    const int a = int(0.15 * W), b = int(0.175 * W), c = int(0.2 * H);
    int y = platform::whole(0.025 * H);
    // Each row starts from the already rounded row above, so the rounding adds up. A single
    // multiplication by the row number could land a pixel away.
    for (int row = 0; row < (j - 1) / 5; ++row) y = platform::whole(y + 0.25 * H);
    const int x = platform::whole(0.07 * W) + ((j - 1) % 5) * b;
    return {x + a / 2, y + c / 2};
}

// Looks at the middle of each edge and at two opposite corners, then one pixel in from the left
// and right, where black would mean a frame thicker than one pixel.
bool framedOnAllEdges(const QImage& img) {
    const int W = img.width(), H = img.height();
    for (const QPoint p : {QPoint(0, H / 2), QPoint(W - 1, H / 2), QPoint(W / 2, 0), QPoint(W / 2, H - 1), QPoint(0, 0),
                           QPoint(W - 1, H - 1)})
        if (img.pixelColor(p) != QColor(Qt::black)) return false;
    return img.pixelColor(1, H / 2) != QColor(Qt::black) && img.pixelColor(W - 2, H / 2) != QColor(Qt::black);
}

TEST_F(NumbersTest, EachShapeKindHasItsGeometry) {
    // A 200 x 200 pixel box: slot 1 at (14, 5), a = 30 wide, c = 40 high.
    struct Probe {
        // Filled points must have the fill colour, clear points the white background and ink
        // points the black outline.
        activities::Shape kind;
        std::vector<QPoint> filled, clear, ink;
    };
    // The points are chosen to tell similar kinds apart. From the slot centre (29, 25) the circle
    // reaches 15 pixels each way, so (17, 25) is inside and (29, 8) outside; the oval reaches 20
    // up but just 10 sideways, so the same two points swap roles.
    const std::vector<Probe> probes = {
        {Square, {{29, 25}, {16, 12}}, {{29, 7}, {29, 43}, {46, 25}}, {{29, 10}}},
        {Rectangle, {{29, 7}, {29, 43}}, {{15, 25}, {43, 25}}, {}},
        {Circle, {{29, 25}, {17, 25}}, {{29, 8}, {16, 12}}, {}},
        {Oval, {{29, 25}, {29, 8}}, {{17, 25}, {41, 25}}, {}},
        {Triangle, {{29, 35}, {29, 10}}, {{17, 10}, {41, 10}}, {}},
        {Diamond, {{29, 25}, {29, 33}}, {{16, 7}, {42, 43}}, {}},
        {Star, {{29, 25}, {29, 13}}, {{29, 33}, {16, 7}, {42, 7}}, {}},
    };
    const QColor fill(0x00FF00);
    for (const Probe& p : probes) {
        SCOPED_TRACE(testing::Message() << "kind " << int(p.kind));
        platform::PictureBox box;
        platform::setTwipsGeometry(&box, 0, 0, 200 * 15, 200 * 15);
        // One drawing unit becomes one pixel here, which lets the probe points be given directly
        // as pixels.
        box.setScale(0, 0, 200, 200);
        activities::drawObjectRows(box, 1, p.kind, fill);
        const QImage img = box.snapshot();
        EXPECT_TRUE(framedOnAllEdges(img));
        for (const QPoint& q : p.filled) EXPECT_EQ(img.pixelColor(q), fill) << q.x() << "," << q.y();
        for (const QPoint& q : p.clear) EXPECT_EQ(img.pixelColor(q), QColor(Qt::white)) << q.x() << "," << q.y();
        for (const QPoint& q : p.ink) EXPECT_EQ(img.pixelColor(q), QColor(Qt::black)) << q.x() << "," << q.y();
    }
}

TEST_F(NumbersTest, CellsCountTheirNumberInRowsOfFiveAndTheBigCellRepeatsThem) {
    // Cells 1..20 all of colour index 2 (#FF00FF) and kind square, except
    // cell 7 which is circles in colour index 4 (#0000FF).
    std::vector<double> rnd;
    for (int i = 1; i <= 20; ++i) {
        // Cell 7 differs from its neighbours in both colour and kind, so shapes taken from another
        // cell would be noticed.
        rnd.push_back(colour(i == 7 ? 4 : 2));
        rnd.push_back(kind(i == 7 ? Circle : Square));
    }
    FrmNum& w = open({0, 20}, rnd);
    EXPECT_EQ(w.objectKind[7], Circle);
    // The window keeps a colour number, not the drawn index: index 4 becomes 9, seen as #0000FF,
    // and index 2 becomes 13, seen as #FF00FF.
    EXPECT_EQ(w.objectColour[7], 9);
    EXPECT_EQ(w.objectColour[1], 13);

    // Tests all 20 slots, so a shape too many fails just like a missing one. The slots are worked
    // out from the image's own size, so the same check serves small cells and the big one.
    const auto check = [](const QImage& img, int n, const QColor& fill) {
        EXPECT_TRUE(framedOnAllEdges(img));
        for (int j = 1; j <= 20; ++j)
            EXPECT_EQ(img.pixelColor(slotCentre(img.width(), img.height(), j)), j <= n ? fill : QColor(Qt::white))
                << "slot " << j << " of " << n;
    };
    {
        SCOPED_TRACE("cell 7: five, then two");
        check(w.picObject[7]->snapshot(), 7, QColor(0x0000FF));
    }
    {
        SCOPED_TRACE("cell 20: four full rows");
        check(w.picObject[20]->snapshot(), 20, QColor(0xFF00FF));
    }
    {
        SCOPED_TRACE("big cell of 7: the cell's own shapes at twice the size");
        fakes.random.scripted = {colour(0), kind(Star)};  // its own draw, overridden by the cell's
        w.target = 7;
        w.showBig(7);
        const QImage big = w.picObject[21]->snapshot();
        // Twice the cell's twips, each rounded to pixels where it lies: up to
        // a pixel either way of twice the cell's pixels.
        EXPECT_NEAR(big.width(), 2 * w.picObject[7]->width(), 2);
        check(big, 7, QColor(0x0000FF));
        // Showing the big cell must not write its own draw, a star, back over what cell 7
        // remembers.
        EXPECT_EQ(w.objectKind[7], Circle);
    }
    {
        SCOPED_TRACE("number part: framed, number in red on light yellow");
        const QImage img = w.picLetter[7]->snapshot();
        EXPECT_TRUE(framedOnAllEdges(img));
        EXPECT_EQ(img.pixelColor(4, 4), QColor(0xFFFF80));
        // Where the strokes of the digit fall depends on the font, so any one pure red pixel will
        // do.
        bool red = false;
        for (int y = 0; y < img.height() && !red; ++y)
            for (int x = 0; x < img.width() && !red; ++x) red = img.pixelColor(x, y) == QColor(0xFF0000);
        EXPECT_TRUE(red);
    }
}

// The pair after the target, colour 5 and a star, is the quiz box's own draw. The box must show
// the ovals of cell 4 in that cell's colour instead.
TEST_F(NumbersTest, QuizBoxDrawsTheTargetsShapes) {
    // Cell 4 holds ovals; the question asks for 4.
    std::vector<double> rnd = cellsInKindOrder(5) + std::vector<double>{pick(4, 5), colour(5), kind(Star)};
    FrmNum& w = open({1, 5}, rnd);
    // Stops the test here if the target is wrong, since everything below counts on 4.
    ASSERT_EQ(w.target, 4);
    const QImage img = w.picObject[0]->snapshot();
    const QColor cell = activities::objectColor(w.objectColour[4]);
    for (int j = 1; j <= 5; ++j)
        EXPECT_EQ(img.pixelColor(slotCentre(img.width(), img.height(), j)), j <= 4 ? cell : QColor(Qt::white)) << j;
    // Ovals: upright, twice as high as wide, so they reach well above where
    // a circle of the slot's width would end.
    const QPoint c = slotCentre(img.width(), img.height(), 1);
    const int rowHeight = int(0.2 * img.height()), slotWidth = int(0.15 * img.width());
    // Makes sure the point read next can tell an oval from a circle. For a box of about 102 x 146
    // pixels the row is 29 high and the slot 15 wide, so 11.6 must exceed 8.5.
    ASSERT_GT(0.4 * rowHeight, 0.5 * slotWidth + 1);
    EXPECT_EQ(img.pixelColor(c.x(), c.y() - int(0.4 * rowHeight)), cell);
    // The star drawn for the quiz box must not replace the kind stored for the cell.
    EXPECT_EQ(w.objectKind[4], Oval);
}

}  // namespace
