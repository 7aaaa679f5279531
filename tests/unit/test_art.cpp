// The picture tools: SVG art converted to metafiles must look like the SVG,
// the emoji set's pictures are found by code point, the run folder holds
// every picture the windows load, and the finger cursor points with its tip.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QSvgRenderer>
#include <QTemporaryDir>

#include <cmath>
#include <functional>
#include <map>

#include "platform/cursorfile.h"
#include "platform/files.h"
#include "platform/picture.h"

namespace {

// The unit tests run from build/tests; the tool and the run folder are in build/.
QString buildDir() { return QCoreApplication::applicationDirPath() + QStringLiteral("/.."); }
QString mkmediaPath() { return buildDir() + QStringLiteral("/mkmedia"); }
QString runDir() { return buildDir() + QStringLiteral("/run"); }
QString artData(const QString& name) { return QStringLiteral(PLINKETT_TEST_DATA "/art/") + name; }

// How one run of the tool ended: its exit code, or -1 if it crashed or did not finish, and what it
// wrote to standard error.
struct ToolRun {
    int code;
    QString errors;
};

// Runs the tool as a process of its own and waits up to 60 seconds for it. The offscreen platform
// is set for the child only, so it needs no display.
ToolRun mkmedia(const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.start(mkmediaPath(), args);
    if (!p.waitForFinished(60000)) return {-1, QStringLiteral("did not finish")};
    // The exit code means nothing after a crash, so a crash is turned into -1 and cannot pass for
    // success.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardError())};
}

// A macro and not a function, because GTEST_SKIP() returns from the function it stands in: it has
// to be the test body itself that is left.
#define REQUIRE_MKMEDIA() \
    if (!QFile::exists(mkmediaPath())) GTEST_SKIP() << "mkmedia is not built here"

// Calls the drawing function with a box that covers a white image of the given size. SVG originals
// and converted metafiles both pass through here, so they get the same background and smoothing
// and differ only in their content.
QImage onWhite(QSize size, const std::function<void(QPainter&, const QRectF&)>& draw) {
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p, QRectF(QPointF(0, 0), QSizeF(size)));
    return img;
}

struct Difference {
    double mean;      // mean of the largest channel difference, 0..255
    double outliers;  // share of pixels off by more than a quarter
};

// Walks the pixels of the first image and reads the same places in the second, so both must have
// the same size and not be empty.
Difference compare(const QImage& a, const QImage& b) {
    double sum = 0;
    qint64 off = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            // The worst of the three channels counts, so an error in one colour is not thinned out
            // by two channels that agree.
            const int d =
                std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
            sum += d;
            if (d > 64) ++off;
        }
    const double n = double(a.width()) * a.height();
    return {sum / n, off / n};
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Reads a little-endian 16-bit word. The casts to uchar matter where char is signed: a byte such
// as 0xD7 would otherwise widen to a negative number and spoil the high half.
quint16 word(const QByteArray& d, int at) { return quint16(uchar(d[at]) | (uchar(d[at + 1]) << 8)); }

}  // namespace

TEST(ArtConverter, MetafilesLookLikeTheirSvg) {
    REQUIRE_MKMEDIA();
    QTemporaryDir tmp;
    // Solid shapes with a hole, a transform and a round-capped stroke; two
    // emoji with many shapes, a gradient and see-through parts.
    for (const char* name : {"shapes", "violin", "zebra"}) {
        SCOPED_TRACE(name);
        const QString svg = artData(QString::fromLatin1(name) + QStringLiteral(".svg"));
        const QString wmf = tmp.filePath(QString::fromLatin1(name) + QStringLiteral(".wmf"));
        const ToolRun r = mkmedia({QStringLiteral("svg2wmf"), svg, wmf});
        ASSERT_EQ(r.code, 0) << r.errors.toStdString();

        const platform::Picture converted = platform::Picture::fromFile(wmf);
        ASSERT_FALSE(converted.isNull());
        QSvgRenderer original(svg);
        // Picks a box in the picture's own proportions, so that neither drawing is stretched: a 64
        // x 32 view box is wider than high and gets 192 x 96, 3 pixels to the unit.
        const QSize size(original.viewBoxF().width() > original.viewBoxF().height() ? QSize(192, 96) : QSize(128, 128));
        const QImage want = onWhite(size, [&](QPainter& p, const QRectF& r) { original.render(&p, r); });
        const QImage got = onWhite(size, [&](QPainter& p, const QRectF& r) { converted.draw(p, r); });
        const Difference d = compare(want, got);
        // The two need not match exactly, since smoothed edges may fall a little differently. A
        // mean of 6 in 255 is allowed, and at 128 x 128 up to 491 of the 16384 pixels may be far
        // off.
        EXPECT_LT(d.mean, 6.0);
        EXPECT_LT(d.outliers, 0.03);

        // The same input gives the same bytes.
        const QString again = tmp.filePath(QStringLiteral("again.wmf"));
        // The second conversion runs in a new process, so output that hung on hash order or on
        // memory contents would show up as a difference.
        ASSERT_EQ(mkmedia({QStringLiteral("svg2wmf"), svg, again}).code, 0);
        EXPECT_EQ(readAll(again), readAll(wmf));
    }
}

