// The Shapes window: what a click, a question and the mode button play, the
// deal and its colours, where everything lies on two screens, and the seven
// shapes as drawn into wide and tall cells.
#include <QSet>

#include <functional>

#include <gtest/gtest.h>

#include "activities/picture/frmshape.h"
#include "activities/picture/shapes_draw.h"
#include "platform/controls.h"
#include "platform/screen.h"
#include "shell/options.h"
#include "support/activity_fixture.h"

namespace {

using activities::FrmShape;
using platform::TRect;
using testing_support::click;
using testing_support::pick;
using testing_support::str;

// The RND that picks colour table entry c (0..5).
double colour(int c) { return (c + 0.5) / 6; }

// Runs the window on scripted random values. Each draw takes the next one, so a test must list its
// values in the order in which the window asks for them.
class ShapesTest : public testing_support::ActivityTest<FrmShape> {
protected:
    // Every name sound, uh-oh and ta-da. The rectangle's is written in lower
    // case: the window asks for "reCTANG.wav".
    void writeWaves() {
        // Goes through the shape numbers and not the cells, so the files are there whatever order
        // is dealt.
        for (int k = 1; k <= FrmShape::kCells; ++k)
            folder.write(QString::fromLatin1(activities::shapeName(FrmShape::shapeOf(k)).sound).toLower(), "RIFF");
        writeQuizWaves();
    }

