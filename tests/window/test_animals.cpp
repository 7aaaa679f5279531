// The Animals and Sounds windows: what a click, a question and the mode
// button play, what is shown, and where everything lies on two screens.
#include <QSet>

#include <functional>

#include <gtest/gtest.h>

#include "activities/picture/frmanim.h"
#include "platform/screen.h"
#include "shell/options.h"
#include "support/activity_fixture.h"

namespace {

using activities::FrmAnim;
using platform::TRect;
using platform::twipsGeometry;
using testing_support::click;
using testing_support::keepOrder;
using testing_support::pick;
using testing_support::str;
using Activity = FrmAnim::Activity;

// Options must be set before a window is opened: opening reads them, deals the cells and, in quiz
// mode, asks the first question at once. The tests therefore go through setOptions, scripted RND
// values and then openInOrder or openWindow, in that order.
class AnimalsTest : public testing_support::ActivityTest<FrmAnim> {
protected:
    // Every wave file of both tables, uh-oh and ta-da. The names are written in
    // lower case: the window asks for "Car.wav" and "DOG.wav".
    void writeWaves() {
        // Item numbers start at 1 and run up to and including kItems, so entry 0 of a table is
        // passed over here.
        for (Activity a : {Activity::Animals, Activity::Sounds})
            for (int k = 1; k <= FrmAnim::kItems; ++k) {
                const FrmAnim::Item& it = FrmAnim::table(a)[k];
                // Only the name files are lowered. Traces still show the table's spelling, such as
                // "play Car.wav wait", while the file in the folder is car.wav.
                folder.write(QString::fromLatin1(it.nameSound).toLower(), "RIFF");
                folder.write(QString::fromLatin1(it.callSound), "RIFF");
            }
        writeQuizWaves();
    }

