// The Colors window: what a click, a question and the mode button play, the
// sky box standing in for its cell, what is shown, and where everything lies
// on two screens.
#include <QSet>

#include <functional>

#include <gtest/gtest.h>

#include "activities/picture/frmcolor.h"
#include "platform/screen.h"
#include "shell/options.h"
#include "support/activity_fixture.h"

namespace {

using activities::FrmColor;
using platform::TRect;
using platform::twipsGeometry;
using testing_support::click;
using testing_support::pick;
using testing_support::str;

// Say colour: name, half a second, name, example word.
QStringList say(const char* colour, const char* example) {
    // say("red", "apple") gives red, a pause of 0.5, red again and apple, four trace lines. The
    // expected traces are put together from this, so a change in the spoken order is made here
    // once.
    const QString name = QStringLiteral("play %1.wav wait").arg(QLatin1String(colour));
    return {name, "pause 0.5", name, QStringLiteral("play %1.wav wait").arg(QLatin1String(example))};
}

class ColorsTest : public testing_support::ActivityTest<FrmColor> {
protected:
    void writeWaves() {
        // Colours are numbered from 1 to kCells; entry 0 of the table is not used.
        for (int k = 1; k <= FrmColor::kCells; ++k) {
            folder.write(QString::fromLatin1(FrmColor::table()[k].nameSound), "RIFF");
            folder.write(QString::fromLatin1(FrmColor::table()[k].exampleSound), "RIFF");
        }
        writeQuizWaves();
    }