    // Opens with cell p showing shape p, all in the given colour, then the
    // given RND values.
    FrmShape& openInOrder(const std::vector<double>& more = {}, int colourIndex = 0) {
        // Values left by an earlier window would be taken first and shift every later draw.
        fakes.random.scripted.clear();
        // A deal takes 13 values: six for the order of the seven shapes, then one colour for each
        // cell.
        for (int i = 0; i < 6; ++i) fakes.random.scripted.push_back(0.999);  // the order stays 1..7
        // With colour index 5 the value is 5.5 / 6 = 0.917, the middle of the last of six equal
        // slots, so rounding cannot tip it into a neighbour.
        for (int p = 0; p < 7; ++p) fakes.random.scripted.push_back(colour(colourIndex));
        // These must come after the deal, because opening in quiz mode draws its first question
        // only once the board is dealt.
        script(more);
        return openWindow();
    }
};

// Call this before opening the window, as a window opened in quiz mode asks its first question at
// once. Mode 1 is the quiz and 0 is browsing.
void setOptions(int mode, int shuffle, int names = 1, int quizName = 1) {
    shell::OptionState& o = shell::options();
    o.shaMode = mode, o.shaShuffle = shuffle, o.shaShowNames = names, o.shaShowQuiz = quizName;
}

// A re-deal with RND 0 throughout gives the order 2 3 4 5 6 7 1, in blue.
std::vector<double> redealToTwoFirst() { return std::vector<double>(6 + 7, 0.0); }

// ----------------------------------------------------------------- Traces

struct TraceCase {
    const char* name;
    // Mode 1 makes the trace start with a question; in mode 0 opening plays nothing.
    int mode, shuffle;
    std::vector<double> rnd;  // after the opening deal
    // What the player does once the window is open.
    std::function<void(FrmShape&)> act;
    QStringList trace;  // from Open on
};

TEST_F(ShapesTest, ClicksQuestionsAndModeButtonPlayInOrder) {
    // With the order kept at 1 to 7 the triangle lies in cell 5, so pick(5, 7) as the first draw
    // asks for it.
    const QStringList askTriangle = {"pause 1", "play TRIANGLE.wav wait"};
    // The second draw, pick(2, 5), chooses the second of five praise sounds; ta-da follows
    // whichever was chosen.
    const QStringList praise = {"play praise2.wav wait", "play tada.wav wait"};
    const std::vector<TraceCase> cases = {
        {"browse: a cell says its name",
         0,
         0,
         {},
         [](FrmShape& w) { click(w.picHidden[3]); },
         {"play CIRCLE.wav wait"}},
        {"browse: the name label counts as its cell",
         0,
         0,
         {},
         [](FrmShape& w) { click(w.lblName[2]); },
         {"play reCTANG.wav wait"}},
        {"quiz: right answer, no shuffle",
         1,
         0,
         {pick(5, 7), pick(2, 5), pick(7, 7)},
         [](FrmShape& w) { click(w.picHidden[5]); },
         askTriangle + praise + QStringList{"pause 1", "play STAR.wav wait"}},
        {"quiz: the same position may be asked again",
         1,
         0,
         {pick(5, 7), pick(2, 5), pick(5, 7)},
         [](FrmShape& w) { click(w.lblName[5]); },
         askTriangle + praise + askTriangle},
        {"quiz: right answer re-deals before the next question", 1, 1,
         [] {
             // The draws of a right answer in order: the praise, the 13 values of the new deal,
             // then the next question. That question is position 1, which by then holds shape 2,
             // the rectangle.
             std::vector<double> v = {pick(5, 7), pick(2, 5)};
             for (double d : redealToTwoFirst()) v.push_back(d);
             v.push_back(pick(1, 7));
             return v;
         }(),
         [](FrmShape& w) { click(w.picHidden[5]); },
         askTriangle + praise + QStringList{"pause 1", "play reCTANG.wav wait"}},
        {"quiz: wrong answer plays uh-oh only",
         1,
         1,
         {pick(5, 7)},
         [](FrmShape& w) { click(w.picHidden[4]); },
         askTriangle + QStringList{"play uhoh.wav wait"}},
        {"quiz: repeat asks again without the pause",
         1,
         1,
         {pick(5, 7)},
         [](FrmShape& w) {
             // A wrong answer leaves the question standing, so the repeat after it names the
             // triangle again and needs no further draw.
             click(w.picHidden[1]);
             click(w.cmdRepeat);
         },
         askTriangle + QStringList{"play uhoh.wav wait", "pause 0", "play TRIANGLE.wav wait"}},
        {"mode button twice: a new question, then browse again",
         0,
         0,
         {pick(7, 7)},
         [](FrmShape& w) {
             click(w.cmdAsk);
             // The second press goes back to browsing without a sound, so the click that follows
             // names its own cell instead of being judged as an answer.
             click(w.cmdAsk);
             click(w.picHidden[4]);
         },
         {"pause 1", "play STAR.wav wait", "play OVAL.wav wait"}},
    };
    writeWaves();
    for (const TraceCase& c : cases) {
        SCOPED_TRACE(c.name);
        setOptions(c.mode, c.shuffle);
        // Cleared before the window opens, because the expected trace includes the question asked
        // on opening.
        fakes.trace.clear();
        FrmShape& w = openInOrder(c.rnd);
        c.act(w);
        // Joined into one line, so that a failure shows both sequences whole.
        EXPECT_EQ(fakes.trace.lines().join(" | ").toStdString(), c.trace.join(" | ").toStdString());
        // A value left over means that the window drew less often than the case says, for instance
        // by skipping a deal.
        EXPECT_TRUE(fakes.random.scripted.empty()) << "RND values left over";
    }
}

TEST_F(ShapesTest, BoardChangesAfterARightAnswerOnlyWithShuffle) {
    writeWaves();
    for (int shuffle : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "shuffle " << shuffle);
        setOptions(1, shuffle);
        // The question is position 3 and the praise is the first of five. The wrong click in
        // between has no value here, as it draws nothing.
        std::vector<double> rnd = {pick(3, 7), pick(1, 5)};
        // Thirteen zeros make one whole deal, placed between the praise and the next question.
        if (shuffle) rnd.insert(rnd.end(), 13, 0.0);
        rnd.push_back(pick(3, 7));
        // The board opens in colour 5 and a new deal of zeros gives colour 0, so the colours tell
        // the two boards apart as well as the order does.
        FrmShape& w = openInOrder(rnd, 5);
        click(w.picHidden[2]);  // wrong: nothing changes
        click(w.picHidden[3]);  // right
        for (int p = 1; p <= 7; ++p) {
            // The order after a deal of zeros: position 1 holds shape 2, position 6 holds shape 7,
            // and position 7 wraps round to shape 1.
            const int k = shuffle ? p % 7 + 1 : p;
            EXPECT_EQ(w.order[p], k) << p;
            EXPECT_EQ(str(w.lblName[p]->text()), activities::shapeName(FrmShape::shapeOf(k)).word) << p;
            EXPECT_EQ(w.cellColor[p], FrmShape::colorTable()[shuffle ? 0 : 5]) << p;
        }
        // Position 3 now shows another shape, and the question names it.
        EXPECT_EQ(str(w.lblDisplay->text()), activities::shapeName(FrmShape::shapeOf(shuffle ? 4 : 3)).word);
    }
}