    // Opens with the first eight items in table order, dealt in place, then
    // the given RND values.
    FrmAnim& openInOrder(Activity a, const std::vector<double>& more = {}) {
        // Values left by an earlier opening would be drawn first and shift every later draw by
        // their number.
        fakes.random.scripted.clear();
        // Values are used up front to back, so the scripts follow the window's own order of
        // drawing: which of the sixteen items go into the slots, then which slot goes into which
        // cell, then whatever the test's clicks need.
        script(keepOrder(16));
        script(keepOrder(8));
        script(more);
        return openWindow(a);
    }
};

// Fills the options of one activity and leaves the other's as they are. As the traces below show,
// mode 0 browses and 1 asks questions; sound 0 plays names, 1 plays calls and 2 plays the name and
// then the call; a shuffle of 1 deals the cells anew after a right answer.
void setOptions(Activity a, int mode, int sound, int shuffle, int names = 1, int quizName = 1) {
    shell::OptionState& o = shell::options();
    if (a == Activity::Animals) {
        o.aniMode = mode, o.aniSound = sound, o.aniShuffle = shuffle, o.aniShowNames = names, o.aniShowQuiz = quizName;
    } else {
        o.souMode = mode, o.souSound = sound, o.souShuffle = shuffle, o.souShowNames = names, o.souShowQuiz = quizName;
    }
}

// ----------------------------------------------------------------- Traces

struct TraceCase {
    const char* name;
    Activity activity;
    int mode, sound, shuffle;
    // In quiz mode the values go, in turn, to the question (one of eight cells), the praise (one
    // of five) after a right answer, seven draws for a new deal if shuffle is on, and the next
    // question. A wrong answer, a repeat or a click while browsing needs no value.
    std::vector<double> rnd;  // after the opening order and deal
    // Runs once the window is open, so a question asked by the opening is already in the trace.
    std::function<void(FrmAnim&)> act;
    QStringList trace;  // from Open on
};

TEST_F(AnimalsTest, ClicksQuestionsAndModeButtonPlayInOrder) {
    // Slots and cells hold the items in table order: 1 CAT, 2 DOG, 3 SHEEP, 4 HORSE, 5 COW ...
    const QStringList askSheep = {"pause 1", "play sheep.wav wait", "play sheepsnd.wav wait"};
    // A question draws a cell, not an item. In the shuffled animals case pick(3, 8) asks for cell
    // 3, SHEEP; the right click plays praise5 from pick(5, 5); seven zeros turn the order into 2 3
    // 4 5 6 7 8 1; then pick(1, 8) asks for cell 1, which now holds item 2, DOG. In the shuffled
    // sounds case the last pick(8, 8) likewise finds item 1, the phone, in cell 8.
    const std::vector<TraceCase> cases = {
        {"browse: name, then call",
         Activity::Animals,
         0,
         2,
         0,
         {},
         [](FrmAnim& w) { click(w.picHidden[3]); },
         {"play sheep.wav wait", "play sheepsnd.wav wait"}},
        {"browse: names only, by the name label",
         Activity::Animals,
         0,
         0,
         0,
         {},
         [](FrmAnim& w) { click(w.lblName[3]); },
         {"play sheep.wav wait"}},
        {"browse: sounds only",
         Activity::Animals,
         0,
         1,
         0,
         {},
         [](FrmAnim& w) { click(w.picHidden[6]); },
         {"play roostsnd.wav wait"}},
        {"quiz: right answer, no shuffle",
         Activity::Animals,
         1,
         2,
         0,
         {pick(3, 8), pick(2, 5), pick(3, 8)},
         [](FrmAnim& w) { click(w.picHidden[3]); },
         askSheep + QStringList{"play praise2.wav wait", "play tada.wav wait"} + askSheep},
        {"quiz: right answer re-deals with shuffle on",
         Activity::Animals,
         1,
         2,
         1,
         // deal with RND 0 throughout: order becomes 2 3 4 5 6 7 8 1
         {pick(3, 8), pick(5, 5), 0, 0, 0, 0, 0, 0, 0, pick(1, 8)},
         [](FrmAnim& w) { click(w.picHidden[3]); },
         askSheep + QStringList{"play praise5.wav wait", "play tada.wav wait", "pause 1", "play DOG.wav wait",
                                "play dogsnd.wav wait"}},
        {"quiz: wrong answer plays uh-oh only",
         Activity::Animals,
         1,
         2,
         1,
         {pick(3, 8)},
         [](FrmAnim& w) { click(w.picHidden[4]); },
         askSheep + QStringList{"play uhoh.wav wait"}},
        {"quiz: repeat asks again without the pause",
         Activity::Animals,
         1,
         2,
         1,
         {pick(3, 8)},
         [](FrmAnim& w) {
             // CAT is wrong while SHEEP is asked for. The question stays open, so the repeat plays
             // the same sheep sounds without a new draw.
             click(w.picHidden[1]);
             click(w.cmdRepeat);
         },
         askSheep + QStringList{"play uhoh.wav wait", "pause 0", "play sheep.wav wait", "play sheepsnd.wav wait"}},
        {"mode button twice: a new question, then silence",
         Activity::Animals,
         0,
         0,
         0,
         {pick(5, 8)},
         [](FrmAnim& w) {
             // Turning the quiz on asks a question straight away, here cell 5, COW. Turning it off
             // again plays nothing, and the last click is plain browsing: DOG is named without
             // uh-oh or praise.
             click(w.cmdAsk);
             click(w.cmdAsk);
             click(w.picHidden[2]);
         },
         {"pause 1", "play cow.wav wait", "play DOG.wav wait"}},
        {"sounds: browse finds Car.wav as car.wav",
         Activity::Sounds,
         0,
         2,
         0,
         {},
         [](FrmAnim& w) { click(w.picHidden[2]); },
         {"play Car.wav wait", "play carsnd.wav wait"}},
        {"sounds: right answer re-deals with shuffle on",
         Activity::Sounds,
         1,
         1,
         1,
         {pick(8, 8), pick(1, 5), 0, 0, 0, 0, 0, 0, 0, pick(8, 8)},
         [](FrmAnim& w) { click(w.lblName[8]); },
         {"pause 1", "play clocksnd.wav wait", "play praise1.wav wait", "play tada.wav wait", "pause 1",
          "play phonesnd.wav wait"}},
        {"sounds: wrong answer, then repeat",
         Activity::Sounds,
         1,
         0,
         0,
         {pick(6, 8)},
         [](FrmAnim& w) {
             // Cell 5 is not the violin of cell 6. With sound 0 both the question and its repeat
             // play the name file alone.
             click(w.picHidden[5]);
             click(w.cmdRepeat);
         },
         {"pause 1", "play VIOLIN.wav wait", "play uhoh.wav wait", "pause 0", "play VIOLIN.wav wait"}},
    };
    writeWaves();
    for (const TraceCase& c : cases) {
        SCOPED_TRACE(c.name);
        setOptions(c.activity, c.mode, c.sound, c.shuffle);
        // Cleared before the opening, not after it, because the expected trace of a quiz case
        // begins with the question that the opening asks.
        fakes.trace.clear();
        FrmAnim& w = openInOrder(c.activity, c.rnd);
        c.act(w);
        EXPECT_EQ(fakes.trace.lines().join(" | ").toStdString(), c.trace.join(" | ").toStdString());
        // Catches a draw that did not happen. If a right answer skipped the new deal, for example,
        // some of its seven zeros would still be waiting here.
        EXPECT_TRUE(fakes.random.scripted.empty()) << "RND values left over";
    }
}

TEST_F(AnimalsTest, ModeButtonSwitchesAndKeepsTheModeInTheOptions) {
    setOptions(Activity::Animals, 0, 2, 0);
    FrmAnim& w = openInOrder(Activity::Animals);
    EXPECT_EQ(w.cmdAsk->picture(), w.imgAsk[0]);
    // The click also asks a question. Its draw is left unscripted, since this test looks at the
    // mode and the picture and not at the sounds.
    click(w.cmdAsk);
    EXPECT_EQ(shell::options().aniMode, 1);
    EXPECT_EQ(w.cmdAsk->picture(), w.imgAsk[1]);
    click(w.cmdAsk);
    EXPECT_EQ(shell::options().aniMode, 0);
    EXPECT_EQ(shell::options().souMode, 0);
    EXPECT_EQ(w.cmdAsk->picture(), w.imgAsk[0]);
}

// Opens with free random draws, so the checks hold for whichever eight items come up instead of
// naming them.
TEST_F(AnimalsTest, EachOpeningLoadsEightDifferentItems) {
    for (Activity a : {Activity::Animals, Activity::Sounds}) {
        setOptions(a, 0, 2, 0);
        openWindow(a);  // unscripted RND
        QSet<QString> shown;
        for (int p = 1; p <= 8; ++p) {
            // Two steps lead from a cell to its item: order gives the slot dealt to cell p, and
            // the slot's item is the index into the activity's table.
            const FrmAnim::Slot& s = window->slot[window->order[p]];
            EXPECT_EQ(str(s.name), FrmAnim::table(a)[s.item].name);
            EXPECT_EQ(str(window->lblName[p]->text()), str(s.name));
            shown.insert(s.name);
        }
        // A set keeps equal names once, so an item loaded into two slots would bring the size down
        // to 7 or less.
        EXPECT_EQ(shown.size(), 8);
    }
}

// ------------------------------------------------------------ What is shown

TEST_F(AnimalsTest, TwoWordNameShowsInLabelAndQuizWord) {
    setOptions(Activity::Sounds, 1, 2, 0);
    // The opening order keeps 1..16 in place except the draw for entry 3,
    // which swaps it with entry 1: slot 1 gets item 3, FIRE TRUCK.
    std::vector<double> first16;
    // The order is drawn from entry 16 down to entry 2, fifteen draws in all. A value of 0.999
    // falls in the last of i equal shares and leaves entry i where it is: 0.999 * 16 = 15.98, the
    // sixteenth share. After the swap at entry 3 the draw for entry 2 keeps it in place, so item 3
    // stays in slot 1.
    for (int i = 16; i >= 2; --i) first16.push_back(i == 3 ? pick(1, 3) : 0.999);
    script(first16);
    script(keepOrder(8));
    fakes.random.scripted.push_back(pick(1, 8));
    // openInOrder would clear these values and script the plain order, so the window is opened
    // directly. The last value asks for cell 1, which is why the label and the quiz word show the
    // same name.
    openWindow(Activity::Sounds);
    EXPECT_EQ(str(window->lblName[1]->text()), "FIRE TRUCK");
    EXPECT_EQ(str(window->lblDisplay->text()), "FIRE TRUCK");
}

// ---------------------------------------------------------------- Geometry

struct GeometryCase {
    int widthPx, heightPx, scale;
    Activity activity;
    // With 1 the label takes its strip from the picture above it: at 1024 x 768 the picture
    // shrinks from 3688 to 2996 twips and the label gets the other 692.
    int names;
    // Each entry reads left, top, width, height.
    testing_support::Placements expected;  // object name -> twips
};

// U is a fortieth of the board's width and V a twenty-fifth of its height, at 15 twips to the
// pixel: 1024 * 15 / 40 = 384, and 768 * 15 / 25 = 460.8, rounded to 461. Halves go to the even
// number, as in the label height 1.5 * V = 691.5, listed as 692, and the first row's top 2.5 * V =
// 1152.5, listed as 1152.
TEST_F(AnimalsTest, LayoutOnTwoScreens) {
    // 1024 x 768: U = 384, V = 461. 1920 x 1080: U = 720, V = 648 (twips).
    const std::vector<GeometryCase> cases = {
        {1024,
         768,
         2,
         Activity::Animals,
         0,
         {{"shpPen", {672, 806, 14016, 8298}},
          {"picHidden1", {960, 1152, 3072, 3688}},
          {"picHidden4", {11328, 1152, 3072, 3688}},
          {"picHidden5", {960, 5070, 3072, 3688}},
          {"picHidden8", {11328, 5070, 3072, 3688}},
          {"lblName1", {960, 4840, 3072, 692}},
          {"fraOptions", {11328, 9450, 3072, 1383}},
          {"cmdAsk", {192, 92, 1152, 1152}},
          {"cmdExit", {1728, 115, 1152, 1152}},
          {"lblDisplay", {6144, 9796, 3072, 692}},
          {"shpDisplay", {5837, 9588, 3686, 1107}},
          {"cmdRepeat", {9792, 9565, 1152, 1152}}}},
        {1024,
         768,
         2,
         Activity::Animals,
         1,
         {{"picHidden1", {960, 1152, 3072, 2996}},
          {"picHidden8", {11328, 5070, 3072, 2996}},
          {"lblName1", {960, 4148, 3072, 692}},
          {"lblName8", {11328, 8066, 3072, 692}}}},
        {1920,
         1080,
         3,
         Activity::Animals,
         1,
         {{"shpPen", {1260, 1134, 26280, 11664}},
          {"picHidden1", {1800, 1620, 5760, 4212}},
          {"picHidden8", {21240, 7128, 5760, 4212}},
          {"lblName1", {1800, 5832, 5760, 972}},
          {"fraOptions", {21240, 13284, 5760, 1944}},
          {"cmdAsk", {360, 130, 2160, 1620}},
          {"cmdExit", {3240, 162, 2160, 1620}},
          {"lblDisplay", {11520, 13770, 5760, 972}},
          {"shpDisplay", {10944, 13478, 6912, 1555}},
          {"cmdRepeat", {18360, 13446, 2160, 1620}}}},
        {1024,
         768,
         2,
         Activity::Sounds,
         0,
         {{"imgBorder0", {384, 0, 1152, 11520}},
          {"imgBorder1", {13824, 0, 1152, 11520}},
          {"picHidden1", {1920, 230, 3840, 3688}},
          {"picHidden3", {9600, 230, 3840, 3688}},
          {"picHidden4", {1920, 3918, 3840, 3688}},
          {"picHidden5", {9600, 3918, 3840, 3688}},
          {"picHidden7", {5760, 7606, 3840, 3688}},
          {"fraOptions", {6144, 6173, 3072, 1383}},
          {"cmdAsk", {192, 92, 1152, 1152}},
          {"cmdRepeat", {7104, 4971, 1152, 1152}},
          {"lblDisplay", {5952, 3968, 3456, 692}}}},
        {1920,
         1080,
         3,
         Activity::Sounds,
         1,
         {{"imgBorder1", {25920, 0, 2160, 16200}},
          {"picHidden1", {3600, 324, 7200, 4212}},
          {"lblName1", {3600, 4536, 7200, 972}},
          {"picHidden5", {18000, 5508, 7200, 4212}},
          {"picHidden8", {18000, 10692, 7200, 4212}},
          {"fraOptions", {11520, 8698, 5760, 1944}},
          {"cmdExit", {3240, 162, 2160, 1620}},
          {"cmdRepeat", {13320, 7028, 2160, 1620}},
          {"lblDisplay", {11160, 5558, 6480, 972}}}},
    };
    for (const GeometryCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.widthPx << "x" << c.heightPx
                                        << (c.activity == Activity::Animals ? " animals" : " sounds") << " names "
                                        << c.names);
        // The screen must be in force before the window opens, because the layout is worked out
        // from it.
        useScreen(c.widthPx, c.heightPx, c.scale);
        setOptions(c.activity, 1, 2, 0, c.names, 1);
        // Quiz mode asks once on opening, hence the single value.
        FrmAnim& w = openInOrder(c.activity, {pick(1, 8)});
        EXPECT_EQ(w.clientWidth(), c.widthPx * 15);
        testing_support::expectPlaced(w, c.expected);
        // Name labels and the quiz word: Arial 14.25 pt times the scale factor.
        EXPECT_DOUBLE_EQ(w.lblName[1]->fontSpec().points, 14.25 * c.scale);
        // That makes 28.5 points at scale 2 and 42.75 at scale 3.
        EXPECT_DOUBLE_EQ(w.lblDisplay->fontSpec().points, 14.25 * c.scale);
    }
}

