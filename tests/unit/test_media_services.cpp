#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <gtest/gtest.h>

#include <ctime>
#include <unordered_set>

#include "platform/files.h"
#include "platform/geometry.h"
#include "platform/services.h"
#include "shell/media.h"
#include "shell/options.h"
#include "shell/session.h"
#include "support/doubles.h"
#include "support/readonlyfolder.h"
#include "support/tempdir.h"

using platform::intFloor;
using platform::whole;

TEST(Rounding, WholeGoesHalfToEvenAndIntFloorsTowardsMinusInfinity) {
    struct Case {
        double x;
        int whole, floor;
    };
    const Case cases[] = {
        {0.5, 0, 0},    {1.5, 2, 1},    {2.5, 2, 2},    {3.5, 4, 3},       {-0.5, 0, -1},     {-1.5, -2, -2},
        {-2.5, -2, -3}, {2.4999, 2, 2}, {2.5001, 3, 2}, {-2.5001, -3, -3}, {460.8, 461, 460}, {230.5, 230, 230},
        {-7, -7, -7},   {0, 0, 0},      {1e-9, 0, 0},   {-1e-9, 0, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(whole(c.x), c.whole) << c.x;
        EXPECT_EQ(intFloor(c.x), c.floor) << c.x;
    }
}

namespace {

// Installs the fakes plus the program's real generator for RND.
struct RealRandomServices : testing_support::FakeServices {
    RealRandomServices() : real(platform::createRealRandom()) {
        platform::services().random = real.get();
        real->seedFromTime();
    }
    std::unique_ptr<platform::Random> real;
};

}  // namespace

TEST(RandomOrder, SmallCasesAndTheEntriesAroundTheOrderAreKept) {
    testing_support::FakeServices fakes;
    std::vector<int> a = {-1, 7};
    shell::randomOrder(a, 1);
    EXPECT_EQ(a, (std::vector<int>{-1, 1}));

    // Entries past n and slot 0 are left alone; a short array grows.
    a = {99, 0, 0, 0, 42, 43};
    shell::randomOrder(a, 3);
    EXPECT_EQ(a[0], 99);
    EXPECT_EQ(a[4], 42);
    EXPECT_EQ(a[5], 43);
    std::vector<int> perm(a.begin() + 1, a.begin() + 4);
    std::sort(perm.begin(), perm.end());
    EXPECT_EQ(perm, (std::vector<int>{1, 2, 3}));

    std::vector<int> empty;
    shell::randomOrder(empty, 4);
    ASSERT_EQ(empty.size(), 5u);

    // n below 1 does nothing.
    std::vector<int> untouched = {5, 6};
    shell::randomOrder(untouched, 0);
    EXPECT_EQ(untouched, (std::vector<int>{5, 6}));

    // The exchange partner is int(RND * i) + 1: RND just below 1 picks a(i)
    // itself, RND 0 picks a(1).
    fakes.random.scripted = {0.0, 0.0, 0.0};  // i = 4, 3, 2 each swap with a(1)
    shell::randomOrder(a, 4);
    EXPECT_EQ(std::vector<int>(a.begin() + 1, a.begin() + 5), (std::vector<int>{2, 3, 4, 1}));
    fakes.random.scripted = {0.999999, 0.999999, 0.999999};
    shell::randomOrder(a, 4);
    EXPECT_EQ(std::vector<int>(a.begin() + 1, a.begin() + 5), (std::vector<int>{1, 2, 3, 4}));
}

TEST(RandomOrder, EveryOrderOfEightOccursWithTheRealGenerator) {
    RealRandomServices services;
    std::unordered_set<int> seen;
    std::vector<int> a;
    const size_t all = 40320;  // 8!
    // About 430,000 draws collect all 40,320 orders on average; 3,000,000
    // miss one with odds below 1 in 10^28.
    for (int run = 0; run < 3000000 && seen.size() < all; ++run) {
        shell::randomOrder(a, 8);
        int key = 0;
        for (int i = 1; i <= 8; ++i) key = key * 10 + a[i];
        seen.insert(key);
    }
    EXPECT_EQ(seen.size(), all);
}

TEST(RandomIndex, RangeEndsAndThePraisePicked) {
    testing_support::FakeServices fakes;
    fakes.random.scripted = {0.0, 0.999999, 0.2, 0.5};
    EXPECT_EQ(shell::randomIndex(5), 1);
    EXPECT_EQ(shell::randomIndex(5), 5);
    EXPECT_EQ(shell::randomIndex(5), 2);  // int(1.0) + 1: the boundary goes up
    EXPECT_EQ(shell::randomIndex(1), 1);

    testing_support::RunFolder run;
    for (int k = 1; k <= 5; ++k) run.write(QStringLiteral("praise%1.wav").arg(k), QByteArray("RIFF") + char('0' + k));
    shell::readPraise();
    fakes.random.scripted = {0.99, 0.0};
    shell::playPraise();
    shell::playPraise();
    EXPECT_EQ(fakes.trace.lines(), (QStringList{"play praise5.wav wait", "play praise1.wav wait"}));
    EXPECT_EQ(shell::runValues().praise[3].bytes, QByteArray("RIFF3"));
}

TEST(FindFile, CaseInsensitiveExactFirstAndOnlyBareNames) {
    testing_support::RunFolder run;
    run.write("plinkett.hlp", "lower");
    run.write("Finger.cur", "mixed");
    run.write("finger.cur", "lower");
    QDir(run.base()).mkdir("sounds.wav");
    QDir(run.base()).mkdir("sub");
    run.write("sub/inner.wav", "inner");

    const QString dir = run.base();
    EXPECT_EQ(platform::findFile(dir, "PLINKETT.HLP"), run.path("plinkett.hlp"));
    EXPECT_EQ(platform::findFile(dir, "finger.cur"), run.path("finger.cur"));
    EXPECT_EQ(platform::findFile(dir, "Finger.cur"), run.path("Finger.cur"));
    EXPECT_NE(platform::findFile(dir, "FINGER.CUR"), QString());
    // A file name that starts with dots is still a file name.
    run.write("..hidden.wav", "dots");
    EXPECT_EQ(platform::findFile(dir, "..HIDDEN.WAV"), run.path("..hidden.wav"));
    // A name with a control character is refused even when such a file exists.
    run.write("tab\tname.wav", "tab");

    for (const char* refused : {"", ".", "..", "../plinkett.hlp", "sub/inner.wav", "SUB/INNER.WAV", "sub\\inner.wav",
                                "/etc/passwd", "tab\tname.wav", "sounds.wav", "missing.wav"})
        EXPECT_EQ(platform::findFile(dir, QString::fromLatin1(refused)), QString()) << refused;
}

TEST(ReadWhole, TheWholeFileOrNothing) {
    testing_support::RunFolder run;
    // Not a multiple of the reader's chunk size, with every byte value.
    QByteArray data;
    for (int i = 0; i < 2500; ++i) data += char(i * 7);
    run.write("Long.WAV", data);
    const shell::SoundData d = shell::readWhole("long.wav");
    EXPECT_EQ(d.bytes, data);
    EXPECT_EQ(d.name, QStringLiteral("long.wav"));

    run.write("empty.wav", QByteArray());
    EXPECT_TRUE(shell::readWhole("empty.wav").isEmpty());
    EXPECT_TRUE(shell::readWhole("missing.wav").isEmpty());
    QDir(run.base()).mkdir("folder.wav");
    EXPECT_TRUE(shell::readWhole("folder.wav").isEmpty());

    run.write("locked.wav", "secret");
    QFile::setPermissions(run.path("locked.wav"), QFileDevice::Permissions());
    {
        const testing_support::WithoutModeOverride asUser;
        EXPECT_TRUE(shell::readWhole("locked.wav").isEmpty());
    }
    QFile::setPermissions(run.path("locked.wav"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TEST(Play, EmptyDataPlaysAndStopsNothing) {
    testing_support::FakeServices fakes;
    shell::play(shell::SoundData{{}, QStringLiteral("missing.wav")}, platform::PlayMode::NoWait);
    shell::play(shell::SoundData{"RIFF", QStringLiteral("red.wav")}, platform::PlayMode::Wait);
    shell::play(shell::SoundData{"RIFF", QString()}, platform::PlayMode::NoWait);
    EXPECT_EQ(fakes.trace.lines(), (QStringList{"play red.wav wait", "play - nowait"}));
}

namespace {
double cpuSeconds() { return double(std::clock()) / CLOCKS_PER_SEC; }
}  // namespace

TEST(Pause, ZeroReturnsWithoutRunningEventsAndAPauseWaitsWithoutSpinning) {
    testing_support::FakeServices fakes;
    const auto clock = platform::createRealClock();
    platform::services().clock = clock.get();

    // pause(0) runs no event loop at all: a timer already due has not fired.
    bool fired = false;
    QTimer::singleShot(0, qApp, [&] { fired = true; });
    shell::pause(0);
    shell::pause(-1);
    EXPECT_FALSE(fired);
    QCoreApplication::processEvents();
    ASSERT_TRUE(fired);

    // A pause lasts at least its time, handles events meanwhile, and idles.
    bool ranDuring = false;
    QTimer::singleShot(20, qApp, [&] { ranDuring = true; });
    QElapsedTimer t;
    t.start();
    const double cpu0 = cpuSeconds();
    shell::pause(0.2);
    const qint64 elapsed = t.elapsed();
    const double cpu = cpuSeconds() - cpu0;
    EXPECT_GE(elapsed, 200);
    EXPECT_TRUE(ranDuring);
    // A busy loop would use the whole 0.2 s of processor time.
    EXPECT_LT(cpu, 0.1);
}
