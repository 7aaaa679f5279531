// The Peek-a-Boo game: what the door, the pictures and the windows play and
// show in browse and quiz mode, with the built-in objects and the custom ones.
#include <QSet>

#include <gtest/gtest.h>

#include "activities/peek/frmpeek.h"
#include "shell/options.h"
#include "support/activity_fixture.h"

namespace {

using activities::FrmPeek;
using testing_support::click;
using testing_support::keepOrder;
using testing_support::pick;
using testing_support::str;

class PeekTest : public testing_support::ActivityTest<FrmPeek> {
protected:
    void SetUp() override {
        ActivityTest::SetUp();
        for (int k = 1; k <= FrmPeek::kObjects; ++k)
            folder.write(QString::fromLatin1(FrmPeek::objects()[k].nameSound), "RIFF");
        for (int i = 1; i <= 6; ++i) folder.write(QStringLiteral("peek%1.wav").arg(i), "RIFF");
        folder.write("peek.wav", "RIFF");
        writeQuizWaves();
        shell::OptionState& o = shell::options();
        o.peekMode = 0, o.peekShowNames = 1, o.peekShowQuiz = 1, o.peekSayQuiz = 1, o.peekShuffle = 0;
        o.peekCustom = 0, o.peekHide = 0;
    }
    // Opens with objects 1..6 (APPLE .. FISH) dealt in place, then `more`.
    FrmPeek& openInOrder(const std::vector<double>& more = {}) {
        script(keepOrder(FrmPeek::kObjects));
        script(keepOrder(6));
        script(more);
        return openWindow();
    }
    QStringList plays() const { return fakes.trace.only({"play", "pause"}); }
};

TEST_F(PeekTest, BrowseSaysAPictureOrItsNameAndTheDoorDoesNothing) {
    FrmPeek& w = openInOrder();
    EXPECT_TRUE(plays().isEmpty()) << str(plays().join(", "));
    click(w.imgHidden[3]);
    click(w.lblName[5]);
    click(w.picDoor);
    EXPECT_EQ(plays(), (QStringList{"play CAT.wav wait", "play ELEPHANT.wav wait"}));
    EXPECT_EQ(w.lblName[3]->text(), QStringLiteral("CAT"));
    EXPECT_TRUE(w.imgDisplay->isHidden());
    EXPECT_TRUE(w.lblDisplay->isHidden());
    EXPECT_FALSE(w.picDoor->isHidden());
}

TEST_F(PeekTest, SixDifferentObjectsWithTheFireTruckAndTheDrawnXylophone) {
    // Object 53 comes first and 52 second; the rest keep their places.
    std::vector<double> rnd;
    for (int i = FrmPeek::kObjects; i >= 2; --i) rnd.push_back(i == 53 ? pick(1, 53) : i == 52 ? pick(2, 52) : 0.999);
    script(rnd);
    script(keepOrder(6));
    FrmPeek& w = openWindow();
    EXPECT_EQ(w.xyloSlot, 1);
    EXPECT_EQ(w.item[1].word, QStringLiteral("XYLOPHONE"));
    EXPECT_EQ(w.item[2].word, QStringLiteral("FIRE TRUCK"));
    EXPECT_FALSE(w.imgHidden[1]->picture().isNull()) << "the xylophone is drawn";
    click(w.imgHidden[1]);
    click(w.imgHidden[2]);
    EXPECT_EQ(plays(), (QStringList{"play xylo.wav wait", "play fire.wav wait"}));

    // Any opening: six different words.
    for (int run = 0; run < 20; ++run) {
        window.reset();
        fakes.random.scripted.clear();
        FrmPeek& again = openWindow();
        QSet<QString> words;
        for (int i = 1; i <= 6; ++i) words.insert(again.item[i].word);
        EXPECT_EQ(words.size(), 6);
    }
}

TEST_F(PeekTest, QuizPeekRightAndWrongAnswersBehindWindows) {
    shell::OptionState& o = shell::options();
    o.peekMode = 1, o.peekHide = 1, o.peekShuffle = 1;
    // Target: cell 2 (BALL).
    FrmPeek& w = openInOrder({pick(2, 6)});
    EXPECT_EQ(w.target, 2);
    EXPECT_TRUE(plays().isEmpty()) << "the question is not asked at Open";
    for (int p = 1; p <= 6; ++p) EXPECT_FALSE(w.picWindow[p]->isHidden()) << p;
    EXPECT_FALSE(w.imgDisplay->isHidden());

    // A peek: the door opens on the target, the door sound and its name play,
    // and the door closes again.
    click(w.picDoor);
    EXPECT_EQ(plays(), (QStringList{"play peek.wav wait", "play BALL.wav wait"}));
    EXPECT_EQ(w.lblDisplay->text(), QStringLiteral("BALL"));
    EXPECT_FALSE(w.picDoor->isHidden());

    // A wrong window opens, says uh-oh and closes again.
    fakes.trace.clear();
    click(w.picWindow[4]);
    EXPECT_EQ(plays(), (QStringList{"play uhoh.wav wait"}));
    EXPECT_FALSE(w.picWindow[4]->isHidden());
    EXPECT_EQ(w.target, 2);

    // The right one: praise and ta-da, the window closes, the pictures change
    // places and a new target is picked without a word.
    fakes.trace.clear();
    script({pick(3, 5)});
    script({pick(1, 6), pick(1, 5), pick(1, 4), pick(1, 3), pick(1, 2)});
    script({pick(5, 6)});
    click(w.picWindow[2]);
    EXPECT_EQ(plays(), (QStringList{"play praise3.wav wait", "play tada.wav wait"}));
    EXPECT_FALSE(w.picWindow[2]->isHidden());
    EXPECT_EQ(w.target, 5);
    EXPECT_NE(w.order, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    for (int p = 1; p <= 6; ++p) EXPECT_EQ(w.lblName[p]->text(), w.item[w.order[p]].word);
}

TEST_F(PeekTest, ToggleModeAddsAndRemovesTheWindowsAndTheDoorStaysInFront) {
    shell::options().peekHide = 1;
    FrmPeek& w = openInOrder();
    for (int p = 1; p <= 6; ++p) EXPECT_TRUE(w.picWindow[p]->isHidden());
    script({pick(4, 6)});
    click(w.cmdAsk);
    EXPECT_EQ(shell::options().peekMode, 1);
    EXPECT_EQ(w.target, 4);
    for (int p = 1; p <= 6; ++p) EXPECT_FALSE(w.picWindow[p]->isHidden());
    EXPECT_FALSE(w.lblDisplay->isHidden());
    // The answer behind the door is not seen over it.
    const QObjectList& z = w.children();
    EXPECT_GT(z.indexOf(w.picDoor), z.indexOf(w.lblDisplay));
    EXPECT_GT(z.indexOf(w.picDoor), z.indexOf(w.imgDisplay));

    click(w.cmdAsk);
    EXPECT_EQ(shell::options().peekMode, 0);
    for (int p = 1; p <= 6; ++p) EXPECT_TRUE(w.picWindow[p]->isHidden());
    EXPECT_TRUE(w.imgDisplay->isHidden());
    EXPECT_TRUE(w.lblDisplay->isHidden());
    EXPECT_TRUE(plays().isEmpty());
}

TEST_F(PeekTest, CustomItemsUseTheParentsWordsRecordingsAndPictures) {
    shell::OptionState& o = shell::options();
    o.peekCustom = 1;
    for (int i = 1; i <= 6; ++i) o.customWord[i] = QStringLiteral("WORD%1").arg(i);
    o.customPicture[1] = QStringLiteral("mine.png");
    o.customPicture[2] = QStringLiteral("missing.png");
    QImage img(4, 4, QImage::Format_RGB32);
    img.fill(Qt::green);
    img.save(folder.path("mine.png"));
    script(keepOrder(6));
    FrmPeek& w = openWindow();
    EXPECT_EQ(w.lblName[3]->text(), QStringLiteral("WORD3"));
    EXPECT_FALSE(w.imgHidden[1]->picture().isNull());
    EXPECT_TRUE(w.imgHidden[2]->picture().isNull()) << "a picture that will not load leaves its cell empty";
    click(w.imgHidden[2]);
    click(w.imgHidden[6]);
    EXPECT_EQ(plays(), (QStringList{"play peek2.wav wait", "play peek6.wav wait"}));
}

TEST_F(PeekTest, ShowNamesOffHidesTheSixNamesButTheDoorStillShowsTheTargetsName) {
    shell::OptionState& o = shell::options();
    o.peekShowNames = 0, o.peekMode = 1, o.peekSayQuiz = 0;
    FrmPeek& w = openInOrder({pick(1, 6)});
    for (int p = 1; p <= 6; ++p) EXPECT_TRUE(w.lblName[p]->isHidden());
    EXPECT_FALSE(w.lblDisplay->isHidden());
    click(w.picDoor);
    EXPECT_EQ(w.lblDisplay->text(), QStringLiteral("APPLE"));
    // Without "Say Names in Quiz" only the door is heard, and a click on the
    // target display says nothing.
    click(w.imgDisplay);
    EXPECT_EQ(plays(), (QStringList{"play peek.wav wait"}));
}

}  // namespace