TEST_F(AnimalsTest, TheBackdropCoversTheWholeBoardOnAnyScreen) {
    // The farm is drawn 4 : 3 over a board of any shape: it reaches every
    // edge (cut to fit), so no band of the plain back colour shows below it.
    for (const auto& [w, h] : {std::pair{1024, 768}, {1920, 1080}, {1280, 1024}}) {
        // The three shapes are 4 : 3, wider and taller. At 1280 x 1024 a 4 : 3 picture as wide as
        // the board would be 960 pixels high and leave 64 uncovered, so fitting the width alone is
        // not enough.
        SCOPED_TRACE(testing::Message() << w << "x" << h);
        useScreen(w, h, 1);
        setOptions(Activity::Animals, 0, 2, 0);
        FrmAnim& a = openInOrder(Activity::Animals);
        const QImage shown = a.grab().toImage();
        // Left, right and middle of the strip just above the bottom edge, where a backdrop that is
        // too short would show the back colour.
        for (const QPoint at : {QPoint(2, h - 2), QPoint(w - 3, h - 2), QPoint(w / 2, h - 2)})
            EXPECT_NE(shown.pixelColor(at), a.backColor()) << at.x() << "," << at.y();
    }
}

TEST_F(AnimalsTest, SoundsLeavesTheCentreCellEmpty) {
    setOptions(Activity::Sounds, 1, 2, 0, 1, 1);
    FrmAnim& w = openInOrder(Activity::Sounds, {pick(1, 8)});
    // Read from the window, so the rectangle below follows whatever screen is in force.
    const platform::Twips U = w.U, V = w.V;
    // Sounds lays its cells out three by three, each 10 U wide and 8 V high, starting at 5 U and
    // 0.5 V. The middle one therefore starts at 15 U and 8.5 V; with U = 384 and V = 461 that is
    // 5760, 3918.
    const QRect centre(15 * U, platform::whole(8.5 * V), 10 * U, 8 * V);
    for (int p = 1; p <= 8; ++p) {
        const TRect r = twipsGeometry(w.picHidden[p]);
        // Neighbours that merely share an edge do not intersect, since a QRect ends at left +
        // width - 1.
        EXPECT_FALSE(centre.intersects(QRect(r.left, r.top, r.width, r.height))) << p;
    }
    // The panel, the repeat button and the quiz word all stand in it.
    for (QWidget* inside : {static_cast<QWidget*>(w.fraOptions), static_cast<QWidget*>(w.cmdRepeat),
                            static_cast<QWidget*>(w.lblDisplay)}) {
        const TRect r = twipsGeometry(inside);
        EXPECT_TRUE(centre.contains(QRect(r.left, r.top, r.width, r.height))) << inside->objectName().toStdString();
    }
}

}  // namespace