    // Opens with cell p showing colour p (the sky in cell 1), then the given
    // RND values.
    FrmColor& openInOrder(const std::vector<double>& more = {}) {
        fakes.random.scripted.clear();
        // Seven cells take six draws, from cell 7 down to cell 2. A value of 0.999 falls in the
        // last share (0.999 * 7 = 6.99, the seventh) and so leaves each cell's colour in place.
        for (int i = 0; i < 6; ++i) fakes.random.scripted.push_back(0.999);
        script(more);
        return openWindow();
    }
};

// Mode 0 browses and 1 asks questions; with shuffle a right answer deals the cells anew. Call it
// before opening, since the window may ask its first question while it opens.
void setOptions(int mode, int shuffle, int names = 1, int quizName = 1) {
    shell::OptionState& o = shell::options();
    o.colMode = mode, o.colShuffle = shuffle, o.colShowNames = names, o.colShowQuiz = quizName;
}

// A deal with RND 0 throughout gives the order 2 3 4 5 6 7 1: the sky in cell 7.
const std::vector<double> kSkyLast(6, 0.0);

// ----------------------------------------------------------------- Traces

struct TraceCase {
    const char* name;
    int mode, shuffle;
    // Used in this order: the question (one of seven cells), the praise (one of five) after a
    // right answer, six draws if shuffle is on, then the next question.
    std::vector<double> rnd;  // after the opening deal
    std::function<void(FrmColor&)> act;
    QStringList trace;  // from Open on
};

TEST_F(ColorsTest, ClicksQuestionsAndModeButtonPlayInOrder) {
    // A new question starts with a pause of 1 and a repeated one with a pause of 0, so the repeat
    // case spells its lines out instead of using this list twice.
    const QStringList askYellow = QStringList{"pause 1"} + say("yellow", "sun");
    const QStringList praise = {"play praise2.wav wait", "play tada.wav wait"};
    const std::vector<TraceCase> cases = {
        {"browse: the apple", 0, 0, {}, [](FrmColor& w) { click(w.picHidden[2]); }, say("red", "apple")},
        {"browse: the name label counts as its cell",
         0,
         0,
         {},
         [](FrmColor& w) { click(w.lblName[7]); },
         say("black", "bat")},
        {"browse: the sky box and both small pictures on it",
         0,
         0,
         {},
         [](FrmColor& w) {
             // The box that stands in for the sky's cell and both small pictures lying on it must
             // answer alike, so three clicks give the same four lines three times.
             click(w.picChoice[1]);
             click(w.picSun[0]);
             click(w.picSun[1]);
         },
         say("blue", "sky") + say("blue", "sky") + say("blue", "sky")},
        {"quiz: right answer, no shuffle",
         1,
         0,
         {pick(3, 7), pick(2, 5), pick(6, 7)},
         [](FrmColor& w) { click(w.picHidden[3]); },
         askYellow + praise + QStringList{"pause 1"} + say("white", "igloo")},
        {"quiz: right answer re-deals before the next question", 1, 1,
         [] {
             std::vector<double> v = {pick(3, 7), pick(2, 5)};
             v.insert(v.end(), kSkyLast.begin(), kSkyLast.end());
             // Asks for cell 7. After the deal that cell holds colour 1, so the question is blue
             // and sky.
             v.push_back(pick(7, 7));
             return v;
         }(),
         [](FrmColor& w) { click(w.lblName[3]); }, askYellow + praise + QStringList{"pause 1"} + say("blue", "sky")},
        {"quiz: the sky answers for the cell it stands in", 1, 1,
         [] {
             std::vector<double> v = {pick(3, 7), pick(2, 5)};
             v.insert(v.end(), kSkyLast.begin(), kSkyLast.end());
             v.push_back(pick(7, 7));
             v.push_back(pick(2, 5));
             v.insert(v.end(), kSkyLast.begin(), kSkyLast.end());  // 2 3 4 5 6 7 1 again
             // Each deal starts from 1 to 7 afresh, so the same zeros give the same order and cell
             // 1 is red again. A deal made on top of the previous one would give 3 4 5 6 7 1 2 and
             // ask for yellow.
             v.push_back(pick(1, 7));
             return v;
         }(),
         [](FrmColor& w) {
             click(w.picHidden[3]);
             // A wrong answer leaves the order and the question alone and draws nothing, so the
             // sky is still the one asked for at the next click.
             click(w.picHidden[1]);  // red now: wrong
             click(w.picSun[1]);     // the sky, in cell 7: right
         },
         askYellow + praise + QStringList{"pause 1"} + say("blue", "sky") + QStringList{"play uhoh.wav wait"} + praise +
             QStringList{"pause 1"} + say("red", "apple")},
        {"quiz: wrong answer plays uh-oh only",
         1,
         1,
         {pick(3, 7)},
         [](FrmColor& w) { click(w.picChoice[1]); },
         askYellow + QStringList{"play uhoh.wav wait"}},
        {"quiz: repeat asks again without the pause",
         1,
         1,
         {pick(3, 7)},
         [](FrmColor& w) {
             click(w.picHidden[4]);
             // Repeats yellow from the question still open; the script holds no second value for
             // it.
             click(w.cmdRepeat);
         },
         askYellow + QStringList{"play uhoh.wav wait", "pause 0"} + say("yellow", "sun")},
        {"mode button twice: a new question, then browse again",
         0,
         0,
         {pick(5, 7)},
         [](FrmColor& w) {
             // The first click starts the quiz and asks for cell 5, purple. The second goes back
             // to browsing without a sound, so the click on cell 6 simply says white.
             click(w.cmdAsk);
             click(w.cmdAsk);
             click(w.picHidden[6]);
         },
         QStringList{"pause 1"} + say("purple", "grapes") + say("white", "igloo")},
    };
    writeWaves();
    for (const TraceCase& c : cases) {
        SCOPED_TRACE(c.name);
        setOptions(c.mode, c.shuffle);
        // Emptied before the window opens, because the first question belongs to the expected
        // trace.
        fakes.trace.clear();
        FrmColor& w = openInOrder(c.rnd);
        c.act(w);
        EXPECT_EQ(fakes.trace.lines().join(" | ").toStdString(), c.trace.join(" | ").toStdString());
        // A deal or question that failed to draw would leave its values here.
        EXPECT_TRUE(fakes.random.scripted.empty()) << "RND values left over";
    }
}

// -------------------------------------------------------------- The deal

TEST_F(ColorsTest, TheSkyBoxStandsInForTheCellOfTheSky) {
    writeWaves();
    for (int shuffle : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "shuffle " << shuffle);
        setOptions(1, shuffle);
        // The opening question asks for cell 1, where the sky starts, and the second value chooses
        // the praise for answering it.
        std::vector<double> rnd = {pick(1, 7), pick(1, 5)};
        if (shuffle) rnd.insert(rnd.end(), kSkyLast.begin(), kSkyLast.end());
        // The next question asks for cell 2: red without a shuffle, yellow after the deal. The
        // quiz word is compared with it at the end.
        rnd.push_back(pick(2, 7));
        FrmColor& w = openInOrder(rnd);
        EXPECT_EQ(w.skyPosition, 1);
        // The cell under the sky box is hidden but keeps its place, and the box takes its position
        // from it.
        EXPECT_FALSE(w.picHidden[1]->isVisible());
        click(w.picSun[0]);  // right: the sky was asked for
        const int sky = shuffle ? 7 : 1;
        EXPECT_EQ(w.skyPosition, sky);
        for (int p = 1; p <= 7; ++p) {
            // The order that six zeros produce: cell 1 holds 2, cell 6 holds 7, and cell 7 wraps
            // round to 1 (7 % 7 + 1).
            const int k = shuffle ? p % 7 + 1 : p;
            EXPECT_EQ(w.order[p], k);
            // Every cell but the sky's shows its colour's picture again.
            EXPECT_EQ(w.picHidden[p]->isVisible(), p != sky) << p;
            // The sky's own cell is hidden, so what picture it carries does not matter.
            if (p != sky) {
                EXPECT_EQ(w.picHidden[p]->picture(), w.picChoice[k]->picture()) << p;
            }
            EXPECT_EQ(str(w.lblName[p]->text()), FrmColor::table()[k].name) << p;
        }
        EXPECT_TRUE(w.picChoice[1]->isVisible());
        // The box covers exactly the rectangle of the hidden cell, also after the sky has moved
        // from cell 1 to cell 7.
        EXPECT_EQ(str(twipsGeometry(w.picChoice[1])), str(twipsGeometry(w.picHidden[sky])));
        // The other six serve as stores from which the cells take their pictures; the sky's box
        // alone is put on show.
        for (int k = 2; k <= 7; ++k) EXPECT_FALSE(w.picChoice[k]->isVisible()) << k;
        EXPECT_EQ(str(w.lblDisplay->text()), FrmColor::table()[w.order[2]].name);
    }
}

