// The Music window: what each key plays with each instrument, the built-in
// songs and the recorded tune on a virtual clock, the recorder and its limit,
// what outlasts the window and the program, where everything lies, and the
// child's input (any mouse button, double clicks, held keys).
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>

#include <functional>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "activities/music/frmmusic.h"
#include "activities/music/keymap.h"
#include "platform/screen.h"
#include "shell/media.h"
#include "shell/options.h"
#include "shell/session.h"
#include "support/activity_fixture.h"

namespace {

using activities::FrmMusic;
using platform::TRect;
using platform::twipsGeometry;
using testing_support::click;
using testing_support::str;

// A press in picKey at keyboard units (x, y).
void press(FrmMusic& w, double x, double y, Qt::MouseButton b = Qt::LeftButton) {
    // toPx turns keyboard units into widget pixels, so one test position holds at any screen size;
    // toPoint then rounds to a whole pixel.
    QTest::mousePress(w.picKey, b, {}, w.picKey->toPx(x, y).toPoint());
    QTest::mouseRelease(w.picKey, b, {}, w.picKey->toPx(x, y).toPoint());
}
// The middle of white key n (below the black keys) and of black key 10 + k.
void white(FrmMusic& w, int n) { press(w, 100 * n + 50, 850); }
// Black key k has note number 10 + k, so black(w, 6) plays note 16. The point lies 25 units in
// from the key's left edge and high enough to miss the white keys.
void black(FrmMusic& w, int k) { press(w, activities::music::kBlackLeft[k] + 25, 300); }

// pause(d) on a clock of its own: it moves the time on and notes whether the
// song timer was held meanwhile.
class VirtualClock : public platform::Clock {
public:
    // The trace is held by reference and must outlive the clock.
    explicit VirtualClock(testing_support::Trace& t) : trace_(t) {}
    void pause(double seconds) override {
        trace_.add(QStringLiteral("pause %1").arg(seconds));
        // A timer still running during a wait would come due in it. The flag is only raised here;
        // runSong lowers it before each tick. The window is null until open() has set it.
        if (window && window->Timer1->isEnabled()) tickDuringWait = true;
        now += seconds;
        // The exchange empties duringPause before the call, so a pause made inside the callback
        // does not run it a second time. The time has already moved on by then, so the callback
        // sees the end of the wait.
        if (duringPause) std::exchange(duringPause, {})();
    }
    double now = 0;
    std::function<void()> duringPause;  // run once, inside the next pause
    FrmMusic* window = nullptr;
    bool tickDuringWait = false;

private:
    testing_support::Trace& trace_;
};

// Sets up a folder of note files, default music options and the virtual clock around each test.
// Tests open the window with open(), then either call tick() themselves or let runSong drive the
// song. What the window asked for is read back from the trace.
class MusicTest : public testing_support::ActivityTest<FrmMusic> {
protected:
    void SetUp() override {
        ActivityTest::SetUp();
        // Three instruments of 17 notes need 51 files: note n of instrument k is number 17 * k +
        // n, so the funny voice (2) starts at key34.wav. The names are padded to two digits.
        for (int f = 0; f <= 50; ++f) folder.write(QStringLiteral("key%1.wav").arg(f, 2, 10, QLatin1Char('0')), "RIFF");
        // The options are shared by the whole program, so an instrument or tune left by an earlier
        // test would otherwise change what this one plays.
        shell::options().instrument = 0;
        shell::options().song.clear();
        savedClock_ = platform::services().clock;
        platform::services().clock = &clock;
    }
    void TearDown() override {
        // The clock is a member of this fixture and goes away with it, so the services must not
        // keep pointing at it after the test.
        platform::services().clock = savedClock_;
        ActivityTest::TearDown();
    }

    FrmMusic& open() {
        FrmMusic& w = openWindow();
        QApplication::setActiveWindow(&w);
        // The clock looks at this window's Timer1 in each pause, so it has to be told of every
        // newly opened window.
        clock.window = &w;
        // Whatever opening the window traced is dropped, so the tests compare only what follows.
        fakes.trace.clear();
        return w;
    }