// Averages the original's pixels over each region and expects the converted picture to show that
// mean as one flat colour.
TEST(ArtConverter, GradientsBecomeTheirMeanColourOverTheShape) {
    REQUIRE_MKMEDIA();
    QTemporaryDir tmp;
    const QString svg = artData(QStringLiteral("gradient.svg"));
    const QString wmf = tmp.filePath(QStringLiteral("g.wmf"));
    ASSERT_EQ(mkmedia({QStringLiteral("svg2wmf"), svg, wmf}).code, 0);
    QSvgRenderer original(svg);
    const platform::Picture converted = platform::Picture::fromFile(wmf);
    const QSize size(128, 128);
    const QImage want = onWhite(size, [&](QPainter& p, const QRectF& r) { original.render(&p, r); });
    const QImage got = onWhite(size, [&](QPainter& p, const QRectF& r) { converted.draw(p, r); });
    // A linear gradient over a band, a radial one over a disc: 4 px to the unit.
    const struct {
        const char* what;
        // Tells whether a pixel lies well inside the shape. Smoothed edges are kept out of the
        // mean: the sky begins more than 38 pixels from the ball's centre and the ball ends within
        // 34, so the rim between belongs to neither.
        std::function<bool(int, int)> inside;
        // A pixel of the region, read from the converted picture. The place 16 right and 8 down
        // from it must lie in the same shape too, as it is compared below.
        QPoint probe;
    } regions[] = {
        {"sky",
         [](int x, int y) { return x >= 2 && x < 126 && y >= 2 && y < 62 && std::hypot(x - 64, y - 88) > 38; },
         {20, 32}},
        {"ball", [](int x, int y) { return std::hypot(x - 64, y - 88) < 34; }, {64, 88}},
    };
    for (const auto& region : regions) {
        SCOPED_TRACE(region.what);
        double r = 0, g = 0, b = 0, n = 0;
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                if (region.inside(x, y)) {
                    const QRgb c = want.pixel(x, y);
                    // Sums of the three channels and the number of pixels; the means are taken
                    // from them after the loop.
                    r += qRed(c), g += qGreen(c), b += qBlue(c), ++n;
                }
        const QRgb flat = got.pixel(region.probe);
        EXPECT_NEAR(qRed(flat), r / n, 6);
        EXPECT_NEAR(qGreen(flat), g / n, 6);
        EXPECT_NEAR(qBlue(flat), b / n, 6);
        // One colour throughout.
        EXPECT_EQ(got.pixel(region.probe + QPoint(16, 8)), flat);
    }
}

