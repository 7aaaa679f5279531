// The parent's Peek-a-Boo editor: items, words, pictures and recordings, and
// what a failed take leaves behind (the old recording, byte for byte).
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <functional>

#include <gtest/gtest.h>

#include "activities/peek/optpeek.h"
#include "platform/timer.h"
#include "shell/options.h"
#include "shell/session.h"
#include "support/activity_fixture.h"

namespace {

using activities::OptPeek;
using testing_support::click;
using testing_support::str;

// Compared only as bytes, so it need not be playable sound. No successful take may leave these
// bytes in peek1.wav, and every failed one must.
const QByteArray kOldTake = "RIFF-the-old-recording";

// Each test starts from words W1 to W6, no chosen pictures, an old take for item 1 only, and a
// folder mixing pictures with files the list must leave out. The window is not opened here, so a
// test can still change options, run values or files before it calls openWindow().
class PeekEditorTest : public testing_support::ActivityTest<OptPeek> {
protected:
    void SetUp() override {
        ActivityTest::SetUp();
        shell::OptionState& o = shell::options();
        for (int i = 1; i <= 6; ++i) {
            o.customWord[i] = QStringLiteral("W%1").arg(i);
            o.customPicture[i].clear();
        }
        shell::runValues().scaleFactor = 1;
        folder.write("peek1.wav", kOldTake);
        folder.write("zzblank.wav", "RIFF");
        QImage img(8, 8, QImage::Format_RGB32);
        img.fill(Qt::red);
        img.save(folder.path("ball.png"));
        // The capitals in the suffix check that the list matches picture files whatever their
        // case.
        img.save(folder.path("Kite.BMP"));
        folder.write("notes.txt", "not a picture");
        // The suffix is a picture's, so a filter that looked at suffixes alone would list this
        // file.
        folder.write("say \"hi\".png", "a name no settings line can hold");
    }
};

TEST_F(PeekEditorTest, ScrollingKeepsEachItemsWordAndTheWordBoxTakesTwelveCharactersWithoutQuotes) {
    OptPeek& e = openWindow();
    EXPECT_EQ(e.fraPicture->title(), QStringLiteral("Picture #1"));
    EXPECT_EQ(e.txtChoice->text(), QStringLiteral("W1"));
    e.txtChoice->clear();
    // Typed key by key, so the box's own input rules apply to each character. The quotes are
    // dropped without using up room: BIG RED BALL is exactly twelve characters, where counting the
    // two quotes would have stopped at BIG RED BA.
    QTest::keyClicks(e.txtChoice, QStringLiteral("BIG \"RED\" BALLOONS"));
    EXPECT_EQ(e.txtChoice->text(), QStringLiteral("BIG RED BALL"));
    // The option already holds the word while the box still shows item 1; no scrolling or Exit is
    // needed to store it.
    EXPECT_EQ(shell::options().customWord[1], QStringLiteral("BIG RED BALL"));

    // Changing items reloads the same text box, and that reload must not be stored as an edit of
    // the wrong item. Going to 2 and back, then finding W2 still in the options, shows that
    // neither word leaked into the other.
    e.hsbPeek->setValue(2);
    EXPECT_EQ(e.fraPicture->title(), QStringLiteral("Picture #2"));
    EXPECT_EQ(e.txtChoice->text(), QStringLiteral("W2"));
    e.hsbPeek->setValue(1);
    EXPECT_EQ(e.txtChoice->text(), QStringLiteral("BIG RED BALL"));
    EXPECT_EQ(shell::options().customWord[2], QStringLiteral("W2"));
}

TEST_F(PeekEditorTest, PicturesFromTheListUseAndDoubleClick) {
    OptPeek& e = openWindow();
    // Pictures only, in name order, without the name a settings line cannot hold.
    QStringList listed;
    // Collected in row order, so an index in this list is also a row number for setCurrentRow
    // below.
    for (int i = 0; i < e.filDisplay->count(); ++i) listed << e.filDisplay->item(i)->text();
    EXPECT_TRUE(listed.contains(QStringLiteral("ball.png")));
    EXPECT_TRUE(listed.contains(QStringLiteral("Kite.BMP")));
    EXPECT_FALSE(listed.contains(QStringLiteral("notes.txt")));
    EXPECT_FALSE(listed.contains(QStringLiteral("say \"hi\".png")));
    EXPECT_EQ(e.filDisplay->currentRow(), 0) << "the first file is previewed";
    EXPECT_FALSE(e.imgDisplay->picture().isNull());

    e.filDisplay->setCurrentRow(int(listed.indexOf(QStringLiteral("Kite.BMP"))));
    click(e.cmdUse);
    EXPECT_EQ(shell::options().customPicture[1], QStringLiteral("Kite.BMP"));
    EXPECT_EQ(e.lblChoice->text(), QStringLiteral("Kite.BMP"));
    EXPECT_FALSE(e.imgChoice->picture().isNull());

    e.hsbPeek->setValue(3);
    const int ball = int(listed.indexOf(QStringLiteral("ball.png")));
    e.filDisplay->setCurrentRow(ball);
    // The signal is emitted by hand in place of a real double click, which would also have made
    // the row current, hence the line before. The picture must go to item 3, now shown, and leave
    // item 1 alone.
    emit e.filDisplay->itemDoubleClicked(e.filDisplay->item(ball));
    EXPECT_EQ(shell::options().customPicture[3], QStringLiteral("ball.png"));
    EXPECT_EQ(shell::options().customPicture[1], QStringLiteral("Kite.BMP"));
}

TEST_F(PeekEditorTest, AnEmptyListPreviewsNothingAndUseKeepsThePicture) {
    // Removed before the window opens. notes.txt stays in the folder, so a count of zero also
    // shows that it is not listed.
    for (const char* name : {"ball.png", "Kite.BMP", "say \"hi\".png"}) QFile::remove(folder.path(name));
    shell::options().customPicture[1] = QStringLiteral("gone.wmf");
    OptPeek& e = openWindow();
    EXPECT_EQ(e.filDisplay->count(), 0);
    EXPECT_TRUE(e.imgDisplay->picture().isNull());
    click(e.cmdUse);
    EXPECT_EQ(shell::options().customPicture[1], QStringLiteral("gone.wmf"));
}

TEST_F(PeekEditorTest, SuggestedSizeIsThePeekABooCellInPixels) {
    // Sizes are in twips, 15 to a pixel. With the units below, 8 x 384 = 3072 twips is 204.8
    // pixels, shown as 205, and 8 x 461 = 3688 is 245.9, shown as 246.
    shell::runValues().clientWidth = 1024 * 15;
    shell::runValues().clientHeight = 768 * 15;
    OptPeek& e = openWindow();
    // U = 384 twips, V = 461 twips: a cell of 8U x 8V is 205 x 246 pixels.
    EXPECT_EQ(e.lblSize->text(), QStringLiteral("Suggested Bitmap Size (Pixels):\r\n205 Wide by 246 High"));
}

TEST_F(PeekEditorTest, ARecordingReplacesTheItemsFileAndIsPlayedBack) {
    OptPeek& e = openWindow();
    click(e.cmdRecord);
    ASSERT_TRUE(e.recording());
    EXPECT_TRUE(e.Timer1->isEnabled());
    EXPECT_FALSE(e.cmdStop->isHidden());
    EXPECT_TRUE(e.cmdRecord->isHidden());
    // Nothing that changes the item or leaves the dialog can be used meanwhile.
    for (QWidget* w : std::initializer_list<QWidget*>{e.hsbPeek, e.txtChoice, e.filDisplay, e.cmdUse, e.cmdExit})
        EXPECT_FALSE(w->isEnabled()) << str(w->objectName());
    // The five seconds run out.
    emit e.Timer1->tick();
    EXPECT_FALSE(e.recording());
    EXPECT_FALSE(e.Timer1->isEnabled());
    EXPECT_EQ(folder.read("peek1.wav"), fakes.recorder.take);
    // The order matters: the recorder stops before playback starts, so what is heard is the
    // finished take.
    EXPECT_EQ(fakes.trace.only({"record", "play"}),
              (QStringList{"record peek1.wav", "record stop", "play peek1.wav wait"}));
    EXPECT_FALSE(e.cmdRecord->isHidden());
    EXPECT_TRUE(e.cmdStop->isHidden());
    EXPECT_TRUE(e.cmdExit->isEnabled());
}

TEST_F(PeekEditorTest, AFailedTakeKeepsTheOldRecordingByteForByte) {
    struct Case {
        const char* what;
        // Runs before the window opens, to set how the fake recorder will fail.
        std::function<void(testing_support::FakeRecorder&)> arrange;
        std::function<void(OptPeek&)> act;  // after Record was clicked
        QStringList messages;
    };
    const QString title = QStringLiteral("Plinkett - Peek-a-Boo - Edit Pictures/Words");
    const std::vector<Case> cases = {
        {"no microphone",
         [](testing_support::FakeRecorder& r) { r.available = false; },
         [](OptPeek&) {},
         {QStringLiteral("message %1: No microphone was found.").arg(title)}},
        // The take ends by itself, without Stop.
        {"the microphone never opens",
         [](testing_support::FakeRecorder& r) { r.opens = false; },
         [](OptPeek& e) { EXPECT_TRUE(QTest::qWaitFor([&e] { return !e.recording(); }, 2000)); },
         {QStringLiteral("message %1: No microphone was found.").arg(title)}},
        {"nothing captured",
         [](testing_support::FakeRecorder& r) { r.captures = false; },
         [](OptPeek& e) { click(e.cmdStop); },
         {QStringLiteral("message %1: Nothing was recorded.").arg(title)}},
        {"closed while recording", [](testing_support::FakeRecorder&) {}, [](OptPeek& e) { e.close(); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fakes.trace.clear();
        // The fake recorder is shared by all the cases, so each flag an earlier case turned off is
        // set back. Otherwise the first case's missing microphone would also produce the second
        // case's expected message, and the failure to open would go untested.
        fakes.recorder.available = true;
        fakes.recorder.captures = true;
        fakes.recorder.opens = true;
        c.arrange(fakes.recorder);
        OptPeek& e = openWindow();
        click(e.cmdRecord);
        c.act(e);
        EXPECT_FALSE(e.recording());
        EXPECT_FALSE(e.Timer1->isEnabled());
        EXPECT_FALSE(fakes.recorder.isRecording());
        // No case may replace the file, so the copy written once in SetUp serves all four.
        EXPECT_EQ(folder.read("peek1.wav"), kOldTake);
        EXPECT_EQ(messages(), c.messages);
        EXPECT_TRUE(fakes.trace.only({"play"}).isEmpty()) << "the old sound is not played as if new";
        EXPECT_TRUE(e.cmdExit->isEnabled());
    }
}

TEST_F(PeekEditorTest, HelpAndExit) {
    OptPeek& e = openWindow();
    click(e.cmdHelp);
    EXPECT_EQ(fakes.trace.only({"help"}), QStringList{"help 12"});
    // Setting the text from code emits textChanged but not textEdited, so the word must reach the
    // options without any typing.
    e.txtChoice->setText(QStringLiteral("LAST"));
    click(e.cmdExit);
    EXPECT_TRUE(e.isHidden());
    EXPECT_EQ(shell::options().customWord[1], QStringLiteral("LAST"));
}

}  // namespace
