// Every media file the program asks for by name, found by running it: the
// menu's start-up and every registered activity, opened in each option that
// changes what it reads or plays, with every cell clicked. Each name must be
// in the generated run folder (without regard to case) and usable there, so
// a name changed in any window's table, or a file the run folder lost, fails
// here without a list of names to keep in step.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QPainter>

#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>

#include "activities/board/pictureactivity.h"
#include "activities/picture/frmanim.h"
#include "activities/picture/frmnum.h"
#include "activities/register.h"
#include "platform/cursorfile.h"
#include "platform/files.h"
#include "platform/form.h"
#include "platform/picture.h"
#include "platform/screen.h"
#include "activities/peek/frmpeek.h"
#include "platform/wave.h"
#include "shell/activity.h"
#include "shell/frmmenu.h"
#include "shell/media.h"
#include "shell/options.h"
#include "shell/session.h"
#include "support/doubles.h"
#include "support/tempdir.h"

namespace {

using activities::FrmAnim;
using activities::FrmPeek;
using activities::PictureActivity;
using shell::MediaFile;

// build/run beside the test's build/tests, unless PLINKETT_RUN_DIR says otherwise.
QString runDir() {
    const QString env = qEnvironmentVariable("PLINKETT_RUN_DIR");
    if (!env.isEmpty()) return env;
    return QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../run")).absolutePath();
}

// Options that change what a window reads or plays, by menu index; a window
// not named here is opened with the shipped settings only.
struct Variant {
    const char* what;
    std::function<void(shell::OptionState&)> set;
};

std::vector<Variant> variantsFor(int index) {
    switch (index) {
    case 1:  // Letters: the picture choice decides whether the word is spoken
        return {{"letters only", [](shell::OptionState& o) { o.letPicture = 0; }},
                {"with pictures", [](shell::OptionState& o) { o.letPicture = 1; }},
                {"with words", [](shell::OptionState& o) { o.letPicture = 2; }}};
    case 2: {  // Numbers: every number, with and without the objects and their names
        std::vector<Variant> v;
        for (int show : {0, 1})
            for (int say : {0, 1})
                v.push_back(
                    {show ? (say ? "objects, said" : "objects, not said") : (say ? "no objects, said" : "no objects"),
                     [show, say](shell::OptionState& o) {
                         o.numLargest = activities::FrmNum::kMaxCells;
                         o.numShowObjects = show;
                         o.numSayObjects = say;
                     }});
        return v;
    }
    case 5:  // Animals and Sounds: names, sounds, or both
    case 6: {
        std::vector<Variant> v;
        for (int choice : {0, 1, 2})
            v.push_back({choice == 0   ? "names"
                         : choice == 1 ? "sounds"
                                       : "names and sounds",
                         [index, choice](shell::OptionState& o) { (index == 5 ? o.aniSound : o.souSound) = choice; }});
        return v;
    }
    case 7:  // Peek-a-Boo: the built-in objects or the parent's six
        return {{"built-in objects", [](shell::OptionState& o) { o.peekCustom = 0; }},
                {"custom pictures", [](shell::OptionState& o) { o.peekCustom = 1; }}};
    case 9:  // Music: each instrument reads its own seventeen notes
        return {{"piano", [](shell::OptionState& o) { o.instrument = 0; }},
                {"drum", [](shell::OptionState& o) { o.instrument = 1; }},
                {"funny voice", [](shell::OptionState& o) { o.instrument = 2; }}};
    default: return {{"shipped settings", [](shell::OptionState&) {}}};
    }
}

// A board that deals a few items of a larger table is opened again until
// every item has been on it; the fixed random sequence makes this quick.
constexpr int kMaxOpens = 40;

class MediaNamesTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = shell::options();
        platform::Screen::instance().setPixelSize(1024, 768, 15);
        platform::Screen::instance().clearCustomCursor();
        shell::clearActivities();
        activities::registerAll();
        shell::setFileObserver([this](MediaFile kind, const QString& name) {
            QMap<QString, QString>& names = kind == MediaFile::Wave      ? waves
                                            : kind == MediaFile::Picture ? pictures
                                                                         : pointers;
            if (!names.contains(name)) names.insert(name, asker);
        });
    }
    void TearDown() override {
        shell::setFileObserver({});
        shell::setDefaultPointer();
        platform::Screen::instance().clearCustomCursor();
        platform::setHelpFile(QString(), QString());
        shell::options() = saved_;
    }

    // Opens activity `index` once, in browse (clicking every cell) or quiz mode, and closes it.
    void visit(int index, int mode, std::set<int>* dealtItems) {
        shell::ActivityWindow* w = shell::createActivity(index);
        ASSERT_NE(w, nullptr);
        auto* board = dynamic_cast<PictureActivity*>(w);
        if (board) board->mode = mode;
        w->open();
        if (board && mode == 0)
            for (int p = 1; p <= board->cellCount(); ++p) board->choose(p);
        if (auto* anim = dynamic_cast<FrmAnim*>(w); anim && dealtItems)
            for (int s = 1; s <= FrmAnim::kCells; ++s) dealtItems->insert(anim->slot[s].item);
        if (auto* peek = dynamic_cast<FrmPeek*>(w); peek && dealtItems)
            for (int i = 1; i <= FrmPeek::kCells; ++i)
                if (peek->item[i].object) dealtItems->insert(peek->item[i].object);
        const QPointer<shell::ActivityWindow> gone(w);
        w->exit();
        // The window goes once the menu has been painted over it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return gone.isNull(); }));
    }

    testing_support::FakeServices fakes;
    // Every name asked for, spelled as asked, with who asked first.
    QMap<QString, QString> waves, pictures, pointers;
    QString asker;

