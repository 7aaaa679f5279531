// What every dealt board (Colors, Shapes, Animals and Sounds) shows by its
// options: one typed test over the four, each opened with its cells in table
// order and the quiz asking for one known cell.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "activities/picture/frmanim.h"
#include "activities/picture/frmcolor.h"
#include "activities/picture/frmshape.h"
#include "shell/options.h"
#include "support/activity_fixture.h"

namespace {

using activities::FrmAnim;
using activities::FrmColor;
using activities::FrmShape;
using testing_support::click;
using testing_support::keepOrder;
using testing_support::pick;
using testing_support::str;

// Each board: its window, how it opens with the quiz on `kTarget`, its
// options in the settings, and the word that question writes.
struct ColorsBoard {
    using Window = FrmColor;
    static constexpr const char* kName = "Colors";
    static constexpr int kCells = 7, kTarget = 5;
    static std::vector<double> opening() { return std::vector<double>(6, 0.999); }
    static std::unique_ptr<Window> make() { return std::make_unique<FrmColor>(); }
    static void setOptions(int mode, int names, int quizName) {
        shell::OptionState& o = shell::options();
        o.colMode = mode, o.colShuffle = 0, o.colShowNames = names, o.colShowQuiz = quizName;
    }
    static int mode() { return shell::options().colMode; }
    static QString target(const Window&) { return QString::fromLatin1(FrmColor::table()[kTarget].name); }
    static QWidget* quizWordBox(Window&) { return nullptr; }
};

struct ShapesBoard {
    using Window = FrmShape;
    static constexpr const char* kName = "Shapes";
    static constexpr int kCells = 7, kTarget = 6;
    // The order stays 1..7; every cell blue.
    static std::vector<double> opening() {
        std::vector<double> rnd(6, 0.999);
        rnd.insert(rnd.end(), 7, 0.0);
        return rnd;
    }
    static std::unique_ptr<Window> make() { return std::make_unique<FrmShape>(); }
    static void setOptions(int mode, int names, int quizName) {
        shell::OptionState& o = shell::options();
        o.shaMode = mode, o.shaShuffle = 0, o.shaShowNames = names, o.shaShowQuiz = quizName;
    }
    static int mode() { return shell::options().shaMode; }
    static QString target(const Window&) {
        return QString::fromLatin1(activities::shapeName(FrmShape::shapeOf(kTarget)).word);
    }
    static QWidget* quizWordBox(Window&) { return nullptr; }
};

template <FrmAnim::Activity kActivity>
struct AnimalBoard {
    using Window = FrmAnim;
    static constexpr const char* kName = kActivity == FrmAnim::Activity::Animals ? "Animals" : "Sounds";
    static constexpr int kCells = 8, kTarget = 4;
    // The first eight items in table order, dealt in place.
    static std::vector<double> opening() {
        std::vector<double> rnd = keepOrder(16);
        const std::vector<double> deal = keepOrder(8);
        rnd.insert(rnd.end(), deal.begin(), deal.end());
        return rnd;
    }
    static std::unique_ptr<Window> make() { return std::make_unique<FrmAnim>(kActivity); }
    static void setOptions(int mode, int names, int quizName) {
        shell::OptionState& o = shell::options();
        if (kActivity == FrmAnim::Activity::Animals)
            o.aniMode = mode, o.aniSound = 2, o.aniShuffle = 0, o.aniShowNames = names, o.aniShowQuiz = quizName;
        else
            o.souMode = mode, o.souSound = 2, o.souShuffle = 0, o.souShowNames = names, o.souShowQuiz = quizName;
    }
    static int mode() {
        return kActivity == FrmAnim::Activity::Animals ? shell::options().aniMode : shell::options().souMode;
    }
    static QString target(const Window& w) { return w.slot[kTarget].name; }
    // Animals writes its quiz word on a box of its own.
    static QWidget* quizWordBox(Window& w) { return w.shpDisplay; }
};

template <class Board>
class DealtBoardTest : public testing_support::ActivityTest<typename Board::Window> {
protected:
    typename Board::Window& openBoard() {
        this->fakes.random.scripted.clear();
        this->script(Board::opening());
        this->script({pick(Board::kTarget, Board::kCells)});
        this->window = Board::make();
        this->window->open();
        return *this->window;
    }
};

using Boards = ::testing::Types<ColorsBoard, ShapesBoard, AnimalBoard<FrmAnim::Activity::Animals>,
                                AnimalBoard<FrmAnim::Activity::Sounds>>;
struct BoardName {
    template <class Board>
    static std::string GetName(int) {
        return Board::kName;
    }
};
TYPED_TEST_SUITE(DealtBoardTest, Boards, BoardName);

TYPED_TEST(DealtBoardTest, OptionsDecideWhichLabelsAndQuizControlsShow) {
    struct Case {
        int mode, names, quizName;
    };
    for (const Case& c :
         {Case{0, 1, 1}, Case{1, 1, 1}, Case{1, 0, 0}, Case{1, 0, 1}, Case{0, 0, 0}, Case{0, 0, 1}, Case{1, 1, 0}}) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " names " << c.names << " quiz name " << c.quizName);
        TypeParam::setOptions(c.mode, c.names, c.quizName);
        auto& w = this->openBoard();
        // What the current mode shows: the question controls in the quiz,
        // the quiz word only when the options write it (the word of the
        // question asked at opening, which a later one replaces).
        const auto expectMode = [&](int mode, bool opening) {
            const bool quiz = mode == 1, word = quiz && c.quizName == 1;
            EXPECT_EQ(w.cmdAsk->picture(), w.imgAsk[mode]);
            EXPECT_EQ(w.cmdRepeat->isVisible(), quiz);
            EXPECT_EQ(w.lblDisplay->isVisible(), word);
            if (QWidget* box = TypeParam::quizWordBox(w)) {
                EXPECT_EQ(box->isVisible(), word);
            }
            if (word && opening) {
                EXPECT_EQ(str(w.lblDisplay->text()), str(TypeParam::target(w)));
            }
        };
        for (int p = 1; p <= TypeParam::kCells; ++p) EXPECT_EQ(w.lblName[p]->isVisible(), c.names == 1) << p;
        expectMode(c.mode, true);
        // The other mode: the question controls follow it, and the settings keep it.
        click(w.cmdAsk);
        EXPECT_EQ(TypeParam::mode(), 1 - c.mode);
        expectMode(1 - c.mode, false);
        for (int p = 1; p <= TypeParam::kCells; ++p) EXPECT_EQ(w.lblName[p]->isVisible(), c.names == 1) << p;
    }
}

}  // namespace