// Checks the header fields by their byte offsets, then the two values that depend on other bytes
// of the file: the checksum and the size.
TEST(ArtConverter, PlaceableHeaderFramesTheViewBox) {
    REQUIRE_MKMEDIA();
    QTemporaryDir tmp;
    const QString wmf = tmp.filePath(QStringLiteral("shapes.wmf"));
    ASSERT_EQ(mkmedia({QStringLiteral("svg2wmf"), artData(QStringLiteral("shapes.svg")), wmf}).code, 0);
    const QByteArray d = readAll(wmf);
    // The placeable header takes 22 bytes and the metafile header 18, so the reads below stay
    // inside the data.
    ASSERT_GE(d.size(), 40);
    // The format's key is 0x9AC6CDD7, stored with its low word first.
    EXPECT_EQ(word(d, 0), 0xCDD7);
    EXPECT_EQ(word(d, 2), 0x9AC6);
    // A 64 x 32 view box: 1440 units across, 720 down, 1440 to the inch.
    EXPECT_EQ(word(d, 6), 0);
    EXPECT_EQ(word(d, 8), 0);
    // The wider side becomes 1440 units, which is 22.5 to one view box unit, and 32 * 22.5 = 720.
    EXPECT_EQ(word(d, 10), 1440);
    EXPECT_EQ(word(d, 12), 720);
    EXPECT_EQ(word(d, 14), 1440);
    quint16 checksum = 0;
    // The checksum is the exclusive or of the ten words before it, bytes 0 to 19.
    for (int i = 0; i < 20; i += 2) checksum ^= word(d, i);
    EXPECT_EQ(word(d, 20), checksum);
    // The metafile's own size field counts every word after the placeable header.
    const quint32 words = word(d, 28) | (quint32(word(d, 30)) << 16);
    EXPECT_EQ(qsizetype(words) * 2, d.size() - 22);
}

// Half-transparent shapes must come out as solid colours that already hold the mix. Each probe
// reads one pixel and compares it with the mix worked out by hand.
TEST(ArtConverter, SeeThroughShapesAreBlendedWithWhatLiesBeneath) {
    REQUIRE_MKMEDIA();
    QTemporaryDir tmp;
    const QString wmf = tmp.filePath(QStringLiteral("t.wmf"));
    ASSERT_EQ(mkmedia({QStringLiteral("svg2wmf"), artData(QStringLiteral("translucent.svg")), wmf}).code, 0);
    const platform::Picture pic = platform::Picture::fromFile(wmf);
    // Drawn on black: anything left see-through would show it.
    QImage img(400, 200, QImage::Format_RGB32);
    // Blue that was still half transparent would come out near (0, 0, 128) on black, where the
    // third probe expects (0, 0, 255).
    img.fill(Qt::black);
    {
        QPainter p(&img);
        pic.draw(p, QRectF(0, 0, 400, 200));
    }
    struct Probe {
        QPoint at;
        QRgb colour;
        const char* what;
    } probes[] = {
        {{50, 50}, qRgb(255, 0, 0), "red alone"},
        {{150, 50}, qRgb(128, 0, 128), "half blue over red"},
        {{250, 50}, qRgb(0, 0, 255), "half blue over nothing keeps its colour"},
        {{150, 150}, qRgb(128, 128, 0), "a half-opaque group over red"},
    };
    for (const Probe& pr : probes) {
        SCOPED_TRACE(pr.what);
        const QRgb c = img.pixel(pr.at);
        // Half of 255 is 127.5, so a mix may round either way; 3 steps of leeway cover that and
        // small drawing differences.
        EXPECT_NEAR(qRed(c), qRed(pr.colour), 3);
        EXPECT_NEAR(qGreen(c), qGreen(pr.colour), 3);
        EXPECT_NEAR(qBlue(c), qBlue(pr.colour), 3);
    }
}