    // Plays what the window has started, as the song timer would: a tick one
    // interval after the timer was (re)started, and a tick that fell due
    // during a wait right after it. Each line of the result is the tick's
    // time, the sounds and pauses it asked for and where the finger was.
    QStringList runSong(FrmMusic& w, int maxTicks = 1000) {
        QStringList timeline;
        double due = clock.now + 0.3;
        // maxTicks ends the loop for a song that never stops its timer, so a failure shows as a
        // wrong timeline and not as a hang.
        while (w.Timer1->isEnabled() && maxTicks-- > 0) {
            // After a wait with the timer running, the clock may already be past the due time; the
            // late tick then comes at once and time never runs backwards.
            clock.now = std::max(clock.now, due);
            const double at = clock.now;
            clock.tickDuringWait = false;
            // Remembers where this tick's trace lines begin, so that the line below takes only
            // those and the trace itself stays whole.
            const int from = int(fakes.trace.lines().size());
            w.tick();
            QStringList line{QString::number(at, 'f', 1)};
            line += fakes.trace.lines().mid(from);
            line << (w.imgFinger->isVisible() ? QStringLiteral("finger %1").arg(fingerNote(w)) : QStringLiteral("-"));
            timeline << line.join(u' ');
            const bool waited = clock.now > at;
            // If the timer was held during the wait, it starts afresh afterwards: a rest at 2.4
            // ends at 2.7 and the next tick comes at 3.0. Without a wait, or with the timer left
            // running, the beat goes on from the old due time.
            due = waited && !clock.tickDuringWait ? clock.now + 0.3 : due + 0.3;
        }
        // The stop time includes any wait made in the last tick, so the closing pause of a song
        // shows up here.
        timeline << QStringLiteral("stop %1").arg(clock.now, 0, 'f', 1);
        return timeline;
    }

    // The key under the finger marker's tip.
    static int fingerNote(FrmMusic& w) {
        // The marker's position is used without subtracting the keyboard's own, so it is measured
        // inside picKey. The tip is the middle of the marker's top edge, scaled to the 1000 by
        // 1000 keyboard units; the added 1 puts the point just inside the key below it.
        const TRect key = twipsGeometry(w.picKey), f = twipsGeometry(w.imgFinger);
        return activities::music::noteAt((f.left + f.width / 2.0) * 1000.0 / key.width,
                                         f.top * 1000.0 / key.height + 1);
    }

    // Leaves out pauses and other requests, for tests that care about the sounds alone.
    QStringList plays() const { return fakes.trace.only({QStringLiteral("play")}); }

