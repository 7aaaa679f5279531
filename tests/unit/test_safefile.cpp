// Writing the family's files: a failure at any step keeps the old file whole.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "platform/safefile.h"
#include "support/filelimit.h"
#include "support/readonlyfolder.h"
#include "support/tempdir.h"

using testing_support::FileSizeLimit;
using testing_support::ReadOnlyFolder;

// The target already holds "old", so this covers replacing a file as well as writing one. The
// reason text goes to the failure message through why.
TEST(SafeFile, WritesAndReplaces) {
    testing_support::RunFolder run;
    run.write("a.ini", "old");
    QString why;
    ASSERT_TRUE(platform::writeFileSafely(run.path("a.ini"), "new content", &why)) << why.toStdString();
    EXPECT_EQ(run.read("a.ini"), QByteArray("new content"));
    // Nothing is left beside it.
    EXPECT_EQ(QDir(run.base()).entryList(QDir::Files | QDir::Hidden), QStringList{"a.ini"});
}

// The payload is 65536 bytes against a limit of 1024, so the write has to stop partway. What
// matters is that the call reports it and that the three bytes of the old file are still there.
TEST(SafeFile, AWriteThatRunsOutOfRoomKeepsTheOldFile) {
    testing_support::RunFolder run;
    run.write("a.ini", "old");
    QString why;
    // Starts as true so that the check below passes only if the call really returned false.
    bool ok = true;
    {
        // The guard lives only inside these braces, so the reads and the listing below run after
        // it is gone.
        FileSizeLimit limit(1024);
        ok = platform::writeFileSafely(run.path("a.ini"), QByteArray(64 * 1024, 'x'), &why);
    }
    EXPECT_FALSE(ok);
    EXPECT_EQ(run.read("a.ini"), QByteArray("old"));
    EXPECT_TRUE(why.contains(QStringLiteral("a.ini")));
    // The writer's temporary names start with a dot, so a leftover would stay out of this list
    // without QDir::Hidden.
    EXPECT_EQ(QDir(run.base()).entryList(QDir::Files | QDir::Hidden), QStringList{"a.ini"});
}