// Each case puts one unsupported feature into a small SVG. The tool has to fail, name the feature
// in its message and write no picture, rather than convert what is left without a word.
TEST(ArtConverter, RefusesWhatTheSvgRendererWouldSilentlyDrop) {
    REQUIRE_MKMEDIA();
    QTemporaryDir tmp;
    const QString out = tmp.filePath(QStringLiteral("out.wmf"));
    const struct {
        const char* svg;
        // A word that the error message must contain. The fourth case has its filter only inside a
        // style attribute, so looking at elements and plain attributes would not be enough.
        const char* named;
    } cases[] = {
        {"<clipPath id='c'><rect width='4' height='4'/></clipPath><rect width='9' height='9' clip-path='url(#c)'/>",
         "clipPath"},
        {"<mask id='m'><rect width='4' height='4' fill='#fff'/></mask><rect width='9' height='9' mask='url(#m)'/>",
         "mask"},
        {"<filter id='f'><feGaussianBlur stdDeviation='2'/></filter><rect width='9' height='9' filter='url(#f)'/>",
         "filter"},
        {"<rect width='9' height='9' style='fill:red;filter:url(#f)'/>", "filter"},
        {"<image width='9' height='9' href='data:image/png;base64,AAAA'/>", "image"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.svg);
        const QString in = tmp.filePath(QStringLiteral("in.svg"));
        QFile f(in);
        // The same input file is used for each case, so the text of the case before must be cut
        // off first.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 9 9'>") + c.svg + "</svg>");
        f.close();
        const ToolRun r = mkmedia({QStringLiteral("svg2wmf"), in, out});
        EXPECT_NE(r.code, 0);
        EXPECT_TRUE(r.errors.contains(QLatin1String(c.named))) << r.errors.toStdString();
        // All cases share this output path, so a file written by one of them would also fail the
        // checks after it.
        EXPECT_FALSE(QFile::exists(out));
    }
    // Not an SVG at all, and a missing file.
    for (const QString& in : {artData(QStringLiteral("pkg/chars.json")), tmp.filePath(QStringLiteral("none.svg"))}) {
        const ToolRun r = mkmedia({QStringLiteral("svg2wmf"), in, out});
        EXPECT_NE(r.code, 0);
        // A failure without any message would leave the user without a reason.
        EXPECT_FALSE(r.errors.isEmpty());
    }
}

TEST(ArtEmoji, FindsPicturesByCodePointNameAndAlias) {
    REQUIRE_MKMEDIA();
    QTemporaryDir tmp;
    const QString pkg = artData(QStringLiteral("pkg"));
    const QString out = tmp.filePath(QStringLiteral("e.svg"));
    // Extracts the picture for a key and returns the colour at one point. It is drawn at its
    // default size, so a point stands for the same place in the picture as in the SVG's own units.
    // EXPECT is used because ASSERT cannot return from a function that gives a value.
    const auto pixelOf = [&](const QString& key, QPointF at) {
        EXPECT_EQ(mkmedia({QStringLiteral("emoji"), pkg, key, out}).code, 0) << key.toStdString();
        QSvgRenderer r(out);
        const QImage img = onWhite(r.defaultSize(), [&](QPainter& p, const QRectF& box) { r.render(&p, box); });
        return img.pixel(at.toPoint());
    };
    // Upper case here and lower case below: code points must be found in either form.
    EXPECT_EQ(pixelOf(QStringLiteral("1F34E"), {16, 16}), qRgb(255, 0, 0));
    EXPECT_EQ(pixelOf(QStringLiteral("red-apple"), {16, 16}), qRgb(255, 0, 0));
    // A sequence of several code points is given as one key, joined by hyphens.
    EXPECT_EQ(pixelOf(QStringLiteral("1f3c3-200d-2642-fe0f"), {4, 4}), qRgb(0, 0, 255));
    // The alias mirrors its 24-unit-wide parent: the bar now ends at the right.
    EXPECT_EQ(pixelOf(QStringLiteral("1f449"), {22, 16}), qRgb(255, 204, 0));
    // Mirroring a width of 24 turns x into 24 - x, so 2 and 22 change places: what is coloured at
    // one must be white at the other.
    EXPECT_EQ(pixelOf(QStringLiteral("1f449"), {2, 16}), qRgb(255, 255, 255));

    for (const char* bad : {"1f600", "no-such-icon", "loop-a"}) {
        const ToolRun r = mkmedia({QStringLiteral("emoji"), pkg, QString::fromLatin1(bad), tmp.filePath("bad.svg")});
        EXPECT_NE(r.code, 0) << bad;
        // A refused key must leave no file behind that could be taken for its picture.
        EXPECT_FALSE(QFile::exists(tmp.filePath("bad.svg"))) << bad;
    }
}