TEST_F(ColorsTest, EveryDealShowsAllSevenColours) {
    setOptions(0, 0);
    // Several openings with free random draws let the sky land in different cells.
    for (int visit = 0; visit < 5; ++visit) {
        openWindow();  // unscripted RND
        QSet<QString> names;
        for (int p = 1; p <= 7; ++p) {
            names.insert(window->lblName[p]->text());
            const bool sky = window->order[p] == FrmColor::kSky;
            // Hidden if and only if the cell holds the sky, wherever the deal has put it.
            EXPECT_EQ(window->picHidden[p]->isVisible(), !sky);
            if (sky) {
                EXPECT_EQ(window->skyPosition, p);
            }
        }
        // Equal names collapse in the set, so seven entries mean that no colour was dealt twice.
        EXPECT_EQ(names.size(), 7);
    }
}

// ---------------------------------------------------------------- Geometry

struct GeometryCase {
    // With names on, the label is cut from the bottom of its cell: at 1024 x 768 a picture of 3150
    // and a label of 692 make 3842, the height the picture has without names.
    int widthPx, heightPx, scale, names;
    testing_support::Placements expected;  // object name -> twips
};

// The three rows share the board's height below a start at 10 twips: 25 * V / 3 is 3842 for V =
// 461, giving tops of 10, 3852 and 7694, and 5400 for V = 648, giving 10, 5410 and 10810.
TEST_F(ColorsTest, LayoutOnTwoScreens) {
    // 1024 x 768: U = 384, V = 461. 1920 x 1080: U = 720, V = 648 (twips).
    const std::vector<GeometryCase> cases = {
        {1024,
         768,
         2,
         1,
         {{"imgBorder0", {192, 0, 1536, 11520}},
          {"imgBorder1", {13632, 0, 1536, 11520}},
          {"picHidden2", {5760, 10, 3840, 3150}},
          {"lblName1", {1920, 3160, 3840, 692}},
          {"picHidden4", {1920, 3852, 3840, 3150}},
          {"piccenter", {5760, 3852, 3840, 3688}},
          {"picHidden5", {9600, 3852, 3840, 3150}},
          {"picHidden6", {1920, 7694, 3840, 3150}},
          {"shpCenter", {5760, 7694, 3840, 3688}},
          {"lblName7", {9600, 10844, 3840, 692}},
          {"picChoice1", {1920, 10, 3840, 3150}},
          {"shpSky", {0, 0, 3840, 3150}},
          {"picSun0", {1920, 0, 1536, 768}},
          {"picSun1", {192, 315, 1536, 768}},
          {"fraOptions", {6144, 9899, 3072, 1383}},
          {"cmdAsk", {192, 92, 1152, 1152}},
          {"cmdExit", {1728, 115, 1152, 1152}},
          {"cmdRepeat", {7104, 8270, 1152, 1152}},
          {"lblDisplay", {768, 1498, 2304, 692}}}},
        // Without names the rows start where they start with names.
        {1024,
         768,
         2,
         0,
         {{"picHidden3", {9600, 10, 3840, 3842}},
          {"picHidden4", {1920, 3852, 3840, 3842}},
          {"picHidden7", {9600, 7694, 3840, 3842}},
          {"picChoice1", {1920, 10, 3840, 3842}},
          {"picSun1", {192, 384, 1536, 768}}}},
        {1920,
         1080,
         3,
         1,
         {{"imgBorder0", {360, 0, 2880, 16200}},
          {"imgBorder1", {25560, 0, 2880, 16200}},
          {"picHidden3", {18000, 10, 7200, 4428}},
          {"lblName1", {3600, 4438, 7200, 972}},
          {"piccenter", {10800, 5410, 7200, 5184}},
          {"shpCenter", {10800, 10810, 7200, 5184}},
          {"picChoice1", {3600, 10, 7200, 4428}},
          {"fraOptions", {11520, 13950, 5760, 1944}},
          {"cmdAsk", {360, 130, 2160, 1620}},
          {"cmdExit", {3240, 162, 2160, 1620}},
          {"cmdRepeat", {13320, 11620, 2160, 1620}},
          {"lblDisplay", {1440, 2106, 4320, 972}}}},
    };
    for (const GeometryCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.widthPx << "x" << c.heightPx << " names " << c.names);
        useScreen(c.widthPx, c.heightPx, c.scale);
        setOptions(1, 0, c.names, 1);
        // The single value is for the question that quiz mode asks on opening.
        FrmColor& w = openInOrder({pick(1, 7)});
        EXPECT_EQ(str(w.windowTitle()), "Plinkett - Colors");
        EXPECT_EQ(w.helpTopic(), 3);
        EXPECT_EQ(w.clientWidth(), c.widthPx * 15);
        // The expected numbers are relative to the parent. The quiz word at 768, 1498 is measured
        // from the centre picture and the small pictures from the sky box, so a change of parent
        // would alter what those figures mean.
        EXPECT_EQ(w.lblDisplay->parentWidget(), w.piccenter);
        EXPECT_EQ(w.picSun[0]->parentWidget(), w.picChoice[1]);
        testing_support::expectPlaced(w, c.expected);
        // 0.95 * 2 * 14.25 = 27.075 points at scale 2, and 40.6125 at scale 3.
        EXPECT_DOUBLE_EQ(w.lblName[7]->fontSpec().points, 0.95 * c.scale * 14.25);
        EXPECT_DOUBLE_EQ(w.lblDisplay->fontSpec().points, 0.95 * c.scale * 14.25);
    }
}

}  // namespace