    // Built on a base class member, which is constructed before this clock and destroyed after it.
    VirtualClock clock{fakes.trace};

private:
    platform::Clock* savedClock_ = nullptr;
};

bool idle(FrmMusic& w) {
    // The resting state of the controls. It does not look at the recording flag, so tests that
    // need that check it separately.
    return w.cmdPlay->isVisible() && w.cmdRecord->isVisible() && !w.cmdStop->isVisible() && !w.cmdPause->isVisible() &&
           !w.Timer1->isEnabled();
}

// ------------------------------------------------------------ Instruments

TEST_F(MusicTest, EachInstrumentPlaysItsOwnFilesAndOnlyTheFunnyVoiceWaits) {
    FrmMusic& w = open();
    for (int k : {0, 1, 2}) {
        SCOPED_TRACE(k);
        fakes.trace.clear();
        click(w.cmdSound[k]);
        white(w, 0);
        white(w, 9);
        black(w, 0);
        black(w, 6);
        const QString mode = k == 2 ? QStringLiteral("wait") : QStringLiteral("nowait");
        QStringList want;
        // Notes 0 and 9 are the outermost white keys, 10 and 16 the first and last black ones, so
        // both ends of each range are covered.
        for (int n : {0, 9, 10, 16}) want << QStringLiteral("play %1 %2").arg(activities::music::noteFile(n, k), mode);
        EXPECT_EQ(str(plays().join(" | ")), str(want.join(" | ")));
        EXPECT_EQ(shell::options().instrument, k);
        EXPECT_TRUE(w.imgCurrent->picture() == w.cmdSound[k]->picture());
        EXPECT_FALSE(w.imgFinger->isVisible()) << "the child's own presses do not move the marker";
    }
}

TEST_F(MusicTest, ChoosingTheCurrentInstrumentAgainChangesNothingAndAnotherStops) {
    shell::options().instrument = 1;
    FrmMusic& w = open();
    QStringList reads;
    // The observer notes each file the window reads. It refers to the local list, so it is taken
    // off again before the test ends.
    shell::setFileObserver([&](shell::MediaFile, const QString& name) { reads << name; });
    click(w.cmdRecord);
    white(w, 3);
    click(w.cmdSound[1]);
    // Choosing the instrument already in use must neither load its files again nor disturb the
    // recording under way.
    EXPECT_TRUE(reads.isEmpty()) << str(reads.join(' '));
    EXPECT_TRUE(w.recording);
    EXPECT_TRUE(w.cmdPause->isVisible());

    click(w.cmdSound[2]);
    shell::setFileObserver({});
    // One read for each of the 17 notes, starting at 17 * 2 = 34.
    EXPECT_EQ(reads.size(), 17);
    EXPECT_EQ(str(reads.value(0)), "key34.wav");
    EXPECT_FALSE(w.recording) << "another instrument stops the recording";
    EXPECT_TRUE(idle(w));
    // A recording opens with a rest, hence the P before the 3, and stopping keeps what was played
    // so far.
    EXPECT_EQ(str(shell::options().song), "P3");
}

TEST_F(MusicTest, MissingNoteFilesAreSilentAndADamagedInstrumentSettingFallsBack) {
    for (int f = 0; f <= 16; ++f)
        QFile::remove(folder.path(QStringLiteral("key%1.wav").arg(f, 2, 10, QLatin1Char('0'))));
    // The value 7 names no instrument and falls back to 0, whose files are the ones just removed.
    // One window thus shows both the fallback and the silence.
    shell::options().instrument = 7;
    FrmMusic& w = open();
    EXPECT_EQ(w.instrument, 0);
    white(w, 4);
    click(w.picButton[3]);
    // With no note to play, the song must still run through and bring the controls back to rest.
    runSong(w);
    EXPECT_TRUE(plays().isEmpty());
    EXPECT_TRUE(idle(w));
}

// ------------------------------------------------------------------ Songs

TEST_F(MusicTest, ABuiltInSongPlaysOnPianoWithTheMarkerOnEachKeyAndRestsLastTwoTicks) {
    // Starts on the funny voice so that the switch to the piano made by a built-in song can be
    // seen.
    shell::options().instrument = 2;
    FrmMusic& w = open();
    click(w.picButton[1]);  // "0044554P3322110P..."
    EXPECT_EQ(w.instrument, 0);
    EXPECT_TRUE(w.cmdStop->isVisible());
    EXPECT_FALSE(w.cmdPlay->isVisible() || w.cmdRecord->isVisible());
    const QStringList t = runSong(w);
    const QStringList start = {
        "0.3 play key00.wav nowait finger 0", "0.6 play key00.wav nowait finger 0",
        "0.9 play key04.wav nowait finger 4", "1.2 play key04.wav nowait finger 4",
        "1.5 play key05.wav nowait finger 5", "1.8 play key05.wav nowait finger 5",
        "2.1 play key04.wav nowait finger 4", "2.4 pause 0.3 -",
        "3.0 play key03.wav nowait finger 3",
    };
    EXPECT_EQ(str(t.mid(0, start.size()).join(" | ")), str(start.join(" | ")));
    // 42 notes and 5 rests: the last note at 0.3 * (42 + 2 * 5), then 0.3 s.
    ASSERT_EQ(t.size(), 48);
    // The last tick both plays its note and makes the closing pause, and the marker is gone when
    // it returns. Index 46 is the 47th tick; the 48th entry is the stop line.
    EXPECT_EQ(str(t.at(46)), "15.6 play key00.wav nowait pause 0.3 -");
    EXPECT_EQ(str(t.at(47)), "stop 15.9");
    EXPECT_TRUE(idle(w));
}

TEST_F(MusicTest, ARestOnlyTuneTakesAboutNineTenthsOfASecond) {
    shell::options().song = QStringLiteral("P");
    FrmMusic& w = open();
    click(w.cmdPlay);
    // The tick at 0.3 waits once for the rest, to 0.6, and once more for the end of the song, to
    // 0.9.
    EXPECT_EQ(str(runSong(w).join(" | ")), "0.3 pause 0.3 pause 0.3 - | stop 0.9");
    EXPECT_TRUE(idle(w));
}

TEST_F(MusicTest, BlackKeysRestsAndStrayCharactersOfARecordedTune) {
    // As a damaged settings file may leave it: anything but a note is a rest.
    shell::options().song = QStringLiteral("A\u00e9G9x");
    FrmMusic& w = open();
    click(w.cmdPlay);
    // The letters A to G are notes 10 to 16. The accented letter rests from 0.6 to 0.9, so G
    // sounds at 1.2. The final x is a rest and the end at once, which gives two pauses from 1.8 to
    // 2.4.
    EXPECT_EQ(str(runSong(w).join(" | ")),
              "0.3 play key10.wav nowait finger 10 | 0.6 pause 0.3 - | "
              "1.2 play key16.wav nowait finger 16 | 1.5 play key09.wav nowait finger 9 | "
              "1.8 pause 0.3 pause 0.3 - | stop 2.4");
}

TEST_F(MusicTest, TheFunnyVoiceWaitsForEachNoteWithTheTimerHeld) {
    shell::options().instrument = 2;
    shell::options().song = QStringLiteral("0P1");
    FrmMusic& w = open();
    click(w.cmdPlay);
    // Notes 0 and 1 come from files 34 and 35. The waiting play does not move the virtual clock,
    // so only the pauses add time: the rest at 0.6 puts the next note at 1.2.
    EXPECT_EQ(str(runSong(w).join(" | ")),
              "0.3 play key34.wav wait finger 0 | 0.6 pause 0.3 - | "
              "1.2 play key35.wav wait pause 0.3 - | stop 1.5");
}

TEST_F(MusicTest, StopInTheMiddleThenPlayPlaysTheRecordedTuneFromItsStart) {
    shell::options().song = QStringLiteral("98");
    FrmMusic& w = open();
    click(w.picButton[2]);
    // Three ticks bring the built-in song well past its first note, so a position left over from
    // it would show when the recorded tune starts.
    w.tick();
    w.tick();
    w.tick();
    click(w.cmdStop);
    EXPECT_TRUE(idle(w));
    EXPECT_FALSE(w.imgFinger->isVisible());
    fakes.trace.clear();
    click(w.cmdPlay);
    EXPECT_EQ(str(runSong(w).join(" | ")),
              "0.3 play key09.wav nowait finger 9 | 0.6 play key08.wav nowait pause 0.3 - | stop 0.9");
}

TEST_F(MusicTest, AnotherPictureDuringASongStartsTheNewSongInTheSameRhythm) {
    FrmMusic& w = open();
    click(w.picButton[7]);  // "00012P..."
    w.tick();
    w.tick();
    click(w.picButton[6]);  // "3345354P..."
    EXPECT_TRUE(w.Timer1->isEnabled());
    // The position goes back to 1 while the timer runs on, so the new song's first note comes at
    // the next beat of the old one.
    EXPECT_EQ(w.position, 1);
    fakes.trace.clear();
    w.tick();
    EXPECT_EQ(str(plays().join(" | ")), "play key03.wav nowait");
}

TEST_F(MusicTest, AnEmptyRecordedTuneStopsAtTheFirstTick) {
    FrmMusic& w = open();
    click(w.cmdPlay);
    // The timer still runs for one interval; the first tick finds no character and stops without a
    // sound or the closing pause.
    EXPECT_EQ(str(runSong(w).join(" | ")), "0.3 - | stop 0.3");
    EXPECT_TRUE(idle(w));
}

// --------------------------------------------------------------- Recorder

TEST_F(MusicTest, TheRecorderKeepsNotesAndRestsAndStopsAtItsTwoHundredAndFirstCharacter) {
    shell::options().song = QStringLiteral("old tune");
    FrmMusic& w = open();
    click(w.cmdRecord);
    EXPECT_TRUE(w.cmdStop->isVisible() && w.cmdPause->isVisible());
    EXPECT_FALSE(w.cmdPlay->isVisible() || w.cmdRecord->isVisible());
    white(w, 0);
    black(w, 2);
    click(w.cmdPause);
    white(w, 9);
    // Record has dropped the old tune and begun with a rest; then come key 0, black key 2 as C,
    // the Pause button's rest and key 9.
    EXPECT_EQ(str(shell::options().song), "P0CP9");
    // The five characters so far and these 195 make exactly 200, the last length at which
    // recording goes on.
    for (int i = 0; i < 195; ++i) white(w, i % 10);
    EXPECT_EQ(shell::options().song.size(), 200);
    EXPECT_TRUE(w.recording) << "200 characters: still recording";
    click(w.cmdPause);
    // The 201st character is still stored, and only then does the recording stop.
    EXPECT_EQ(shell::options().song.size(), 201);
    EXPECT_FALSE(w.recording);
    EXPECT_TRUE(idle(w));
    white(w, 5);
    EXPECT_EQ(shell::options().song.size(), 201) << "the tune so far is kept";
    EXPECT_TRUE(shell::options().song.endsWith(u'P'));

    // Stop by its button keeps the tune too; Record starts a new one.
    click(w.cmdRecord);
    white(w, 1);
    click(w.cmdStop);
    EXPECT_EQ(str(shell::options().song), "P1");
}

TEST_F(MusicTest, ARecordingGrowsOnlyFromTheChildWhileASongPlays) {
    FrmMusic& w = open();
    click(w.cmdRecord);
    click(w.picButton[4]);  // the piano already: the recording goes on
    EXPECT_TRUE(w.recording);
    // The ticks play notes of the built-in song, but none of them may reach the tune. Only the key
    // press between them and the Pause button add to it.
    w.tick();
    white(w, 7);
    w.tick();
    click(w.cmdPause);
    EXPECT_EQ(str(shell::options().song), "P7P");
}

TEST_F(MusicTest, TheTuneAndInstrumentOutlastTheWindowAndTheProgram) {
    FrmMusic& w = open();
    click(w.cmdSound[2]);
    click(w.cmdRecord);
    white(w, 2);
    black(w, 4);
    // The funny voice was chosen above, so this picture changes the instrument, and that is what
    // ends the recording.
    click(w.picButton[1]);  // piano: stops the recording
    click(w.cmdSound[1]);
    w.exit();
    // Destroying the window proves that the tune and instrument live in the shared options and not
    // in the window.
    window.reset();

    FrmMusic& again = open();
    EXPECT_EQ(again.instrument, 1);
    EXPECT_TRUE(again.imgCurrent->picture() == again.cmdSound[1]->picture());
    click(again.cmdPlay);
    // The tune holds notes, not sounds: recorded with the funny voice, it now plays on instrument
    // 1, as files 17 + 2 = 19 and, for E, 17 + 14 = 31.
    EXPECT_EQ(str(runSong(again).join(" | ")),
              "0.3 pause 0.3 - | 0.9 play key19.wav nowait finger 2 | "
              "1.2 play key31.wav nowait pause 0.3 - | stop 1.5");

    QString error;
    ASSERT_TRUE(shell::saveSettings(folder.path("plinkett4.ini"), shell::options(), &error)) << str(error);
    // A fresh state filled from the saved file stands for the next start of the program, so
    // nothing can come from memory.
    shell::OptionState restarted;
    EXPECT_TRUE(shell::loadSettings(folder.path("plinkett4.ini"), restarted).complete);
    EXPECT_EQ(restarted.instrument, 1);
    EXPECT_EQ(str(restarted.song), "P2E");
}

// ----------------------------------------------------------- Exit and keys

TEST_F(MusicTest, LeavingDuringASongByAnyRouteStopsTheTimerAndPlaysNothingMore) {
    for (const char* route : {"exit button", "window manager's close", "close during a rest"}) {
        SCOPED_TRACE(route);
        const std::string r = route;
        FrmMusic& w = open();
        click(w.cmdRecord);
        click(w.picButton[8]);  // "0P12..."
        // This tick plays the leading 0, so the next character is the rest that the third route
        // needs.
        w.tick();
        if (r == "exit button") {
            click(w.cmdExit);
        } else if (r == "window manager's close") {
            w.close();
        } else {
            // The close happens inside the wait of the next tick, so tick() goes on running in a
            // window that has already been closed and must notice it.
            clock.duringPause = [&w] { w.close(); };
            fakes.trace.clear();
            w.tick();
            EXPECT_EQ(str(fakes.trace.lines().join(" | ")), "pause 0.3") << "nothing after the rest";
        }
        EXPECT_FALSE(w.Timer1->isEnabled());
        EXPECT_FALSE(w.isVisible());
        EXPECT_FALSE(w.recording);
        fakes.trace.clear();
        // Calls the tick by hand, as a late timer event would: on a closed window it must ask for
        // nothing.
        w.tick();
        EXPECT_TRUE(fakes.trace.lines().isEmpty());
    }
}

TEST_F(MusicTest, F1OpensHelpOnceWhileHeldAndOtherKeysPressNothing) {
    FrmMusic& w = open();
    QTest::keyClick(&w, Qt::Key_F1);
    // The last argument marks the event as an automatic repeat, as a held key sends it; it must
    // not open the help again.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(&w, &repeat);
    // Space and Return could press a focused button and Tab could move the focus, while 5 and P
    // are characters of a tune. None of them may do anything here.
    for (auto key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Tab, Qt::Key_5, Qt::Key_P}) QTest::keyClick(&w, key);
    EXPECT_EQ(str(fakes.trace.lines().join(" | ")), "help 9");
    EXPECT_TRUE(idle(w));
    EXPECT_EQ(shell::options().instrument, 0);
}