TEST(ArtRunFolder, HoldsEveryPictureTheWindowsLoad) {
    const QDir run(runDir());
    // One picture serves as the sign that the folder has been built; without it the test is
    // skipped and not failed.
    if (!run.exists(QStringLiteral("apple.wmf"))) GTEST_SKIP() << "the run folder is not built here";
    // Letters asks in capitals, the other windows in lower case; files are
    // found without regard to case.
    const char* names[] = {
        // Letters (the xylophone is drawn by the program)
        "APPLE", "BALL", "CAT", "DOG", "ELEPHANT", "FISH", "GRAPES", "HOUSE", "IGLOO", "JET", "KITE", "LEMON", "MONKEY",
        "NEST", "ORANGE", "PIANO", "QUARTER", "RACCOON", "SUN", "TREE", "UMBRELLA", "VIOLIN", "WAGON", "YOYO", "ZEBRA",
        // Animals
        "cat", "dog", "sheep", "horse", "cow", "rooster", "duck", "pig", "owl", "seal", "turkey", "lion", "frog",
        "monkey", "chick", "snake",
        // Sounds
        "phone", "car", "fire", "drum", "piano", "violin", "train", "clock", "whistle", "bell", "doll", "trumpet",
        "rocket", "radio", "flute", "boat",
        // Peek-a-Boo adds none of its own: its objects are those above
    };
    for (const char* n : names) {
        const QString file = QString::fromLatin1(n) + QStringLiteral(".wmf");
        const QString path = platform::findFile(run.path(), file);
        // An empty path means that nothing was found, and the test stops there, as there is no
        // picture to load.
        ASSERT_FALSE(path.isEmpty()) << n;
        EXPECT_FALSE(platform::Picture::fromFile(path).isNull()) << n;
    }
    EXPECT_TRUE(run.exists(QStringLiteral("CREDITS.md")));
    EXPECT_TRUE(readAll(run.filePath(QStringLiteral("CREDITS.md"))).contains("Copyright (c) Microsoft Corporation"));
}

// Writes the cursor with the tool and reads it back with the program's own parser, so both sides
// must agree on the format and on the hot spot.
TEST(ArtCursor, FingerCursorLoadsWithItsHotSpotAtTheFingertip) {
    REQUIRE_MKMEDIA();
    QTemporaryDir tmp;
    const QString cur = tmp.filePath(QStringLiteral("finger.cur"));
    ASSERT_EQ(mkmedia({QStringLiteral("cursor"), cur}).code, 0);
    const auto c = platform::parseCursorFile(readAll(cur));
    // The result is used through its pointer from here on, so the test must stop if there is none.
    ASSERT_TRUE(c.has_value());
    EXPECT_GE(c->image.width(), 32);
    EXPECT_EQ(c->image.width(), c->image.height());
    // The tip is the topmost drawn part of the hand, and the hot spot is on it.
    int top = -1;
    for (int y = 0; y < c->image.height() && top < 0; ++y)
        for (int x = 0; x < c->image.width(); ++x)
            if (qAlpha(c->image.pixel(x, y)) >= 128) {
                // The break leaves only the inner loop; setting top to 0 or more is what ends the
                // outer one. Pixels less than half opaque are passed over, so a faint smoothed
                // fringe does not count as the tip.
                top = y;
                break;
            }
    ASSERT_GE(top, 0);
    EXPECT_LE(std::abs(c->hotSpot.y() - top), 1);
    // Looks in the hot spot's column on the topmost row, so the hot spot must also be right
    // sideways and not just in height.
    EXPECT_GE(qAlpha(c->image.pixel(c->hotSpot.x(), top)), 128);
    // Both outline and glove are there: black and white pixels.
    bool black = false, white = false;
    for (int y = 0; y < c->image.height(); ++y)
        for (int x = 0; x < c->image.width(); ++x) {
            const QRgb p = c->image.pixel(x, y);
            // Smoothed edge pixels are left out; only almost solid ones can show the hand's true
            // black and white.
            if (qAlpha(p) < 250) continue;
            black |= qGray(p) < 40;
            white |= qGray(p) > 240;
        }
    EXPECT_TRUE(black && white);
}

