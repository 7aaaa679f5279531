// Where the program finds its two folders: the user folder from the
// environment, the shipped folder beside the program (build tree or installed).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/wave.h"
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
    explicit DataHome(const char* value)
        : had_(qEnvironmentVariableIsSet("XDG_DATA_HOME")), saved_(qgetenv("XDG_DATA_HOME")) {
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
    // What a save killed before its rename left behind goes at start.
    const QString leftover = run.base() + QStringLiteral(".plinkett4.ini.aB3dE9");
    touch(leftover);
    const shell::FolderSearch found = shell::startFolders(bin.path());
    EXPECT_FALSE(QFileInfo::exists(leftover));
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

namespace {
// A wave file of `seconds` of 8-bit mono at 8000 Hz whose samples are only
// declared: the file is as long as its header says, but sparse (nothing is
// written, so even an hour takes no room or time).
void sparseWave(const QString& path, double seconds) {
    const qint64 data = qint64(seconds * 8000);
    platform::Pcm pcm{8000, 1, {0.5f}};
    QByteArray head = platform::writeWave(pcm, 8);
    const auto put32 = [&head](int at, quint32 v) {
        for (int i = 0; i < 4; ++i) head[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    put32(4, quint32(36 + data));
    put32(40, quint32(data));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(head);
    ASSERT_TRUE(f.resize(44 + data));
}
}  // namespace

TEST(Folders, ASoundLongerThanAnyThePlayerPlaysCountsAsDamaged) {
    testing_support::RunFolder run;
    const QByteArray shipped = platform::writeWave(platform::Pcm{8000, 1, {0.1f, 0.2f}}, 8);
    struct Case {
        const char* name;
        double userSeconds;  // < 0: a damaged file of 200 KB, not a wave
        bool hasShipped;
        bool userKept;  // the user's file is the one read
    } cases[] = {
        {"short.wav", 59, true, true},
        {"hour.wav", 3600, true, false},
        {"minute.wav", 61, false, false},
        {"junk.wav", -1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        if (c.userSeconds >= 0)
            sparseWave(run.path(name), c.userSeconds);
        else
            run.write(name, QByteArray(200 * 1024, 'x'));
        if (c.hasShipped) run.ship(name, shipped);
        const platform::SoundData d = shell::readWhole(name);
        if (c.userKept)
            EXPECT_EQ(d.bytes.size(), QFileInfo(run.path(name)).size());
        else
            EXPECT_EQ(d.bytes, c.hasShipped ? shipped : QByteArray());
    }
    // A header that declares an hour in a file that holds a second is a
    // second long (the end of the file decides).
    const QByteArray truncated = platform::writeWave(platform::Pcm{8000, 1, std::vector<float>(8000, 0.1f)}, 8);
    QByteArray lying = truncated;
    lying[40] = char(0x00), lying[41] = char(0x00), lying[42] = char(0xB7), lying[43] = char(0x01);
    EXPECT_NEAR(platform::waveSeconds(lying, lying.size()), 1.0, 0.01);
    EXPECT_LT(platform::waveSeconds("not a wave", 10), 0);
}
