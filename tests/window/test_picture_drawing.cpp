// How pictures go into their boxes: a picture keeps its shape (centred on
// the box's colour) unless the window stretches it or lets it cover the box,
// and art and drawings are made at device pixels. The same tests run again at
// a device pixel ratio of 2 (QT_SCALE_FACTOR=2), where the last one bites.
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "platform/artcache.h"
#include "platform/controls.h"
#include "platform/picture.h"
#include "support/bitmaps.h"

using platform::Picture;

namespace {

constexpr QRgb kBack = 0xFFFF0000;  // the box's colour
constexpr QRgb kInk = 0xFF000000;   // every test picture is a black square

void put16(QByteArray& b, int v) {
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
}

// A plain metafile whose window is 100 x 100 units, filled by one black rectangle.
QByteArray squareMetafile() {
    QByteArray body;
    auto rec = [&](int function, std::initializer_list<int> words) {
        put16(body, 3 + int(words.size()));
        put16(body, 0);
        put16(body, function);
        for (int w : words) put16(body, w);
    };
    rec(0x0103, {8});              // anisotropic mapping
    rec(0x020C, {100, 100});       // window extent
    rec(0x02FC, {0, 0, 0, 0});     // a solid black brush
    rec(0x012D, {0});              // selected
    rec(0x02FA, {5, 0, 0, 0, 0});  // a null pen
    rec(0x012D, {1});
    rec(0x041B, {100, 100, 0, 0});  // the rectangle over the whole window
    put16(body, 3), put16(body, 0), put16(body, 0);
    QByteArray out;
    put16(out, 1), put16(out, 9), put16(out, 0x300);
    put16(out, int((18 + body.size()) / 2)), put16(out, 0);
    put16(out, 2), put16(out, 8), put16(out, 0), put16(out, 0);
    return out + body;
}

struct Kind {
    const char* what;
    Picture picture;
};

std::vector<Kind> squarePictures(const QTemporaryDir& dir) {
    const QString svg = dir.filePath(QStringLiteral("square.svg"));
    QFile f(svg);
    if (f.open(QIODevice::WriteOnly))
        f.write("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 10 10'><rect width='10' height='10'/></svg>");
    f.close();
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(kInk);
    return {{"an SVG", Picture::fromResource(svg)},
            {"a bitmap", Picture::fromImage(image)},
            {"a metafile", Picture::fromData(squareMetafile())}};
}

}  // namespace

TEST(PictureDrawing, ASquarePictureStaysSquareCentredInAWideOrTallBoxUnlessStretchedOrCovering) {
    QTemporaryDir dir;
    for (const Kind& k : squarePictures(dir)) {
        SCOPED_TRACE(k.what);
        ASSERT_FALSE(k.picture.isNull());
        // A picture box keeps the shape, with its back colour either side.
        platform::PictureBox box;
        box.setBackColor(QColor::fromRgb(kBack));
        box.resize(200, 100);
        box.setPicture(k.picture);
        const QImage wide = box.snapshot();
        for (const auto& [x, colour] : {std::pair{45, kBack}, {55, kInk}, {100, kInk}, {145, kInk}, {155, kBack}}) {
            EXPECT_EQ(wide.pixel(x, 50), colour) << "x " << x;
            EXPECT_EQ(wide.pixel(x, 2), colour) << "x " << x << " near the top";
        }
        box.resize(60, 180);
        const QImage tall = box.snapshot();
        for (const auto& [y, colour] : {std::pair{55, kBack}, {65, kInk}, {115, kInk}, {125, kBack}})
            EXPECT_EQ(tall.pixel(30, y), colour) << "y " << y;

        // Drawn to a shape on purpose: the whole box, or the box covered and cut.
        for (const Picture::Fit fit : {Picture::Fit::Stretch, Picture::Fit::Cover}) {
            QImage img(200, 100, QImage::Format_RGB32);
            img.fill(kBack);
            {
                QPainter p(&img);
                k.picture.draw(p, QRectF(20, 10, 160, 80), fit);
            }
            for (const QPoint at : {QPoint(22, 12), QPoint(177, 87), QPoint(100, 50)}) EXPECT_EQ(img.pixel(at), kInk);
            for (const QPoint at : {QPoint(17, 50), QPoint(100, 7), QPoint(100, 92), QPoint(183, 50)})
                EXPECT_EQ(img.pixel(at), kBack) << "nothing outside the box";
        }
    }
    // An image box keeps the shape too, and stretches only when told.
    platform::ImageBox image;
    image.resize(200, 100);
    image.setPicture(squarePictures(dir)[0].picture);
    auto at = [&](int x) { return image.grab().toImage().pixel(image.grab().devicePixelRatio() * x, 50); };
    EXPECT_NE(at(20), kInk);
    EXPECT_EQ(at(100), kInk);
    image.setStretch(true);
    EXPECT_EQ(at(20), kInk);
}