TEST_F(ShapesTest, DealShowsEveryShapeOnceInItsDrawnColour) {
    setOptions(0, 0);
    fakes.random.scripted = {0.3, 0.9, 0.1, 0.7, 0.5, 0.2};  // some order
    // Colour 4 comes up twice on purpose: each cell draws for itself, and a repeated colour is
    // kept.
    for (int c : {4, 1, 4, 0, 2, 3, 5}) fakes.random.scripted.push_back(colour(c));
    openWindow();
    QSet<int> kinds;
    // The leading 0 only fills index 0, since positions count from 1.
    const int expectedColour[] = {0, 4, 1, 4, 0, 2, 3, 5};
    for (int p = 1; p <= 7; ++p) {
        kinds.insert(window->order[p]);
        const QColor fill = FrmShape::colorTable()[expectedColour[p]];
        EXPECT_EQ(window->cellColor[p], fill) << p;
        // Every shape covers its cell's centre.
        const QImage shown = window->picHidden[p]->snapshot();
        // The drawn picture is checked as well as the stored colour, so a cell that was dealt but
        // not painted anew would fail.
        EXPECT_EQ(shown.pixelColor(shown.width() / 2, shown.height() / 2), fill) << p;
        EXPECT_EQ(str(window->lblName[p]->text()), activities::shapeName(FrmShape::shapeOf(window->order[p])).word);
    }
    // A set drops duplicates, so seven entries from seven cells mean that no shape is missing or
    // shown twice.
    EXPECT_EQ(kinds.size(), 7);
}

// ---------------------------------------------------------------- Geometry

struct GeometryCase {
    // The scale is the factor for the fonts; names tells whether the cells give up height to the
    // labels below them.
    int widthPx, heightPx, scale, names;
    testing_support::Placements expected;  // object name -> twips
};