TEST_F(MusicTest, EveryMouseButtonAndBothPressesOfADoubleClickPlayAKey) {
    FrmMusic& w = open();
    press(w, 150, 900, Qt::RightButton);
    press(w, 250, 900, Qt::MiddleButton);
    // A double click as Qt delivers it (the second press comes with a
    // double-click event), and with the second press itself left out.
    const QPoint at = w.picKey->toPx(500, 300).toPoint();
    // Each round must sound the key twice, four times in all. In the first round the double-click
    // event follows a press that has already played and must add nothing; in the second it is the
    // only sign of the second press.
    for (bool secondPress : {true, false}) {
        QTest::mousePress(w.picKey, Qt::LeftButton, {}, at);
        QTest::mouseRelease(w.picKey, Qt::LeftButton, {}, at);
        if (secondPress) QTest::mousePress(w.picKey, Qt::LeftButton, {}, at);
        QMouseEvent dbl(QEvent::MouseButtonDblClick, at, w.picKey->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                        Qt::NoModifier);
        QApplication::sendEvent(w.picKey, &dbl);
        QTest::mouseRelease(w.picKey, Qt::LeftButton, {}, at);
    }
    // A press on the marker is a press on the key below it.
    w.showFinger(4);
    press(w, 450, 850);
    EXPECT_EQ(str(plays().join(" | ")),
              "play key01.wav nowait | play key02.wav nowait | play key13.wav nowait | "
              "play key13.wav nowait | play key13.wav nowait | play key13.wav nowait | play key04.wav nowait");
}

