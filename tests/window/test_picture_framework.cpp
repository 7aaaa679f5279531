// What every picture activity shares: the quiz protocol on a fixed board,
// silence without wave files, help, the finger pointer, and every way out
// of the window leading back to the menu.
#include <QEventLoop>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "activities/picture/frmanim.h"
#include "activities/picture/frmcolor.h"
#include "activities/picture/frmlet.h"
#include "activities/picture/frmnum.h"
#include "activities/picture/frmshape.h"
#include "activities/register.h"
#include "platform/screen.h"
#include "platform/wait.h"
#include "shell/activity.h"
#include "shell/frmmenu.h"
#include "shell/media.h"
#include "shell/options.h"
#include "shell/session.h"
#include "support/activity_fixture.h"
#include "support/bitmaps.h"

namespace {

using activities::FrmAnim;
using activities::PictureActivity;
using testing_support::click;
using testing_support::pick;

class FrameworkTest : public testing_support::ActivityFixture {
protected:
    void TearDown() override {
        shell::clearActivities();
        ActivityFixture::TearDown();
    }
};

// A fixed board of four cells whose hooks write what they do into the trace.
class FixedBoard : public PictureActivity {
public:
    FixedBoard(testing_support::Trace& trace, int& mode)
        : PictureActivity(Setup{"Plinkett - Test", 1, Qt::white, &mode, Board::Fixed, 4}), trace_(trace) {}
    void layout() override { layoutFrame(); }

protected:
    void loadItems() override {
        readQuizSounds();
        for (int i = 1; i <= 4; ++i) item_[i] = platform::SoundData{"RIFF", QStringLiteral("item%1.wav").arg(i)};
    }
    void setQuestionVisible(bool quiz) override { trace_.add(quiz ? "question shown" : "question hidden"); }
    void writeQuestion() override { trace_.add(QStringLiteral("write %1").arg(target)); }
    void speakQuestion() override { shell::play(item_[target]); }
    void answer(int p) override { shell::play(item_[p]); }
    void showBig(int i) override { trace_.add(QStringLiteral("big %1").arg(i)); }
    void hideBig() override { trace_.add("hide big"); }

private:
    testing_support::Trace& trace_;
    std::array<platform::SoundData, 5> item_;
};

TEST_F(FrameworkTest, FixedBoardShowsTheBigCellForARightAnswer) {
    writeQuizWaves();
    int mode = 1;
    fakes.random.scripted = {pick(2, 4), pick(4, 5), pick(2, 4)};
    FixedBoard w(fakes.trace, mode);
    w.open();
    w.choose(0);  // outside the board: ignored
    w.choose(5);
    w.choose(3);
    w.choose(2);
    EXPECT_EQ(fakes.trace.lines().join(" | ").toStdString(),
              QStringList({"question shown", "write 2", "pause 1", "play item2.wav wait",      // Open in quiz mode
                           "play uhoh.wav wait",                                               // 3 is wrong
                           "big 2", "play praise4.wav wait", "play tada.wav wait", "pause 1",  // 2 is right
                           "hide big", "write 2", "pause 1", "play item2.wav wait"})  // the same may come again
                  .join(" | ")
                  .toStdString());
    EXPECT_EQ(fakes.random.seeds, 1);
    EXPECT_EQ(platform::Screen::instance().pointer(), platform::Screen::Pointer::Custom);
}

TEST_F(FrameworkTest, WithoutWaveFilesEveryActivityOpensAndAnswersSilently) {
    // The run folder holds no wave file at all, so the praise is silent too.
    shell::runValues().praise = {};
    shell::OptionState& o = shell::options();
    struct Case {
        const char* name;
        int& mode;
        std::function<std::unique_ptr<PictureActivity>()> make;
    };
    const Case cases[] = {
        {"Letters", o.letMode, [] { return std::make_unique<activities::FrmLet>(); }},
        {"Numbers", o.numMode, [] { return std::make_unique<activities::FrmNum>(); }},
        {"Shapes", o.shaMode, [] { return std::make_unique<activities::FrmShape>(); }},
        {"Colors", o.colMode, [] { return std::make_unique<activities::FrmColor>(); }},
        {"Animals", o.aniMode, [] { return std::make_unique<FrmAnim>(FrmAnim::Activity::Animals); }},
        {"Sounds", o.souMode, [] { return std::make_unique<FrmAnim>(FrmAnim::Activity::Sounds); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fakes.trace.clear();
        c.mode = 1;
        const std::unique_ptr<PictureActivity> w = c.make();
        w->open();
        ASSERT_TRUE(w->isVisible());
        // Every part of every cell that shows (cells, names, letters, pictures,
        // the sky's clouds), in quiz mode and again in browse mode.
        auto clickEveryCell = [&] {
            for (QWidget* part : w->findChildren<QWidget*>()) {
                static const QRegularExpression cellPart(
                    QStringLiteral("^(picHidden|lblName|picLetter|picObject|picSun|picChoice)\\d+$"));
                if (cellPart.match(part->objectName()).hasMatch() && part->isVisibleTo(w.get())) click(part);
            }
        };
        clickEveryCell();
        click(w->cmdRepeat);
        click(w->cmdAsk);
        clickEveryCell();
        EXPECT_EQ(c.mode, 0);
        EXPECT_TRUE(w->isVisible());
        EXPECT_TRUE(fakes.trace.only({"play"}).isEmpty()) << fakes.trace.only({"play"}).join(", ").toStdString();
        EXPECT_FALSE(fakes.trace.only({"pause"}).isEmpty());  // the questions were still asked
    }
}

TEST_F(FrameworkTest, F1OpensHelpAtTheActivitysTopic) {
    for (auto [a, topic] : {std::pair{FrmAnim::Activity::Animals, 5}, std::pair{FrmAnim::Activity::Sounds, 6}}) {
        fakes.trace.clear();
        FrmAnim w(a);
        w.open();
        QApplication::setActiveWindow(&w);
        QTest::keyClick(&w, Qt::Key_F1);
        EXPECT_EQ(fakes.trace.only({"help"}).join(" | ").toStdString(), "help " + std::to_string(topic));
    }
}

// Every way out of an activity shows the menu again and drops the window.
TEST_F(FrameworkTest, ExitButtonAndWindowCloseReturnToTheMenu) {
    activities::registerAll();
    shell::FrmMenu menu;
    for (int index : {5, 6})
        for (bool byWindowManager : {false, true}) {
            SCOPED_TRACE(testing::Message() << "activity " << index << (byWindowManager ? " closed" : " exit button"));
            menu.openActivity(index);
            QPointer<PictureActivity> w = qobject_cast<PictureActivity*>(menu.current());
            ASSERT_TRUE(w);
            ASSERT_TRUE(w->isVisible());
            // The menu goes once the activity has painted over it.
            EXPECT_TRUE(QTest::qWaitFor([&] { return !menu.isVisible(); }));
            click(w->cmdAsk);  // quiz mode, kept after the window is gone
            if (byWindowManager)
                w->close();
            else
                click(w->cmdExit);
            EXPECT_TRUE(menu.isVisible());
            EXPECT_EQ(menu.current(), nullptr);
            EXPECT_TRUE(QTest::qWaitFor([&] { return w.isNull(); }));
            int& mode = index == 5 ? shell::options().aniMode : shell::options().souMode;
            EXPECT_EQ(mode, 1);
            mode = 0;
        }
}

// A window built ahead of its visit and then opened is the window a click
// builds and opens: every control where it is, shown or hidden alike, the
// window on the screen, and what it shows.
TEST_F(FrameworkTest, AWindowBuiltAheadOpensAsOneBuiltOnTheClick) {
    activities::registerAll();
    const auto controls = [](QWidget& w) {
        QStringList out;
        for (const QWidget* c : w.findChildren<QWidget*>())
            out << QStringLiteral("%1 %2,%3 %4x%5 %6")
                       .arg(c->objectName())
                       .arg(c->x())
                       .arg(c->y())
                       .arg(c->width())
                       .arg(c->height())
                       .arg(c->isVisibleTo(&w) ? "shown" : "hidden");
        return out.join(u'\n').toStdString();
    };
    for (int i = 1; i <= int(shell::menuButtons().size()); ++i) {
        SCOPED_TRACE(testing::Message() << "activity " << i);
        std::unique_ptr<shell::ActivityWindow> onClick(shell::createActivity(i));
        std::unique_ptr<shell::ActivityWindow> ahead(shell::createActivity(i));
        ASSERT_TRUE(onClick && ahead);
        // Every draw the same, wherever it falls: the deals are alike.
        const auto sameDraws = [&] {
            fakes.random.scripted.clear();
            script(testing_support::keepOrder(200));
        };
        sameDraws();
        ahead->prepare();
        EXPECT_FALSE(ahead->isVisible());
        sameDraws();
        onClick->open();
        const std::string expected = controls(*onClick);
        const QImage expectedLook = onClick->grab().toImage();
        onClick.reset();
        sameDraws();
        ahead->open();
        EXPECT_TRUE(ahead->isVisible());
        EXPECT_EQ(ahead->geometry(), QRect(0, 0, 1024, 768));
        EXPECT_EQ(controls(*ahead), expected);
        // Its copies made ahead show what the pictures drawn anew show, but
        // for the rounding of their smoothed edges (blended twice, through
        // the copy: three levels of 255 at most).
        const QImage look = ahead->grab().toImage();
        EXPECT_LE(testing_support::worstDifference(look, expectedLook), 3);
        // A paint of a part (a door opening, a cell dealt) shows there what
        // the whole window's paint shows.
        const QRegion part = QRegion(100, 650, 300, 80) + QRegion(700, 20, 60, 700);
        QImage parts(look.size(), look.format());
        parts.setDevicePixelRatio(look.devicePixelRatio());
        parts.fill(Qt::black);
        ahead->render(&parts, part.boundingRect().topLeft(), part);
        const int dpr = int(look.devicePixelRatio());
        for (const QRect& r : part) {
            const QRect pixels(r.topLeft() * dpr, r.size() * dpr);
            EXPECT_EQ(parts.copy(pixels), look.copy(pixels)) << r.x() << "," << r.y();
        }
    }
}

// A player that runs something when a given sound starts, standing in for a
// close that arrives while a sound plays.
class SoundWithEvent : public platform::SoundPlayer {
public:
    explicit SoundWithEvent(testing_support::Trace& t) : trace_(t) {}
    bool isPlaying() const override { return false; }
    QString when;
    std::function<void()> event;

protected:
    void doPlay(const platform::SoundData& d, platform::PlayMode) override {
        trace_.add("play " + d.name);
        if (d.name == when && event) std::exchange(event, nullptr)();
    }
    void doStop() override {}

private:
    testing_support::Trace& trace_;
};

// Leaving during an answer, by the window's Exit or the window manager's
// close, goes back to the menu at once: the rest of the answer runs out
// silent and without its pauses, and the window goes once its code is over;
// what is clicked meanwhile goes nowhere.
TEST_F(FrameworkTest, LeavingDuringASoundGoesAtOnceAndTheRestIsSilent) {
    for (const char* f : {"b.wav", "ball.wav", "uhoh.wav", "tada.wav"}) folder.write(f, "RIFF");
    activities::registerAll();
    shell::FrmMenu menu;
    SoundWithEvent sound(fakes.trace);
    platform::services().sound = &sound;
    shell::options().letMode = 0;
    shell::options().letPicture = 1;  // the letter, then its word
    for (bool byWindowManager : {false, true}) {
        SCOPED_TRACE(byWindowManager ? "closed" : "exit button");
        fakes.trace.clear();
        menu.openActivity(1);
        QPointer<activities::FrmLet> w = qobject_cast<activities::FrmLet*>(menu.current());
        ASSERT_TRUE(w);
        // The letter's sound is waited for; the leaving comes during that wait.
        sound.when = "B.wav";
        bool menuDuringAnswer = false;
        sound.event = [&] {
            platform::Wait wait;
            QTimer::singleShot(0, [&] {
                if (byWindowManager)
                    w->close();
                else
                    click(w->cmdExit);
                menuDuringAnswer = menu.isVisible() && !menu.current();
                // A click that reaches the menu before the left window's steps
                // are over was made at that window: it opens nothing.
                click(menu.picButton[2]);
                wait.finish();
            });
            wait.run();
        };
        click(w->picLetter[2]);
        EXPECT_TRUE(menuDuringAnswer);
        // The word after the letter, and the pauses around it, never came.
        EXPECT_EQ(fakes.trace.only({"play", "pause"}).join(" | ").toStdString(), "play B.wav");
        EXPECT_TRUE(QTest::qWaitFor([&] { return w.isNull(); }));
        // Once the program waits for input again (an event loop that blocks),
        // sounds are heard again.
        QEventLoop idle;
        QTimer::singleShot(20, &idle, &QEventLoop::quit);
        idle.exec();
        EXPECT_FALSE(sound.silenced());
        EXPECT_EQ(menu.current(), nullptr);
    }
}

}  // namespace