TEST(PictureDrawing, ArtAndDrawingsAreMadeAtDevicePixels) {
    // Art drawn ahead (the menu's) has the device's pixels and says so, in
    // the cache as when freshly drawn.
    QTemporaryDir dir;
    const std::vector<platform::ArtJob> jobs = {{QStringLiteral(":/shell/menu/button1.svg"), QSize(64, 48)}};
    const QString cache = dir.filePath(QStringLiteral("menu.art"));
    for (const char* pass : {"drawn", "from the cache"}) {
        SCOPED_TRACE(pass);
        const std::vector<Picture> art = platform::drawArt(jobs, cache, 2.0);
        ASSERT_EQ(art.size(), 1u);
        EXPECT_EQ(art[0].image().size(), QSize(128, 96));
        EXPECT_EQ(art[0].image().devicePixelRatio(), 2.0);
        EXPECT_EQ(art[0].naturalSize(), QSizeF(64, 48));
    }

    // A picture box keeps its drawing at the screen's device pixels: a circle
    // drawn without smoothing has steps of one device pixel, where one drawn
    // at logical pixels and scaled up would come in blocks.
    platform::PictureBox box;
    box.setBackColor(Qt::white);
    box.resize(60, 60);
    box.setScale(0, 0, 60, 60);
    box.setFillStyle(platform::PictureBox::FillStyle::Solid);
    box.setFillColor(Qt::black);
    box.circle(30, 30, 25, Qt::black);
    const QPixmap shown = box.grab();
    const double dpr = shown.devicePixelRatio();
    ASSERT_EQ(shown.size(), QSize(60, 60) * dpr);
    if (dpr < 2) return;  // nothing finer to show at one device pixel per pixel
    const QImage img = shown.toImage();
    int steps = 0;
    for (int y = 0; y + 1 < img.height(); y += 2)
        for (int x = 0; x + 1 < img.width(); x += 2)
            if (img.pixel(x, y) != img.pixel(x + 1, y) || img.pixel(x, y) != img.pixel(x, y + 1)) ++steps;
    EXPECT_GT(steps, 20);
}

// A damaged run-length bitmap decodes to 8-bit pixels naming colours past the
// four its palette has: every index has a colour, so drawing reads no further
// than the table (it once crashed inside the painter).
// A box's drawing starts empty, even where the memory comes from the drawing
// of a box of its size that was cleared or has gone.
TEST(PictureDrawing, ADrawingStartsEmptyAfterOthersOfItsSizeWereCleared) {
    const QSize size(120, 90);
    auto drawn = [&](platform::PictureBox& b) {
        b.resize(size);
        b.setBackColor(QColor::fromRgb(kBack));
        b.setScale(0, 0, size.width(), size.height());
        b.box(10, 10, 110, 80, Qt::black, true);
    };
    {
        platform::PictureBox gone;
        drawn(gone);
    }
    platform::PictureBox cleared;
    drawn(cleared);
    cleared.cls();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        platform::PictureBox fresh;
        fresh.resize(size);
        fresh.setBackColor(QColor::fromRgb(kBack));
        fresh.setScale(0, 0, size.width(), size.height());
        fresh.line(0, 0, 5, 0, Qt::blue);  // a drawing, far from the others' box
        const QImage img = fresh.snapshot();
        EXPECT_EQ(img.pixel(60, 45), kBack);
        EXPECT_EQ(img.pixel(15, 15), kBack);
    }
    EXPECT_EQ(cleared.snapshot().pixel(60, 45), kBack);
}