TEST(ArtResources, EveryCompiledInPictureIsThereAndDraws) {
    // The paths the windows load; every one must be present and a valid SVG.
    QStringList paths;
    // Buttons are numbered from 1 but titles from 0, so the two loops differ in where they start.
    for (int i = 1; i <= 9; ++i) paths << QStringLiteral(":/shell/menu/button%1.svg").arg(i);
    for (int i = 0; i <= 9; ++i) paths << QStringLiteral(":/shell/menu/title%1.svg").arg(i);
    for (const char* n : {"question", "stop", "logo", "play", "record", "stop_rec", "soundedit"})
        paths << QStringLiteral(":/shell/icons/%1.svg").arg(QLatin1String(n));
    for (const char* n : {"ask0", "ask1", "repeat", "exit", "stop", "play", "record", "stop_rec"})
        paths << QStringLiteral(":/activities/icons/%1.svg").arg(QLatin1String(n));
    for (const char* n : {"red", "yellow", "green", "purple", "white", "black", "cloud", "center", "border"})
        paths << QStringLiteral(":/activities/colors/%1.svg").arg(QLatin1String(n));
    for (const char* n :
         {"shapes/center", "animals/backdrop", "sounds/border", "peek/door", "peek/window", "peek/bricks",
          "music/finger", "music/pause", "doodle/open", "doodle/save", "doodle/erase", "doodle/print"})
        paths << QStringLiteral(":/activities/%1.svg").arg(QLatin1String(n));
    for (int i = 1; i <= 8; ++i) paths << QStringLiteral(":/activities/music/song%1.svg").arg(i);
    for (int i = 0; i <= 2; ++i) paths << QStringLiteral(":/activities/music/sound%1.svg").arg(i);

    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        QSvgRenderer r(path);
        // Stops at the first file that is missing or cannot be read; the trace above names it.
        ASSERT_TRUE(r.isValid());
        // Something is drawn: not all white on white.
        const QImage img = onWhite(QSize(48, 48), [&](QPainter& p, const QRectF& box) { r.render(&p, box); });
        int inked = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) inked += img.pixel(x, y) != qRgb(255, 255, 255);
        // 48 * 48 / 20 is 115 in whole numbers, so about a twentieth of the picture has to be
        // other than pure white.
        EXPECT_GT(inked, 48 * 48 / 20);
    }
}

// Sorts each pixel of the drawn picture into the quiz colour it could be taken for, counts them by
// name and allows only a trace of each.
TEST(ArtResources, TheColorsCentrePictureShowsNoneOfTheColoursTheQuizAsksFor) {
    // A child asked for "red" who clicks a red patch in the centre gets no
    // answer at all: the centre keeps to browns, tan and pink.
    QSvgRenderer r(QStringLiteral(":/activities/colors/center.svg"));
    ASSERT_TRUE(r.isValid());
    QImage img(200, 192, QImage::Format_RGB32);
    img.fill(QColor(0xC0FFFF));  // the centre box's colour
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        r.render(&p);
    }
    // Names the quiz colour a pixel would pass for, or gives an empty string. Black and white are
    // tested first, since hue says little when a colour is very dark or pale. The box colour
    // C0FFFF has a saturation of about 0.25: too much for white, too little for a hue, so it
    // counts as none.
    auto quizColour = [](const QColor& c) {
        const float h = c.hsvHueF() * 360, s = c.hsvSaturationF(), v = c.valueF();
        if (v < 0.15f) return "black";
        if (v > 0.92f && s < 0.08f) return "white";
        // Greys end here too. They have no hue and hsvHueF() gives -1 for them, which would
        // otherwise pass as red below.
        if (s < 0.4f || v < 0.3f) return "";
        // Red lies on both sides of 0 degrees, so its range is joined with "or". The gaps between
        // the ranges are deliberate room for other colours: a strong brown at 25 degrees matches
        // nothing.
        if (h < 12 || h >= 348) return "red";
        if (h >= 45 && h < 70) return "yellow";
        if (h >= 85 && h < 165) return "green";
        if (h >= 200 && h < 255) return "blue";
        if (h >= 260 && h < 310) return "purple";
        return "";
    };
    // Holds only the colours that were met, since pixels with an empty name are not counted.
    std::map<std::string, int> found;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (const char* name = quizColour(img.pixelColor(x, y)); *name) ++found[name];
    // 200 * 192 / 200 is 192, so each colour must stay below 192 pixels, half a percent of the
    // picture. That leaves room for stray blends at smoothed edges but not for a patch.
    for (const auto& [name, n] : found) EXPECT_LT(n, img.width() * img.height() / 200) << name;
}