TEST_F(ShapesTest, LayoutOnTwoScreens) {
    // 1024 x 768: U = 384, V = 461. 1920 x 1080: U = 720, V = 648 (twips).
    const std::vector<GeometryCase> cases = {
        {1024,
         768,
         2,
         0,
         {{"picHidden1", {768, 230, 4608, 3688}},
          {"picHidden3", {9984, 230, 4608, 3688}},
          {"picHidden4", {768, 3918, 4608, 3688}},
          {"piccenter", {5376, 3918, 4608, 3688}},
          {"picHidden5", {9984, 3918, 4608, 3688}},
          {"picHidden6", {768, 7606, 4608, 3688}},
          {"shpCenter", {5376, 7606, 4608, 3688}},
          {"picHidden7", {9984, 7606, 4608, 3688}},
          {"lblName1", {768, 3918, 4608, 692}},
          {"fraOptions", {6144, 9811, 3072, 1383}},
          {"cmdAsk", {192, 92, 1152, 1152}},
          {"cmdExit", {1728, 115, 1152, 1152}},
          {"cmdRepeat", {7104, 8182, 1152, 1152}},
          {"lblDisplay", {576, 1498, 3456, 692}}}},
        {1024,
         768,
         2,
         1,
         {{"picHidden1", {768, 230, 4608, 2996}},
          {"lblName1", {768, 3226, 4608, 692}},
          {"picHidden4", {768, 3918, 4608, 2996}},
          {"piccenter", {5376, 3918, 4608, 3688}},
          {"picHidden7", {9984, 7606, 4608, 2996}},
          {"lblName7", {9984, 10602, 4608, 692}},
          {"fraOptions", {6144, 9811, 3072, 1383}}}},
        {1920,
         1080,
         3,
         0,
         {{"picHidden1", {1440, 324, 8640, 5184}},
          {"picHidden5", {18720, 5508, 8640, 5184}},
          {"piccenter", {10080, 5508, 8640, 5184}},
          {"shpCenter", {10080, 10692, 8640, 5184}},
          {"fraOptions", {11520, 13832, 5760, 1944}},
          {"cmdAsk", {360, 130, 2160, 1620}},
          {"cmdExit", {3240, 162, 2160, 1620}},
          {"cmdRepeat", {13320, 11502, 2160, 1620}},
          {"lblDisplay", {1080, 2106, 6480, 972}}}},
        {1920,
         1080,
         3,
         1,
         {{"picHidden1", {1440, 324, 8640, 4212}},
          {"lblName1", {1440, 4536, 8640, 972}},
          {"picHidden5", {18720, 5508, 8640, 4212}},
          {"lblName7", {18720, 14904, 8640, 972}}}},
    };
    for (const GeometryCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.widthPx << "x" << c.heightPx << " names " << c.names);
        // The screen must be set before the window opens, since the expected places depend on its
        // size.
        useScreen(c.widthPx, c.heightPx, c.scale);
        setOptions(1, 0, c.names, 1);
        // Quiz mode needs one value beyond the deal, for the question asked on opening.
        FrmShape& w = openInOrder({pick(1, 7)});
        EXPECT_EQ(str(w.windowTitle()), "Plinkett - Shapes");
        EXPECT_EQ(w.helpTopic(), 4);
        EXPECT_EQ(w.clientWidth(), c.widthPx * 15);
        // The quiz word lies inside the centre picture, so a change of parent would shift it on
        // the screen even with the same coordinates.
        EXPECT_EQ(w.lblDisplay->parentWidget(), w.piccenter);
        testing_support::expectPlaced(w, c.expected);
        // The cells draw in pixels.
        EXPECT_EQ(w.picHidden[1]->scaleWidth(), w.picHidden[1]->width());
        EXPECT_EQ(w.picHidden[1]->scaleHeight(), w.picHidden[1]->height());
        // Labels and the quiz word: 0.95 x the scale factor x Arial 14.25 pt.
        EXPECT_DOUBLE_EQ(w.lblName[7]->fontSpec().points, 0.95 * c.scale * 14.25);
        EXPECT_DOUBLE_EQ(w.lblDisplay->fontSpec().points, 0.95 * c.scale * 14.25);
    }
}

// ----------------------------------------------------------------- Drawing

enum class Px { Fill, Back, Ink };

struct DrawCase {
    const char* name;
    activities::Shape kind;
    int w, h;
    // The points lie a few pixels to either side of an edge, clear of the outline and of rounding.
    // The wide square starts at x = 66, so 62 must show the back colour and 70 the fill.
    std::vector<std::tuple<int, int, Px>> points;  // pixel -> what it shows
};

