// Writing the family's files: a failure at any step keeps the old file whole.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <csignal>
#include <sys/resource.h>

#include "platform/safefile.h"
#include "support/tempdir.h"

namespace {

// Files may grow to `bytes` at most while it lives: a write past that fails
// with EFBIG, the way a full disk fails with ENOSPC.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit l = saved_;
        l.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &l);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }

private:
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
};

}  // namespace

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
