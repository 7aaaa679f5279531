/*
 * Checks how the options travel between an OptionState and the text of the settings file, in both
 * directions. parseSettings fills a state from bytes and reports whether the text was complete,
 * and formatSettings turns a state back into text, so many tests run one after the other and
 * compare. loadSettings and saveSettings do the same against a real file in a temporary folder.
 * The rule behind the tests is that damage costs only the values it touches: those fall back to
 * the built-in defaults, and the next save writes a complete file again.
 */
#include <gtest/gtest.h>

#include "shell/options.h"
#include "support/readonlyfolder.h"
#include "support/tempdir.h"

using shell::OptionState;

namespace {

const QByteArray kSaved =
    "1,1,0\r\n0,1,0,0,20,1\r\n0,1,1,0\r\n1,0,1,1\r\n0,2,1,1,0\r\n0,1,1,0,1\r\n3,4,12,1\r\n1,1,0,1,1,1\r\n"
    "\"big red dog, "
    "spot\",\"dog.wmf\"\r\n\"cat\",\"\"\r\n\"\",\"\"\r\n\"\",\"\"\r\n\"\",\"\"\r\n\"six\",\"SIX.WMF\"\r\n"
    "2\r\n\"0123ABC\"\r\n1\r\n";

}  // namespace

TEST(Settings, LoadThenSaveReproducesTheFileByteForByte) {
    OptionState s;
    const shell::LoadResult r = shell::parseSettings(kSaved, s);
    EXPECT_TRUE(r.complete);
    EXPECT_EQ(s.letMode, 1);
    EXPECT_EQ(s.numLargest, 20);
    EXPECT_EQ(s.doodPen, 12);
    EXPECT_EQ(s.customWord[1], QStringLiteral("big red dog, spot"));
    EXPECT_EQ(s.customPicture[2], QString());
    EXPECT_EQ(s.customPicture[6], QStringLiteral("SIX.WMF"));
    EXPECT_EQ(s.instrument, 2);
    EXPECT_EQ(s.song, QStringLiteral("0123ABC"));
    EXPECT_EQ(s.peekHide, 1);
    EXPECT_EQ(shell::formatSettings(s), kSaved);
}

TEST(Settings, DamagedFilesKeepDefaultsForWhatCannotBeRead) {
    const OptionState defaults;
    struct Case {
        const char* what;
        QByteArray text;
        // A pointer to member lets each row name the one field it checks.
        int OptionState::*field;
        int expected;
    };
    // Damage is judged field by field: in "0,7,1" only the 7 is out of range and falls back to its
    // default, while a short file keeps the lines it has. The junk row gives its length of 5
    // because its first byte is zero and would otherwise end the string.
    const Case cases[] = {
        {"empty file", "", &OptionState::numLargest, defaults.numLargest},
        {"short file keeps the lines it has", "1,0,1\r\n", &OptionState::letMode, 1},
        {"short file defaults the rest", "1,0,1\r\n", &OptionState::aniSound, defaults.aniSound},
        {"out of range", "0,7,1\r\n", &OptionState::letPicture, defaults.letPicture},
        {"not a number", "0,x,1\r\n", &OptionState::letPicture, defaults.letPicture},
        {"spaces around numbers", " 1 , 0 , 1\r\n", &OptionState::letMode, 1},
        {"LF line ends", "1,0,1\n0,1,0,0,7,1\n", &OptionState::numLargest, 7},
        {"largest number zero", "0,0,1\r\n0,1,0,0,0,1\r\n", &OptionState::numLargest, defaults.numLargest},
        {"missing field", "0,1\r\n", &OptionState::letShowQuiz, defaults.letShowQuiz},
        {"binary junk", QByteArray("\0\xff\x01,\"", 5), &OptionState::letMode, defaults.letMode},
    };
    for (const Case& c : cases) {
        OptionState s;
        const shell::LoadResult r = shell::parseSettings(c.text, s);
        // No row holds all the lines, so even those whose numbers are read correctly report an
        // incomplete file.
        EXPECT_FALSE(r.complete) << c.what;
        EXPECT_EQ(s.*(c.field), c.expected) << c.what;
        // Whatever was read, the file written back is complete and reads back the same.
        OptionState again;
        EXPECT_TRUE(shell::parseSettings(shell::formatSettings(s), again).complete) << c.what;
        EXPECT_EQ(shell::formatSettings(again), shell::formatSettings(s)) << c.what;
    }
}

TEST(Settings, StringsTheFormatCannotHoldAreCleanedOnSave) {
    OptionState s;
    // Quotes are dropped, and CR and LF become one space each, which is why two spaces stand
    // before "now" in the expected word. Left in, they would end the string or the line early.
    s.customWord[3] = QStringLiteral("say \"hi\"\r\nnow");
    // Longer than the format allows; it must come back cut to exactly kMaxSongLength.
    s.song = QString(300, u'1');
    OptionState back;
    ASSERT_TRUE(shell::parseSettings(shell::formatSettings(s), back).complete);
    EXPECT_EQ(back.customWord[3], QStringLiteral("say hi  now"));
    EXPECT_EQ(back.song.size(), shell::kMaxSongLength);
}

TEST(Settings, MissingFileGivesDefaultsAndSaveWritesACompleteFileAtomically) {
    testing_support::RunFolder run;
    OptionState s;
    // Set before the load to show that a missing file puts the default back instead of leaving the
    // caller's value.
    s.letMode = 1;
    const shell::LoadResult r = shell::loadSettings(run.path("plinkett4.ini"), s);
    EXPECT_FALSE(r.fileFound);
    EXPECT_EQ(s.letMode, OptionState{}.letMode);
    ASSERT_TRUE(shell::saveSettings(run.path("plinkett4.ini"), s));
    EXPECT_EQ(run.read("plinkett4.ini"), shell::formatSettings(s));
    EXPECT_EQ(QDir(run.base()).entryList(QDir::Files), QStringList{"plinkett4.ini"});
}