// Each shape is drawn in both cells, because a size taken from the wrong side looks right in one
// and spills over or shrinks in the other. The square's side, for instance, is 0.9 of the shorter
// side: 0.9 x 120 = 108 in both.
TEST_F(ShapesTest, ShapesKeepTheirGeometryInWideAndTallCells) {
    const QColor back(0x80FFFF), fill(0xC000C0);
    // Wide 240 x 120 and tall 120 x 240 pixels.
    const std::vector<DrawCase> cases = {
        // Side 108, centred: (66, 6)-(174, 114).
        {"wide square",
         activities::Shape::Square,
         240,
         120,
         {{120, 60, Px::Fill},
          {70, 60, Px::Fill},
          {170, 60, Px::Fill},
          {62, 60, Px::Back},
          {178, 60, Px::Back},
          {120, 3, Px::Back},
          {120, 117, Px::Back}}},
        // (6, 66)-(114, 174).
        {"tall square",
         activities::Shape::Square,
         120,
         240,
         {{60, 120, Px::Fill},
          {10, 120, Px::Fill},
          {60, 70, Px::Fill},
          {3, 120, Px::Back},
          {60, 62, Px::Back},
          {60, 178, Px::Back}}},
        // 0.4 W by 0.9 H, upright: (72, 6)-(168, 114).
        {"wide rectangle",
         activities::Shape::Rectangle,
         240,
         120,
         {{75, 60, Px::Fill},
          {165, 60, Px::Fill},
          {120, 10, Px::Fill},
          {68, 60, Px::Back},
          {172, 60, Px::Back},
          {120, 3, Px::Back}}},
        {"tall rectangle",
         activities::Shape::Rectangle,
         120,
         240,
         {{40, 120, Px::Fill}, {60, 20, Px::Fill}, {32, 120, Px::Back}, {88, 120, Px::Back}, {60, 8, Px::Back}}},
        // Radius 54 about (120, 60).
        {"wide circle",
         activities::Shape::Circle,
         240,
         120,
         {{120, 60, Px::Fill},
          {120, 10, Px::Fill},
          {70, 60, Px::Fill},
          {170, 60, Px::Fill},
          {62, 60, Px::Back},
          {178, 60, Px::Back},
          {120, 3, Px::Back},
          {80, 20, Px::Back}}},
        // Sized from the width, so it keeps clear of the sides.
        {"tall circle",
         activities::Shape::Circle,
         120,
         240,
         {{60, 120, Px::Fill},
          {10, 120, Px::Fill},
          {60, 70, Px::Fill},
          {3, 120, Px::Back},
          {116, 120, Px::Back},
          {60, 62, Px::Back},
          {60, 20, Px::Back}}},
        // 72 wide, 108 high.
        {"wide oval",
         activities::Shape::Oval,
         240,
         120,
         {{120, 60, Px::Fill},
          {120, 10, Px::Fill},
          {90, 60, Px::Fill},
          {150, 60, Px::Fill},
          {80, 60, Px::Back},
          {160, 60, Px::Back},
          {120, 3, Px::Back}}},
        // Still upright and whole: 108 wide, 162 high.
        {"tall oval",
         activities::Shape::Oval,
         120,
         240,
         {{60, 120, Px::Fill},
          {60, 44, Px::Fill},
          {8, 120, Px::Fill},
          {60, 34, Px::Back},
          {3, 120, Px::Back},
          {116, 120, Px::Back}}},
        // (12, 114), (120, 6), (228, 114).
        {"wide triangle",
         activities::Shape::Triangle,
         240,
         120,
         {{120, 100, Px::Fill},
          {120, 20, Px::Fill},
          {20, 110, Px::Fill},
          {220, 110, Px::Fill},
          {30, 30, Px::Back},
          {210, 30, Px::Back},
          {120, 118, Px::Back}}},
        {"tall triangle",
         activities::Shape::Triangle,
         120,
         240,
         {{60, 200, Px::Fill}, {10, 225, Px::Fill}, {60, 30, Px::Fill}, {60, 8, Px::Back}, {10, 100, Px::Back}}},
        // (12, 60), (120, 6), (228, 60), (120, 114).
        {"wide diamond",
         activities::Shape::Diamond,
         240,
         120,
         {{120, 60, Px::Fill},
          {20, 60, Px::Fill},
          {220, 60, Px::Fill},
          {120, 110, Px::Fill},
          {30, 20, Px::Back},
          {210, 100, Px::Back},
          {5, 60, Px::Back}}},
        {"tall diamond",
         activities::Shape::Diamond,
         120,
         240,
         {{60, 120, Px::Fill}, {10, 120, Px::Fill}, {60, 20, Px::Fill}, {20, 30, Px::Back}, {100, 210, Px::Back}}},
        // Centred, first point straight up: outer radius 57, inner 18.
        {"wide star",
         activities::Shape::Star,
         240,
         120,
         {{120, 60, Px::Fill},
          {120, 20, Px::Fill},
          {75, 44, Px::Fill},
          {165, 44, Px::Fill},
          {100, 20, Px::Back},
          {120, 95, Px::Back},
          {60, 60, Px::Back},
          {180, 60, Px::Back}}},
        // Sized from the width, at the top of the cell.
        {"tall star",
         activities::Shape::Star,
         120,
         240,
         {{60, 60, Px::Fill}, {60, 20, Px::Fill}, {40, 20, Px::Back}, {60, 180, Px::Back}, {60, 130, Px::Back}}},
    };
    for (const DrawCase& c : cases) {
        SCOPED_TRACE(c.name);
        platform::PictureBox box;
        box.resize(c.w, c.h);
        // One scale unit is one pixel, so the coordinates in the table can be read straight from
        // the snapshot.
        box.setScale(0, 0, c.w, c.h);
        box.setBackColor(back);
        // Black differs from both the back and the fill colour, so the outline can be told from
        // either.
        box.setForeColor(Qt::black);
        activities::drawShapeCell(box, c.kind, fill);
        const QImage img = box.snapshot();
        for (const auto& [x, y, want] : c.points) {
            const QColor got = img.pixelColor(x, y);
            const QColor expected = want == Px::Fill ? fill : want == Px::Back ? back : QColor(Qt::black);
            // Compared by name, so that a failure prints readable colours.
            EXPECT_EQ(str(got.name()), str(expected.name())) << "at " << x << ", " << y;
        }
        // Outlined in the fore colour: along the centre row of the shape's
        // filled part, the first pixel that is not the back colour is black.
        const int row = c.kind == activities::Shape::Star ? std::min(c.w, c.h) / 2 + 10 : c.h / 2;
        // The row is 60 in the wide cells and 120 in the tall ones, but 70 for both stars. The
        // tall star lies in the top part of its cell, and row 120 would pass beneath it.
        for (int x = 0; x < c.w; ++x)
            if (img.pixelColor(x, row) != back) {
                EXPECT_EQ(str(img.pixelColor(x, row).name()), "#000000") << "row " << row << " at " << x;
                // Only the first pixel met from the left is the outline; the fill follows right
                // after it.
                break;
            }
    }
}

TEST_F(ShapesTest, DrawingClearsTheCellFirst) {
    platform::PictureBox box;
    box.resize(200, 100);
    box.setScale(0, 0, 200, 100);
    box.setBackColor(QColor(0x80FFFF));
    // In this cell the rectangle is 0.4 x 200 = 80 wide and 0.9 x 100 = 90 high, from (60, 5) to
    // (140, 95).
    activities::drawShapeCell(box, activities::Shape::Rectangle, Qt::red);
    // The radius is 45 about (100, 50). The point (64, 10) is about 54 away from there, so any red
    // at that spot would be left from the rectangle.
    activities::drawShapeCell(box, activities::Shape::Circle, Qt::blue);
    // The rectangle reached (64, 10); the circle does not.
    EXPECT_EQ(box.snapshot().pixelColor(64, 10), QColor(0x80FFFF));
    // No such shape: cleared, nothing drawn.
    activities::drawShapeCell(box, static_cast<activities::Shape>(activities::kShapeCount), Qt::blue);
    // The blue circle covered this point before, so the back colour shows that an unknown kind
    // still clears the cell.
    EXPECT_EQ(box.snapshot().pixelColor(100, 50), QColor(0x80FFFF));
}

}  // namespace
