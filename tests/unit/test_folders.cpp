// Where the program finds its two folders: the user folder from the
// environment, the shipped folder beside the program (build tree or installed).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "shell/media.h"
#include "support/tempdir.h"

namespace {

void touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

// XDG_DATA_HOME set (or unset) while it lives.
class DataHome {
public:
    explicit DataHome(const char* value) : had_(qEnvironmentVariableIsSet("XDG_DATA_HOME")), saved_(qgetenv("XDG_DATA_HOME")) {
        if (value)
            qputenv("XDG_DATA_HOME", value);
        else
            qunsetenv("XDG_DATA_HOME");
    }
    ~DataHome() {
        if (had_)
            qputenv("XDG_DATA_HOME", saved_);
        else
            qunsetenv("XDG_DATA_HOME");
    }

private:
    bool had_;
    QByteArray saved_;
};

}  // namespace

TEST(Folders, TheUserFolderFollowsXdgDataHomeAndIgnoresARelativeOne) {
    const QString home = QDir::homePath() + QStringLiteral("/.local/share/plinkett/");
    struct Case {
        const char* value;
        QString expected;
    } cases[] = {
        {"/data/me", QStringLiteral("/data/me/plinkett/")},
        {"/data/me/", QStringLiteral("/data/me/plinkett/")},
        {nullptr, home},
        {"", home},
        {"relative/dir", home},
    };
    for (const Case& c : cases) {
        DataHome env(c.value);
        EXPECT_EQ(shell::defaultUserFolder(), c.expected) << (c.value ? c.value : "(unset)");
    }
}

TEST(Folders, TheShippedFolderIsTheBuildTreesRunFolderElseTheInstalledShare) {
    QTemporaryDir prefix;
    const QString bin = prefix.filePath(QStringLiteral("bin"));
    QDir().mkpath(bin);
    // Nothing beside the program: no shipped folder.
    EXPECT_EQ(shell::locateShippedFolder(bin), QString());
    // A folder without the shipped settings is not the shipped folder.
    QDir().mkpath(prefix.filePath(QStringLiteral("share/plinkett")));
    EXPECT_EQ(shell::locateShippedFolder(bin), QString());
    touch(prefix.filePath(QStringLiteral("share/plinkett/plinkett4.ini")));
    EXPECT_EQ(shell::locateShippedFolder(bin), prefix.filePath(QStringLiteral("share/plinkett/")));
    // In a build tree the run folder beside the program wins.
    touch(prefix.filePath(QStringLiteral("bin/run/PLINKETT4.INI")));
    EXPECT_EQ(shell::locateShippedFolder(bin), prefix.filePath(QStringLiteral("bin/run/")));
}

TEST(Folders, StartUpMakesTheUserFolderAndLooksUpTheUsersFileFirst) {
    testing_support::RunFolder run;  // XDG_DATA_HOME points into it
    QTemporaryDir bin;
    touch(bin.filePath(QStringLiteral("run/plinkett4.ini")));
    touch(bin.filePath(QStringLiteral("run/lion.wav")));
    touch(bin.filePath(QStringLiteral("run/tiger.wav")));
    QDir(run.base()).removeRecursively();
    shell::clearFolders();
    const shell::FolderSearch found = shell::startFolders(bin.path());
    EXPECT_TRUE(found.userFolderMade);
    EXPECT_TRUE(found.shippedLookedIn.isEmpty());
    EXPECT_TRUE(QFileInfo(run.base()).isDir());
    EXPECT_EQ(shell::userFolder(), run.base());
    run.write("Lion.wav", "mine");
    EXPECT_EQ(shell::findData(QStringLiteral("LION.WAV")), run.path("Lion.wav"));
    EXPECT_EQ(shell::findData(QStringLiteral("tiger.wav")), bin.filePath(QStringLiteral("run/tiger.wav")));
    EXPECT_EQ(shell::findData(QStringLiteral("bear.wav")), QString());
    // A write goes where the lookup will find it, never into the shipped folder.
    EXPECT_EQ(shell::userFilePath(QStringLiteral("lion.WAV")), run.path("Lion.wav"));
    EXPECT_EQ(shell::userFilePath(QStringLiteral("tiger.wav")), run.path("tiger.wav"));
    EXPECT_EQ(shell::userFilePath(QStringLiteral("../tiger.wav")), QString());
}