TEST(SafeFile, ADirectoryOrAMissingFolderIsRefused) {
    testing_support::RunFolder run;
    // A folder now holds the target's name. The save must fail with a reason and leave the folder
    // as it is.
    QDir(run.base()).mkdir(QStringLiteral("plinkett4.ini"));
    QString why;
    EXPECT_FALSE(platform::writeFileSafely(run.path("plinkett4.ini"), "x", &why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_TRUE(QFileInfo(run.path("plinkett4.ini")).isDir());
    EXPECT_FALSE(platform::writeFileSafely(run.path("no/such/folder/a.ini"), "x", &why));
}

TEST(SafeFile, AFolderThatRefusesNewFilesFailsTheSaveAndKeepsTheFile) {
    testing_support::RunFolder run;
    run.write("a.ini", "old");
    // The file itself stays writable for its owner, so a failure can only come from the folder,
    // which takes no new entry beside it.
    QFile::setPermissions(run.path("a.ini"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QString why;
    bool ok = true;
    {
        ReadOnlyFolder lock(run.base());
        ok = platform::writeFileSafely(run.path("a.ini"), "new", &why);
    }
    EXPECT_FALSE(ok);
    EXPECT_EQ(run.read("a.ini"), QByteArray("old"));
    EXPECT_TRUE(why.contains(QStringLiteral("a.ini")));
}

TEST(SafeFile, ALinkIsReplacedAndTheFileItNamedIsUntouched) {
    testing_support::RunFolder run;
    run.ship("outside.txt", "keep me");
    // The link sits at the target path and names a file in the other folder. Writing through it
    // would change that file, so the save has to replace the link itself.
    ASSERT_TRUE(QFile::link(QDir(run.shippedBase()).filePath("outside.txt"), run.path("plinkett4.ini")));
    ASSERT_TRUE(platform::writeFileSafely(run.path("plinkett4.ini"), "new"));
    // "keep me" is 7 bytes long; had the save followed the link, the size would be the 3 bytes of
    // "new".
    EXPECT_EQ(QFile(QDir(run.shippedBase()).filePath("outside.txt")).size(), 7);
    EXPECT_FALSE(QFileInfo(run.path("plinkett4.ini")).isSymLink());
    EXPECT_EQ(run.read("plinkett4.ini"), QByteArray("new"));
}

TEST(SafeFile, FilesThatBelongTogetherAreReplacedOnlyWhenAllAreWritten) {
    testing_support::RunFolder run;
    run.write("doodle.bmp", "old picture");
    run.write("doodle.ini", "0\r\n");
    // The second file cannot be written (its name is taken by a folder):
    // the first keeps its old content.
    QDir(run.base()).mkdir(QStringLiteral("sub"));
    QString why;
    // The order matters: the picture comes first and could be written, so this shows that it is
    // not put in place before the second file is known to be good.
    EXPECT_FALSE(
        platform::writeFilesSafely({{run.path("doodle.bmp"), "new picture"}, {run.path("sub"), "3\r\n"}}, &why));
    EXPECT_EQ(run.read("doodle.bmp"), QByteArray("old picture"));
    EXPECT_TRUE(why.contains(QStringLiteral("sub")));
    // The same with the second running out of room after the first was written.
    {
        // The 11 bytes of "new picture" fit under the limit and the 65536 bytes for doodle.ini do
        // not, so the failure comes with the second file.
        FileSizeLimit limit(1024);
        EXPECT_FALSE(platform::writeFilesSafely(
            {{run.path("doodle.bmp"), "new picture"}, {run.path("doodle.ini"), QByteArray(64 * 1024, '3')}}, &why));
    }
    EXPECT_EQ(run.read("doodle.bmp"), QByteArray("old picture"));
    EXPECT_EQ(run.read("doodle.ini"), QByteArray("0\r\n"));
    // The folder "sub" is not listed because QDir::Files leaves folders out.
    EXPECT_EQ(QDir(run.base()).entryList(QDir::Files | QDir::Hidden), (QStringList{"doodle.bmp", "doodle.ini"}));

    ASSERT_TRUE(
        platform::writeFilesSafely({{run.path("doodle.bmp"), "new picture"}, {run.path("doodle.ini"), "3\r\n"}}));
    EXPECT_EQ(run.read("doodle.bmp"), QByteArray("new picture"));
    EXPECT_EQ(run.read("doodle.ini"), QByteArray("3\r\n"));
}

TEST(SafeFile, OnlyTheWritersOwnLeftoversAreRemoved) {
    testing_support::RunFolder run;
    // The form that counts as a leftover: a dot, a file name with its extension, another dot and
    // six letters or digits.
    const QStringList leftovers = {".doodle.bmp.a1B2c3", ".plinkett4.ini.XyZ789", ".A.wav.000000", ".menu.art.qwerty"};
    // Each name misses that form in one way: no leading dot, no suffix, a suffix of three or seven
    // characters, no extension before the suffix as in ".notes.backup", or the extension txt.
    const QStringList kept = {"doodle.bmp",    ".doodle.bmp",       ".doodle.bmp.abc",    ".notes.backup",
                              ".x.txt.abcdef", "doodle.bmp.a1B2c3", ".doodle.bmp.a1B2c3d"};
    for (const QString& n : leftovers + kept) run.write(n, "x");
    // A link and a folder of the same form are not ours to remove.
    run.ship("target", "outside");
    ASSERT_TRUE(QFile::link(QDir(run.shippedBase()).filePath("target"), run.path(".link.ini.abcdef")));
    QDir(run.base()).mkdir(QStringLiteral(".dir.ini.abcdef"));

    // The count must be exactly 4, so the link and the folder are neither removed nor counted.
    EXPECT_EQ(platform::removeLeftoverTemporaryFiles(run.base()), leftovers.size());
    for (const QString& n : leftovers) EXPECT_FALSE(QFileInfo::exists(run.path(n))) << n.toStdString();
    for (const QString& n : kept) EXPECT_TRUE(QFileInfo::exists(run.path(n))) << n.toStdString();
    // isSymLink looks at the link itself, while QFileInfo::exists would follow it to its target.
    EXPECT_TRUE(QFileInfo(run.path(".link.ini.abcdef")).isSymLink());
    EXPECT_TRUE(QFileInfo(run.path(".dir.ini.abcdef")).isDir());
    EXPECT_EQ(platform::removeLeftoverTemporaryFiles(QString()), 0);
}