// ---------------------------------------------------------------- Layout

TEST_F(MusicTest, LayoutOnTwoScreensAndTheProgramWideClientSize) {
    struct Screen {
        int w, h;
        // The layout grid in twips: U is a 40th of the screen's width and V a 25th of its height,
        // at 15 twips to the pixel. For 1024 by 768 that is 15360 / 40 = 384 and 11520 / 25 =
        // 460.8, rounded to 461.
        platform::Twips U, V;
    };
    for (const Screen s : {Screen{1024, 768, 384, 461}, Screen{1920, 1080, 720, 648}}) {
        SCOPED_TRACE(s.w);
        useScreen(s.w, s.h, 2);
        FrmMusic& w = open();
        const platform::Twips U = s.U, V = s.V;
        EXPECT_EQ(w.U, U);
        EXPECT_EQ(w.V, V);
        EXPECT_EQ(shell::runValues().clientWidth, s.w * 15);
        EXPECT_EQ(shell::runValues().clientHeight, s.h * 15);
        // Four pictures of 10 U fill a row of 40 U, so number 6, counting from 1, is the second in
        // the second row.
        EXPECT_EQ(twipsGeometry(w.picButton[6]), (TRect{10 * U, 8 * V, 10 * U, 8 * V}));
        EXPECT_EQ(twipsGeometry(w.pnlControl), (TRect{0, 16 * V, 9 * U, 11 * V}));
        const platform::Twips top0 = platform::whole(0.25 * V);
        EXPECT_EQ(twipsGeometry(w.cmdSound[2]), (TRect{platform::whole(0.75 * V), top0 + 4 * V, 3 * U, 2 * V}));
        EXPECT_EQ(twipsGeometry(w.cmdExit),
                  (TRect{platform::whole(0.75 * V), platform::whole(6.5 * V), 3 * U, platform::whole(2.5 * V)}));
        EXPECT_EQ(twipsGeometry(w.imgCurrent), (TRect{platform::whole(5.25 * U), top0, 3 * U, 2 * V}));
        // Stop lies exactly on Play, and Pause on Record below, so only one button of each pair
        // may be visible at a time.
        EXPECT_EQ(twipsGeometry(w.cmdStop), twipsGeometry(w.cmdPlay));
        EXPECT_EQ(twipsGeometry(w.cmdPlay).top, platform::whole(top0 + 2 * V + 0.5 * V));
        EXPECT_EQ(twipsGeometry(w.cmdPause), twipsGeometry(w.cmdRecord));
        EXPECT_EQ(twipsGeometry(w.cmdRecord).top, platform::whole(top0 + 4 * V + 0.5 * V));
        EXPECT_EQ(twipsGeometry(w.picKey), (TRect{9 * U, 16 * V, 31 * U, 9 * V}));
        // A 20th of the keyboard's width is half a white key, as ten white keys share the width.
        EXPECT_EQ(twipsGeometry(w.imgFinger).width, platform::whole(31 * U / 20.0));
        EXPECT_EQ(twipsGeometry(w.imgFinger).height, platform::whole(9 * V / 4.0));
        EXPECT_EQ(str(w.windowTitle()), "Plinkett - Music");
    }
}