private:
    shell::OptionState saved_;
};

double peakOf(const platform::Pcm& p) {
    float m = 0;
    for (float v : p.samples) m = std::max(m, std::fabs(v));
    return m;
}

// True when drawing the picture into a clear box leaves more than one colour.
bool drawsSomething(const platform::Picture& picture) {
    QImage image(96, 96, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        picture.draw(painter, QRectF(0, 0, image.width(), image.height()));
    }
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != first) return true;
    return false;
}

}  // namespace

TEST_F(MediaNamesTest, EveryFileTheMenuAndTheActivitiesAskForIsInTheRunFolderAndUsable) {
    if (!QFileInfo::exists(runDir() + QStringLiteral("/plinkett4.ini")))
        GTEST_SKIP() << "no generated run folder at " << qPrintable(runDir());
    // A fresh user's view: an empty user folder over the generated shipped folder.
    testing_support::RunFolder home;
    shell::setFolders(home.base(), runDir());

    // The menu's start-up reads the shipped settings, the praise and the opening.
    // It is never exited: that would save the settings and end the program.
    shell::FrmMenu menu;
    shell::Session session(menu);
    asker = QStringLiteral("menu");
    session.start();
    EXPECT_FALSE(platform::helpFile().isEmpty()) << "no " << shell::kHelpFileName;
    const shell::OptionState shipped = shell::options();

    int activities = 0;
    for (int index = 1; index <= int(shell::menuButtons().size()); ++index) {
        if (!shell::hasActivity(index)) continue;
        ++activities;
        for (const Variant& v : variantsFor(index)) {
            for (int mode : {0, 1}) {
                asker = QStringLiteral("activity %1, %2, %3")
                            .arg(index)
                            .arg(QLatin1String(v.what), mode ? QStringLiteral("quiz") : QStringLiteral("browse"));
                SCOPED_TRACE(asker.toStdString());
                std::set<int> dealt;
                int opens = 0;
                bool dealing = false;
                // Peek-a-Boo deals six of its 53 objects at each opening.
                const int items = index == 7 ? FrmPeek::kObjects : FrmAnim::kItems;
                const int maxOpens = index == 7 ? 4 * kMaxOpens : kMaxOpens;
                do {
                    shell::options() = shipped;
                    v.set(shell::options());
                    visit(index, mode, &dealt);
                    dealing = !dealt.empty();
                } while (dealing && int(dealt.size()) < items && ++opens < maxOpens);
                if (dealing) {
                    EXPECT_EQ(int(dealt.size()), items) << "after " << opens << " opens";
                }
            }
        }
    }
    ASSERT_GT(activities, 0);
    ASSERT_FALSE(waves.isEmpty());
    ASSERT_FALSE(pictures.isEmpty());

    // Whatever was played was read by name first.
    for (const QString& line : fakes.trace.only({QStringLiteral("play ")}))
        EXPECT_TRUE(waves.contains(line.section(u' ', 1, 1))) << qPrintable(line);

    for (auto it = waves.cbegin(); it != waves.cend(); ++it) {
        SCOPED_TRACE((it.key() + QStringLiteral(" (asked for by ") + it.value() + u')').toStdString());
        const QString path = platform::findFile(runDir(), it.key());
        if (path.isEmpty()) {
            ADD_FAILURE() << "missing";
            continue;
        }
        const QByteArray data = platform::readWholeFile(path);
        const platform::WaveFormat f = platform::waveFormat(data);
        EXPECT_EQ(f.rate, 22050);
        EXPECT_EQ(f.channels, 1);
        EXPECT_EQ(f.bitsPerSample, 16);
        const platform::Pcm pcm = platform::parseWave(data);
        EXPECT_GT(pcm.seconds(), 0.1);
        EXPECT_LT(pcm.seconds(), 4.0);
        EXPECT_GT(peakOf(pcm), 0.1) << "silent";
        EXPECT_LT(peakOf(pcm), 1.0) << "clipped";
    }
    for (auto it = pictures.cbegin(); it != pictures.cend(); ++it) {
        SCOPED_TRACE((it.key() + QStringLiteral(" (asked for by ") + it.value() + u')').toStdString());
        const QString path = platform::findFile(runDir(), it.key());
        if (path.isEmpty()) {
            ADD_FAILURE() << "missing";
            continue;
        }
        const platform::Picture picture = platform::Picture::fromFile(path);
        EXPECT_FALSE(picture.isNull()) << "unreadable";
        EXPECT_TRUE(drawsSomething(picture)) << "draws nothing";
    }
    EXPECT_FALSE(pointers.isEmpty());
    for (auto it = pointers.cbegin(); it != pointers.cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        const auto cursor = platform::parseCursorFile(platform::readWholeFile(platform::findFile(runDir(), it.key())));
        ASSERT_TRUE(cursor.has_value());
        EXPECT_FALSE(cursor->image.isNull());
    }
}