TEST(Settings, AFolderThatRefusesNewFilesFailsTheSaveKeepsTheOldFileAndSaysWhy) {
    // The file is only ever replaced by a new one written beside it, so a
    // folder that takes no new file fails the save however writable the old
    // file itself is.
    for (const bool fileWritable : {false, true}) {
        SCOPED_TRACE(fileWritable ? "the file writable" : "the file read-only");
        testing_support::RunFolder run;
        run.write("plinkett4.ini", kSaved);
        OptionState s;
        // kSaved starts with letMode 1, so a save that got through would change the very first
        // byte.
        s.letMode = 0;
        QFile::setPermissions(run.path("plinkett4.ini"),
                              fileWritable ? QFile::ReadOwner | QFile::WriteOwner : QFile::ReadOwner);
        QString why;
        bool saved = true;
        {
            testing_support::ReadOnlyFolder lock(run.base());
            saved = shell::saveSettings(run.path("plinkett4.ini"), s, &why);
        }
        // Gives the owner read and write access again, after the folder guard has gone, in both
        // passes.
        QFile::setPermissions(run.path("plinkett4.ini"), QFile::ReadOwner | QFile::WriteOwner);
        EXPECT_FALSE(saved);
        EXPECT_EQ(run.read("plinkett4.ini"), kSaved);
        EXPECT_TRUE(why.contains(QStringLiteral("plinkett4.ini"))) << why.toStdString();
        EXPECT_EQ(QDir(run.base()).entryList(QDir::Files | QDir::Hidden), QStringList{"plinkett4.ini"});
    }
}

TEST(Settings, TheBuiltInDefaultsAreTheShippedFirstRunFile) {
    const OptionState defaults;
    OptionState fromFile;
    // Parsing the shipped text must give the same state as a fresh OptionState. Change a default
    // in one place and the other has to follow, or the comparison of the two formatted texts
    // fails.
    ASSERT_TRUE(shell::parseSettings(shell::shippedSettingsText(), fromFile).complete);
    EXPECT_EQ(shell::formatSettings(fromFile), shell::formatSettings(defaults));
    EXPECT_EQ(defaults.customWord[1], QStringLiteral("BALL"));
    EXPECT_EQ(defaults.customPicture[6], QStringLiteral("house.wmf"));
    // A damaged file keeps the same values for what it lacks.
    OptionState damaged;
    // The file below ends after its first line, so this word is not in it. The load must bring
    // back "BALL" and not keep "changed".
    damaged.customWord[1] = QStringLiteral("changed");
    testing_support::RunFolder run;
    run.write("plinkett4.ini", "1,0,1\r\n");
    shell::loadSettings(run.path("plinkett4.ini"), damaged);
    EXPECT_EQ(damaged.letMode, 1);
    EXPECT_EQ(damaged.customWord[1], QStringLiteral("BALL"));
    EXPECT_EQ(damaged.numLargest, defaults.numLargest);
}

TEST(Settings, EachLineIsReadAsUtf8OrElseWindows1252AndControlCharactersAreDropped) {
    struct Case {
        const char* what;
        QByteArray word;  // line 9's first string, between its quotes
        QString expected;
    };
    // In the broken sequence, C3 announces a second byte but 28 cannot be one, so the line is read
    // as Windows-1252 and gives two characters. Some literals are split because a hex escape takes
    // in every hex digit after it: "\x01A" would be one character.
    const Case cases[] = {
        {"UTF-8", "B\xC3\x84LL", QStringLiteral(u"B\u00C4LL")},
        {"Windows-1252", "B\xC4LL", QStringLiteral(u"B\u00C4LL")},
        {"Windows-1252 beyond Latin-1", "\x80 \x93hi\x94", QStringLiteral(u"\u20AC \u201Chi\u201D")},
        {"a broken UTF-8 sequence", "\xC3\x28", QStringLiteral(u"\u00C3(")},
        {"control characters",
         "B\x01"
         "A\tL\x7FL\x1B",
         QStringLiteral("BALL")},
        {"bytes Windows-1252 leaves unassigned",
         "\x81"
         "B\x8D\x8F\x90\x9D",
         QStringLiteral("B")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray text = shell::formatSettings(OptionState{});
        QList<QByteArray> lines = text.split('\n');
        lines[8] = "\"" + c.word + "\",\"ball.wmf\"\r";
        // A lone DC is not valid UTF-8, so this line is read as Windows-1252 even when the line
        // before it was UTF-8.
        lines[9] =
            "\"D\xDC"
            "CK\",\"duck.wmf\"\r";  // the next line decodes on its own
        OptionState s;
        EXPECT_TRUE(shell::parseSettings(lines.join('\n'), s).complete);
        EXPECT_EQ(s.customWord[1], c.expected);
        EXPECT_EQ(s.customWord[2], QStringLiteral(u"D\u00DCCK"));
        // Written back as UTF-8, it reads back the same.
        const QByteArray saved = shell::formatSettings(s);
        EXPECT_TRUE(saved.contains("\"" + c.expected.toUtf8() + "\",\"ball.wmf\"\r\n"));
        OptionState back;
        shell::parseSettings(saved, back);
        EXPECT_EQ(back.customWord[1], c.expected);
    }
}
