// Writing the family's files: a failure at any step keeps the old file whole.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "platform/safefile.h"
#include "support/filelimit.h"
#include "support/tempdir.h"

using testing_support::FileSizeLimit;

TEST(SafeFile, WritesAndReplaces) {
    testing_support::RunFolder run;
    run.write("a.ini", "old");
    QString why;
    ASSERT_TRUE(platform::writeFileSafely(run.path("a.ini"), "new content", &why)) << why.toStdString();
    EXPECT_EQ(run.read("a.ini"), QByteArray("new content"));
    // Nothing is left beside it.
    EXPECT_EQ(QDir(run.base()).entryList(QDir::Files | QDir::Hidden), QStringList{"a.ini"});
}

TEST(SafeFile, AWriteThatRunsOutOfRoomKeepsTheOldFile) {
    testing_support::RunFolder run;
    run.write("a.ini", "old");
    QString why;
    bool ok = true;
    {
        FileSizeLimit limit(1024);
        ok = platform::writeFileSafely(run.path("a.ini"), QByteArray(64 * 1024, 'x'), &why);
    }
    EXPECT_FALSE(ok);
    EXPECT_EQ(run.read("a.ini"), QByteArray("old"));
    EXPECT_TRUE(why.contains(QStringLiteral("a.ini")));
    EXPECT_EQ(QDir(run.base()).entryList(QDir::Files | QDir::Hidden), QStringList{"a.ini"});
}

TEST(SafeFile, ADirectoryOrAMissingFolderIsRefused) {
    testing_support::RunFolder run;
    QDir(run.base()).mkdir(QStringLiteral("plinkett4.ini"));
    QString why;
    EXPECT_FALSE(platform::writeFileSafely(run.path("plinkett4.ini"), "x", &why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_TRUE(QFileInfo(run.path("plinkett4.ini")).isDir());
    EXPECT_FALSE(platform::writeFileSafely(run.path("no/such/folder/a.ini"), "x", &why));
}
