// The sound editor: the list, playing, recording with its five-second limit,
// and every way a recording can come to nothing leaving the old sound whole.
#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QTest>

#include <functional>
#include <utility>

#include <gtest/gtest.h>

#include "platform/wave.h"
#include "shell/activity.h"
#include "shell/frmsedit.h"
#include "shell/media.h"
#include "shell/options.h"
#include "shell/session.h"
#include "support/activity_fixture.h"

namespace {

using shell::FrmSEdit;
using shell::parseSoundList;
using testing_support::click;
using testing_support::str;

// These tests press the sound editor's own widgets and compare three things afterwards: the trace
// of player and recorder calls, the visible controls, and the bytes left in the folder. SetUp()
// writes a list of three sounds and an old cat.wav, and open() then builds the window and clears
// the trace. The window reaches its player and recorder through platform::services(), so a test
// that puts in a local recorder must restore the shared one before the local goes out of scope.
// The last test needs no window and gives text straight to the list parser.
const QByteArray kList = "\"cat.wav\",\"Cat\"\r\n\"praise1.wav\",\"Well done\"\r\n\"dog.wav\",\"Dog\"\r\n";
const QByteArray kOldCat = "RIFF old cat";

// A player that also notes what the editor showed while the sound played.
class WatchingSound : public testing_support::FakeSound {
public:
    // The same trace goes to FakeSound and into trace_, so the player's lines and those from
    // look() form one list in the order they happened.
    explicit WatchingSound(testing_support::Trace& t) : FakeSound(t), trace_(t) {}
    // Left empty, nothing extra is noted. A callable that holds a window by reference must not run
    // after that window is gone.
    std::function<QString()> look;

protected:
    // The base notes the play first, so each screen text stands right after its sound, as in "play
    // cat.wav wait, lblPlay | Playing ...".
    void doPlay(const platform::SoundData& d, platform::PlayMode m) override {
        FakeSound::doPlay(d, m);
        if (look) trace_.add(look());
    }

private:
    testing_support::Trace& trace_;
};

// A recorder whose takes cannot be written.
class FailingRecorder : public testing_support::FakeRecorder {
public:
    using FakeRecorder::FakeRecorder;
    // captures goes off before the base stop() runs, the same switch the "nothing captured" case
    // turns off, and the base's own result is replaced by SaveFailed.
    platform::RecordResult stop() override {
        captures = false;
        FakeRecorder::stop();
        return platform::RecordResult::SaveFailed;
    }
    // The editor puts this after its own sentence, giving "The recording could not be saved. The
    // disk is full."
    QString lastError() const override { return QStringLiteral("The disk is full."); }
};

// A recorder whose stop and start deliver a click held meanwhile, as closing
// and opening the sound system's streams do.
class ClickingRecorder : public testing_support::FakeRecorder {
public:
    using FakeRecorder::FakeRecorder;
    // The held click arrives before the base start() runs, while the recorder has not yet noted a
    // recording.
    bool start(const QString& path, const QString& templatePath) override {
        deliver();
        return FakeRecorder::start(path, templatePath);
    }
    platform::RecordResult stop() override {
        deliver();
        return FakeRecorder::stop();
    }
    std::function<void()> held;

private:
    void deliver() {
        // exchange() empties held before the call is made. A click that leads back into start() or
        // stop() therefore finds nothing to deliver and cannot loop, and a test must fill held
        // again for each delivery.
        if (held) std::exchange(held, {})();
    }
};

class SoundEditorTest : public testing_support::ActivityFixture {
protected:
    // The player is put in after the base SetUp(), so that this one is in place when a window
    // opens.
    void SetUp() override {
        ActivityFixture::SetUp();
        folder.write("pedit4.ini", kList);
        folder.write("cat.wav", kOldCat);
        platform::services().sound = &watching;
    }
    void TearDown() override {
        // The pointer is null if the test already destroyed its window, and deleting null does
        // nothing. The window goes before the base takes the fixture down.
        delete editor.data();
        ActivityFixture::TearDown();
    }
    // The cast is unchecked and relies on openDialog() making a FrmSEdit for this id. Clearing the
    // trace here makes it start with the test's first action.
    FrmSEdit& open() {
        editor = static_cast<FrmSEdit*>(shell::openDialog(shell::WindowId::SoundEditor, nullptr));
        fakes.trace.clear();
        return *editor;
    }
    // What a parent can press now.
    static QString state(const FrmSEdit& w) {
        QStringList on;
        for (QWidget* c : std::initializer_list<QWidget*>{w.cmdPlay, w.cmdRecord, w.cmdStop, w.lblPlay, w.lblRecord})
            if (c->isVisible()) on << c->objectName();
        for (QWidget* c : std::initializer_list<QWidget*>{w.lstFiles, w.cmdHelp, w.cmdExit})
            if (!c->isEnabled()) on << "no " + c->objectName();
        return on.join(' ') + " | " + w.lblPlay->text();
    }
    std::string trace() const { return str(fakes.trace.lines().join(", ")); }
    WatchingSound watching{fakes.trace};
    // A QPointer turns null when the window is destroyed by whatever route, which both TearDown()
    // and the leaving test depend on.
    QPointer<FrmSEdit> editor;
    const QString idle = QStringLiteral("cmdPlay cmdRecord lblPlay lblRecord | Play");
    const QString recording = QStringLiteral("cmdStop lblRecord no lstFiles no cmdHelp no cmdExit | Play");
};

TEST_F(SoundEditorTest, OpensWithTheListInFileOrderAndTheFirstSelectedSilently) {
    FrmSEdit& w = open();
    ASSERT_EQ(w.lstFiles->count(), 3);
    EXPECT_EQ(w.lstFiles->item(0)->text(), "Cat");
    EXPECT_EQ(w.lstFiles->item(2)->text(), "Dog");
    EXPECT_EQ(w.lstFiles->currentRow(), 0);
    EXPECT_EQ(w.selectedEntry, 0);
    EXPECT_TRUE(fakes.trace.lines().isEmpty()) << str(fakes.trace.lines().join(", "));
    EXPECT_EQ(str(state(w)), str(idle));
    EXPECT_EQ(w.windowTitle(), "Plinkett Sound Editor");
}

TEST_F(SoundEditorTest, PlayShowsPlayingWhileTheSoundPlaysAndADoubleClickPlaysItsLine) {
    folder.write("dog.wav", "RIFF dog");
    FrmSEdit& w = open();
    watching.look = [&w] { return state(w); };
    click(w.cmdPlay);
    // The rectangle is in viewport coordinates, so the mouse events go to the viewport and not to
    // the list itself.
    const QRect dog = w.lstFiles->visualItemRect(w.lstFiles->item(2));
    // A double click is a click (which selects) and then the double click.
    QTest::mouseClick(w.lstFiles->viewport(), Qt::LeftButton, {}, dog.center());
    QTest::mouseDClick(w.lstFiles->viewport(), Qt::LeftButton, {}, dog.center());
    // Two plays are expected from three actions: the button plays the selected cat.wav, the single
    // click only selects, and the double click plays dog.wav.
    EXPECT_EQ(trace(), "play cat.wav wait, lblPlay | Playing ..., play dog.wav wait, lblPlay | Playing ...");
    EXPECT_EQ(w.selectedEntry, 2);
    EXPECT_EQ(str(state(w)), str(idle));
}

TEST_F(SoundEditorTest, RecordThenStopReplacesTheSoundAndPlaysItBack) {
    FrmSEdit& w = open();
    // SetUp() writes no dog.wav, so this take also shows that a listed sound without a file can be
    // recorded.
    w.lstFiles->setCurrentRow(2);
    click(w.cmdRecord);
    EXPECT_EQ(trace(), "record dog.wav");
    EXPECT_EQ(str(state(w)), str(recording));
    EXPECT_TRUE(w.Timer1->isEnabled());
    EXPECT_EQ(w.Timer1->interval(), 5000);
    // Help is off while the microphone is open, and the entry being recorded stays the one played back.
    QApplication::setActiveWindow(&w);
    QTest::keyClick(&w, Qt::Key_F1);
    // A disabled list refuses the user but not code, so the selection really moves to Cat here.
    // Stop must still save and play dog.wav and leave cat.wav alone.
    w.lstFiles->setCurrentRow(0);
    click(w.cmdStop);
    EXPECT_EQ(trace(), "record dog.wav, record stop, play dog.wav wait");
    EXPECT_EQ(folder.read("dog.wav"), fakes.recorder.take);
    EXPECT_EQ(folder.read("cat.wav"), kOldCat);
    EXPECT_FALSE(w.Timer1->isEnabled()) << "the limit would stop a later recording early";
    EXPECT_EQ(str(state(w)), str(idle));
    QTest::keyClick(&w, Qt::Key_F1);
    EXPECT_EQ(fakes.trace.lines().last(), "help 11");
}

TEST_F(SoundEditorTest, TheFiveSecondLimitEndsTheRecordingLikeStop) {
    FrmSEdit& w = open();
    click(w.cmdRecord);
    // The tick is sent by hand, which tests the limit without waiting out the 5000 ms.
    emit w.Timer1->tick();
    EXPECT_EQ(trace(), "record cat.wav, record stop, play cat.wav wait");
    EXPECT_EQ(folder.read("cat.wav"), fakes.recorder.take);
    EXPECT_EQ(str(state(w)), str(idle));
}

TEST_F(SoundEditorTest, ARecordingThatComesToNothingKeepsTheOldSound) {
    FailingRecorder failing(fakes.trace);
    const auto pressStop = [](FrmSEdit& w) { click(w.cmdStop); };
    // setUp runs before the window opens and then runs after Record is pressed; trace is what the
    // two together must leave.
    struct Case {
        const char* what;
        std::function<void()> setUp;
        std::function<void(FrmSEdit&)> then;  // after Record
        QStringList trace;
    };
    // With available off the attempt ends at Record, so no stop is traced. With opens off nobody
    // presses Stop: the case waits up to 2000 ms for recording() to turn false, and the stop in
    // its trace comes from the editor.
    const Case cases[] = {
        {"no microphone",
         [this] { fakes.recorder.available = false; },
         [](FrmSEdit&) {},
         {"record cat.wav", "message Plinkett Sound Editor: No microphone was found."}},
        // The take ends by itself, without Stop.
        {"the microphone never opens",
         [this] { fakes.recorder.opens = false; },
         [](FrmSEdit& w) { EXPECT_TRUE(QTest::qWaitFor([&w] { return !w.recording(); }, 2000)); },
         {"record cat.wav", "record stop", "message Plinkett Sound Editor: No microphone was found."}},
        {"nothing captured",
         [this] { fakes.recorder.captures = false; },
         pressStop,
         {"record cat.wav", "record stop", "message Plinkett Sound Editor: Nothing was recorded."}},
        {"the file cannot be written",
         [&failing] { platform::services().recorder = &failing; },
         pressStop,
         {"record cat.wav", "record stop",
          "message Plinkett Sound Editor: The recording could not be saved. The disk is full."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one recorder and each spoils one thing, so every switch and the service
        // pointer are put back first.
        fakes.recorder.available = fakes.recorder.captures = fakes.recorder.opens = true;
        platform::services().recorder = &fakes.recorder;
        c.setUp();
        FrmSEdit& w = open();
        click(w.cmdRecord);
        c.then(w);
        EXPECT_EQ(str(fakes.trace.lines().join(", ")), str(c.trace.join(", ")));
        EXPECT_EQ(folder.read("cat.wav"), kOldCat);
        EXPECT_EQ(str(state(w)), str(idle));
        EXPECT_FALSE(w.Timer1->isEnabled());
        EXPECT_FALSE(w.recording());
        // The next case needs a new window, and this one must go before the recorder behind it is
        // changed.
        delete editor.data();
    }
    // The last case leaves the service pointing at the local failing recorder, which dies with
    // this function.
    platform::services().recorder = &fakes.recorder;
}

TEST_F(SoundEditorTest, ClicksDeliveredWhileTheMicrophoneOpensOrClosesStartAndStopNothingTwice) {
    ClickingRecorder clicking(fakes.trace);
    platform::services().recorder = &clicking;
    FrmSEdit& w = open();
    // A burst on the button under the pointer: whichever of Record and Stop is showing there.
    const auto burst = [&w] {
        for (QAbstractButton* b :
             {static_cast<QAbstractButton*>(w.cmdRecord), static_cast<QAbstractButton*>(w.cmdStop)})
            if (b->isVisible()) click(b);
    };
    clicking.held = burst;
    click(w.cmdRecord);
    // A second start would show as another "record cat.wav", and a Stop that got through as
    // "record stop".
    EXPECT_EQ(trace(), "record cat.wav");
    EXPECT_EQ(str(state(w)), str(recording));
    // The first delivery emptied held, so it is loaded again for the click that arrives while the
    // recorder stops.
    clicking.held = burst;
    click(w.cmdStop);
    EXPECT_EQ(trace(), "record cat.wav, record stop, play cat.wav wait");
    EXPECT_EQ(str(state(w)), str(idle));
    platform::services().recorder = &fakes.recorder;
}

TEST_F(SoundEditorTest, LeavingWhileRecordingThrowsTheTakeAway) {
    const std::pair<const char*, std::function<void(FrmSEdit&)>> ways[] = {
        {"the window manager's close", [](FrmSEdit& w) { w.close(); }},
        {"the program ending", [](FrmSEdit& w) { delete &w; }},
    };
    for (const auto& [what, leave] : ways) {
        SCOPED_TRACE(what);
        FrmSEdit& w = open();
        click(w.cmdRecord);
        leave(w);
        // Closing may only post the window's deletion, and no event loop runs here to carry it
        // out, so posted deletions are delivered by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(editor.isNull());
        // The take must end in cancel and not stop, with nothing played back.
        EXPECT_EQ(trace(), "record cat.wav, record cancel");
        EXPECT_FALSE(fakes.recorder.isRecording());
        EXPECT_EQ(folder.read("cat.wav"), kOldCat);
    }
}

TEST_F(SoundEditorTest, ARecordedPraiseSoundIsHeardAtOnce) {
    FrmSEdit& w = open();
    w.lstFiles->setCurrentRow(1);
    click(w.cmdRecord);
    click(w.cmdStop);
    // Row 1 is praise1.wav. The copy held in memory must change too, not just the file.
    EXPECT_EQ(shell::runValues().praise[1].bytes, fakes.recorder.take);
}

TEST_F(SoundEditorTest, ARecordingReplacesTheFileTheActivitiesFindWhateverItsCase) {
    folder.write("DOG.WAV", "RIFF old dog");
    FrmSEdit& w = open();
    w.lstFiles->setCurrentRow(2);
    click(w.cmdRecord);
    click(w.cmdStop);
    EXPECT_EQ(folder.read("DOG.WAV"), fakes.recorder.take);
    // A take saved under the list's own spelling would leave a second file beside DOG.WAV where
    // file names are case-sensitive.
    EXPECT_FALSE(QFile::exists(folder.path("dog.wav")));
    EXPECT_EQ(shell::readWhole("dog.wav").bytes, fakes.recorder.take);
}

TEST_F(SoundEditorTest, AnEmptyOrMissingListLeavesNothingToPlayOrRecord) {
    // The empty entry stands for a missing file. In the other, the first line is not two quoted
    // values and the second names a path, so neither gives a row.
    for (const QByteArray& list : {QByteArray(), QByteArray("garbage\r\n\"../x.wav\",\"Up\"\r\n")}) {
        SCOPED_TRACE(list.toStdString());
        if (list.isEmpty())
            QFile::remove(folder.path("pedit4.ini"));
        else
            folder.write("pedit4.ini", list);
        FrmSEdit& w = open();
        EXPECT_EQ(w.lstFiles->count(), 0);
        EXPECT_FALSE(w.cmdPlay->isEnabled());
        EXPECT_FALSE(w.cmdRecord->isEnabled());
        click(w.cmdRecord);
        click(w.cmdPlay);
        EXPECT_TRUE(fakes.trace.lines().isEmpty()) << str(fakes.trace.lines().join(", "));
        delete editor.data();
    }
}

TEST(SoundList, KeepsWellFormedBareNamesInFileOrder) {
    struct Case {
        const char* what;
        QByteArray text;
        QStringList files;
    };
    QByteArray many;
    // The lines run from s0.wav to s299.wav, enough to show that a list of 300 is not cut short.
    for (int i = 0; i < 300; ++i) many += "\"s" + QByteArray::number(i) + ".wav\",\"Sound\"\n";
    // "Up.WAV" is kept as spelled, so the ending is matched in any case, while "x.wav.bak" shows
    // it must come last. The binary text states its length because a zero byte would otherwise end
    // it early.
    const Case cases[] = {
        {"CR LF and a last line without an end", "\"a.wav\",\"A\"\r\n\"b.wav\",\"B\"", {"a.wav", "b.wav"}},
        {"spaces round the values", "  \"a.wav\" , \"A\"  \r\n", {"a.wav"}},
        {"not two quoted values",
         "a.wav,A\n\"a.wav\"\n\"a.wav\",\"A\",\"x\"\n\"a.wav\",\"A\n\n\"c.wav\",\"C\"\n",
         {"c.wav"}},
        {"paths and empty names",
         "\"../up.wav\",\"U\"\n\"sub/x.wav\",\"S\"\n\"sub\\\\x.wav\",\"S\"\n\"..\",\"D\"\n\"\",\"E\"\n",
         {}},
        // Only wave files are recorded over, never the program's own files or the template.
        {"not recordable",
         "\".\",\"D\"\n\"pedit4.ini\",\"L\"\n\"plinkett4.ini\",\"S\"\n\"doodle.bmp\",\"P\"\n\".wav\",\"H\"\n"
         "\".x.wav\",\"H\"\n\"ZZBLANK.WAV\",\"T\"\n\"x.wav.bak\",\"B\"\n\"Up.WAV\",\"U\"\n",
         {"Up.WAV"}},
        {"binary junk", QByteArray("\"\0\xff\",\"x\"\n\xfe\xfe", 12), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList got;
        for (const shell::SoundEntry& e : parseSoundList(c.text)) got << e.file;
        EXPECT_EQ(str(got.join(", ")), str(c.files.join(", ")));
    }
    const std::vector<shell::SoundEntry> all = parseSoundList(many);
    ASSERT_EQ(all.size(), 300u);
    EXPECT_EQ(all[299].file, "s299.wav");
    EXPECT_EQ(parseSoundList("\"a.wav\",\"Letter A\"").at(0).description, "Letter A");
}

}  // namespace