TEST(PictureDrawing, ABitmapWhosePixelsNameColoursPastItsPaletteDrawsSafely) {
    QFile f(QStringLiteral(PLINKETT_TEST_DATA "/../fuzz/corpus/picture/rle8-index-past-palette.bmp"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const Picture p = Picture::fromData(f.readAll());
    ASSERT_EQ(p.image().format(), QImage::Format_Indexed8);
    int highest = 0;
    for (int y = 0; y < p.image().height(); ++y)
        for (int x = 0; x < p.image().width(); ++x) highest = std::max(highest, p.image().pixelIndex(x, y));
    EXPECT_GT(highest, 3);
    EXPECT_EQ(p.image().colorCount(), 256);
    QImage out(16, 16, QImage::Format_RGB32);
    QPainter painter(&out);
    p.draw(painter, QRectF(0, 0, 16, 16));
}

using testing_support::worstDifference;

// A vector picture copied ahead of the first paint paints what the picture
// itself paints there, wherever it lands in its box (filling it, a fraction of
// a pixel off centre, stretched): the same pixels but for the rounding of the
// blend of its smoothed edges, two levels of 255 at most. A metafile, copied
// over its box's colour, paints exactly the same pixels, text included. A box
// resized since paints the picture itself at its new size. A box given the
// picture of a box of its size shares that box's copy.
TEST(PictureDrawing, ACopyMadeAheadPaintsWhatThePictureItselfPaints) {
    const Picture song = Picture::fromResource(QStringLiteral(":/activities/music/song3.svg"));
    const Picture border = Picture::fromResource(QStringLiteral(":/activities/colors/border.svg"));
    const Picture shapes = Picture::fromFile(QStringLiteral(PLINKETT_TEST_DATA "/wmf/libreoffice-shapes.wmf"));
    const Picture text = Picture::fromFile(QStringLiteral(PLINKETT_TEST_DATA "/wmf/inkscape-text.wmf"));
    ASSERT_TRUE(song.isVector());
    ASSERT_TRUE(border.isVector());
    ASSERT_TRUE(shapes.isMetafile());
    ASSERT_TRUE(text.isMetafile());
    enum Kind { Box, Image, Button };
    struct Case {
        const char* what;
        Picture picture;
        Kind kind;
        bool stretch;
        QSize size, resized;
        int others = 0;  // more boxes of the same picture, copied with it
        int tolerance = 2;
    };
    const Case cases[] = {
        {"a picture box of its shape", song, Box, false, QSize(146, 146), QSize(150, 151)},
        {"a wide picture box, off centre", song, Box, false, QSize(201, 146), QSize(90, 147)},
        {"a tall image box", song, Image, false, QSize(75, 161), QSize(81, 100)},
        {"a stretched image box", border, Image, true, QSize(40, 300), QSize(41, 280)},
        {"a button with a caption", song, Button, false, QSize(93, 120), QSize(93, 110)},
        {"a metafile in a wide box", shapes, Box, false, QSize(233, 151), QSize(120, 151), 0, 0},
        {"a metafile of text in a tall box", text, Box, false, QSize(97, 181), QSize(97, 180), 3, 0},
        // Many boxes of one picture, copied at once (its renderer is used by one thread at a time).
        {"boxes of one picture", song, Box, false, QSize(64, 64), QSize(60, 60), 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the second window's pictures are copied.
        QWidget windows[2];
        auto make = [&](QWidget& window) {
            QWidget* box = nullptr;
            if (c.kind == Button) {
                auto* b = new platform::Button3D(&window);
                b->setPicture(c.picture);
                b->setCaption(QStringLiteral("Pen"));
                box = b;
            } else if (c.kind == Image) {
                auto* b = new platform::ImageBox(&window);
                b->setPicture(c.picture);
                b->setStretch(c.stretch);
                box = b;
            } else {
                auto* b = new platform::PictureBox(&window);
                b->setBackColor(QColor::fromRgb(kBack));
                b->setPicture(c.picture);
                box = b;
            }
            box->resize(c.size);
            return box;
        };
        QWidget* plain = make(windows[0]);
        QWidget* copied = make(windows[1]);
        for (int k = 0; k < c.others; ++k) make(windows[1]);
        platform::copyPicturesAhead(&windows[1]);
        const auto shown = [](QWidget* w) {
            QImage img(w->size() * w->devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
            img.setDevicePixelRatio(w->devicePixelRatioF());
            img.fill(Qt::white);
            w->render(&img);
            return img;
        };
        EXPECT_LE(worstDifference(shown(copied), shown(plain)), c.tolerance);
        // A box of the same size given the copied box's picture shows its
        // copy (the pixels of the copy, not of the picture drawn anew).
        if (auto* from = qobject_cast<platform::PictureBox*>(copied)) {
            platform::PictureBox taker;
            taker.setBackColor(QColor::fromRgb(kBack));
            taker.resize(c.size);
            taker.setPictureOf(*from);
            EXPECT_EQ(shown(&taker), shown(copied));
        }
        copied->resize(c.resized);
        plain->resize(c.resized);
        EXPECT_EQ(shown(copied), shown(plain));
    }
}