TEST_F(MusicTest, TheKeyboardIsDrawnSharplyWithOutlinesThatGrowWithTheScreen) {
    for (const QSize s : {QSize(1024, 768), QSize(3840, 2160)}) {
        SCOPED_TRACE(s.width());
        useScreen(s.width(), s.height(), 2);
        FrmMusic& w = open();
        const QImage img = w.picKey->snapshot();
        auto at = [&](double x, double y) {
            const QPointF p = w.picKey->toPx(x, y);
            // A point on the far edge, at 1000 units, would map one pixel outside the image, so it
            // is held to the last column or row.
            return img.pixelColor(std::min(int(p.x()), img.width() - 1), std::min(int(p.y()), img.height() - 1));
        };
        for (int n = 0; n < 10; ++n) EXPECT_EQ(at(100 * n + 50, 850), QColor(Qt::white)) << "white key " << n;
        for (int left : activities::music::kBlackLeft) EXPECT_EQ(at(left + 25, 330), QColor(Qt::black)) << left;
        EXPECT_EQ(at(300, 300), QColor(Qt::black)) << "the edge between white keys 2 and 3";
        EXPECT_EQ(at(300, 900), QColor(Qt::black));
        // Only pure black and white: no blurred edges.
        int grey = 0, outline = 0;
        // At 900 units the row runs below the black keys, so any black pixel in it belongs to an
        // outline.
        const int row = int(w.picKey->toPx(0, 900).y());
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, row);
            // The comparison counts as 1 for a pixel that is neither pure white nor pure black, so
            // smoothing at any edge would make the sum positive.
            grey += c != QColor(Qt::white) && c != QColor(Qt::black);
            outline += c == QColor(Qt::black);
        }
        EXPECT_EQ(grey, 0);
        // Nine inner edges at least a pen wide: 2 pixels, 6 on the large screen.
        EXPECT_GE(outline, 9 * (s.width() > 2000 ? 6 : 2)) << "outline pixels along a row";
        // A keyboard given another size is drawn again at that size.
        w.picKey->resize(w.picKey->width() / 2, w.picKey->height());
        const QImage half = w.picKey->snapshot();
        // toPx follows the new width, so the same keyboard units must find the same edge in the
        // smaller picture; an old drawing kept or cut off would miss it.
        const QPointF edge = w.picKey->toPx(300, 300);
        EXPECT_EQ(half.pixelColor(edge.toPoint()), QColor(Qt::black)) << "the edge between white keys 2 and 3";
        EXPECT_EQ(half.pixelColor(w.picKey->toPx(450, 850).toPoint()), QColor(Qt::white));
    }
}

}  // namespace
