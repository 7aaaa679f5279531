/*
 * Lays out cursor files byte by byte in memory and checks what parseCursorFile makes of them:
 * picture, hot spot and transparency, or nothing for damaged input. Pictures come from dib or from
 * Qt's PNG writer, and curFile puts them behind a header and a directory. The damage tests
 * overwrite bytes at fixed offsets, so changing the field order in either builder changes what
 * those tests hit. The last test reads a cursor from disk instead.
 */
#include <QBuffer>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/cursorfile.h"

using platform::parseCursorFile;

namespace {

// Low byte first, as the format wants: 0x1234 is stored as 34 12. Bits above the sixteenth are
// dropped.
void put16(QByteArray& b, int v) {
    b += char(v & 0xff);
    b += char((v >> 8) & 0xff);
}
void put32(QByteArray& b, quint32 v) {
    put16(b, int(v & 0xffff));
    put16(b, int(v >> 16));
}

struct Entry {
    QByteArray data;
    int hotX = 0, hotY = 0;
};

// A .cur file: header, directory, then each entry's image data.
QByteArray curFile(const std::vector<Entry>& entries) {
    QByteArray out;
    put16(out, 0);
    put16(out, 2);
    put16(out, int(entries.size()));
    // The first image follows the 6-byte header and 16 bytes for each directory entry, so with two
    // entries it starts at byte 38. The images must then be appended in directory order, or these
    // running offsets point at the wrong one.
    quint32 offset = 6 + 16 * quint32(entries.size());
    for (const Entry& e : entries) {
        out += QByteArray(4, '\0');  // width, height, colours, reserved: the reader trusts the image's own header
        put16(out, e.hotX);
        put16(out, e.hotY);
        put32(out, quint32(e.data.size()));
        put32(out, offset);
        offset += quint32(e.data.size());
    }
    for (const Entry& e : entries) out += e.data;
    return out;
}

// A device-independent bitmap as a cursor stores it: header with the doubled
// height, palette, colour rows bottom-up, then the AND mask rows bottom-up.
// `value(x, y)` is a palette index (up to 8 bits) or 0xAARRGGBB.
QByteArray dib(int w, int h, int bpp, const std::vector<QRgb>& palette, const std::function<quint32(int, int)>& value,
               const std::function<bool(int, int)>& masked) {
    QByteArray b;
    put32(b, 40);
    put32(b, quint32(w));
    // The stored height counts the colour rows and the mask rows together, so an 8-row picture is
    // written as 16.
    put32(b, quint32(2 * h));
    put16(b, 1);
    put16(b, bpp);
    put32(b, 0);
    put32(b, 0);
    put32(b, 0);
    put32(b, 0);
    put32(b, quint32(palette.size()));
    put32(b, 0);
    for (QRgb c : palette) {
        b += char(qBlue(c));
        b += char(qGreen(c));
        b += char(qRed(c));
        b += '\0';
    }
    // Rows are padded to whole 4-byte units: 7 pixels of 4 bits are 28 bits and take 4 bytes, 3
    // pixels of 24 bits are 72 bits and take 12.
    const int stride = ((w * bpp + 31) / 32) * 4;
    for (int y = h - 1; y >= 0; --y) {
        QByteArray row(stride, '\0');
        for (int x = 0; x < w; ++x) {
            const quint32 v = value(x, y);
            if (bpp == 32) {
                row[x * 4] = char(qBlue(v));
                row[x * 4 + 1] = char(qGreen(v));
                row[x * 4 + 2] = char(qRed(v));
                row[x * 4 + 3] = char(qAlpha(v));
            } else if (bpp == 24) {
                row[x * 3] = char(qBlue(v));
                row[x * 3 + 1] = char(qGreen(v));
                row[x * 3 + 2] = char(qRed(v));
            } else {
                const int bit = x * bpp;
                // The leftmost pixel sits in the highest bits. At 4 bits, x = 0 shifts by 4 and x
                // = 1 by 0, so both share byte 0. The index must fit in bpp bits, or it spills
                // into its neighbour.
                row[bit / 8] = char(uchar(row[bit / 8]) | (v << (8 - bpp - bit % 8)));
            }
        }
        b += row;
    }
    // The mask has one bit per pixel whatever the colour depth, so it needs its own row length: 4
    // bytes for widths up to 32.
    const int maskStride = ((w + 31) / 32) * 4;
    for (int y = h - 1; y >= 0; --y) {
        QByteArray row(maskStride, '\0');
        for (int x = 0; x < w; ++x)
            if (masked(x, y)) row[x / 8] = char(uchar(row[x / 8]) | (0x80 >> (x % 8)));
        b += row;
    }
    return b;
}

// No two entries are equal, because 37 is odd and the red values therefore do not repeat within
// 256 entries. A wrong index thus always shows as a wrong colour. Blue goes below zero from entry
// 20 on and wraps: -5 becomes 251.
std::vector<QRgb> palette(int n) {
    std::vector<QRgb> p;
    for (int i = 0; i < n; ++i) p.push_back(qRgb((i * 37) & 0xff, (i * 91) & 0xff, (255 - i * 13) & 0xff));
    return p;
}

// The left column is see-through in every fixture.
bool leftColumn(int x, int) { return x == 0; }

}  // namespace

TEST(CursorFile, PalettedAndTrueColourBitmapsWithTheirMask) {
    // Odd widths make every row end in padding.
    struct Case {
        int bpp, w, h;
    };
    for (const Case c : {Case{1, 5, 3}, Case{4, 7, 4}, Case{8, 9, 2}, Case{24, 3, 5}}) {
        const int colours = c.bpp <= 8 ? 1 << c.bpp : 0;
        const std::vector<QRgb> pal = palette(colours);
        const auto value = [&](int x, int y) -> quint32 {
            // At 4 bits pixel (1, 2) holds index 5, so rows read in the wrong order give other
            // colours. At 1 bit the 2 * y drops out and only the column matters.
            if (c.bpp <= 8) return quint32((x + 2 * y) % colours);
            return qRgb(x * 40, y * 50, 200);
        };
        const QByteArray file = curFile({{dib(c.w, c.h, c.bpp, pal, value, leftColumn), 2, 1}});
        const auto cur = parseCursorFile(file);
        ASSERT_TRUE(cur) << c.bpp;
        ASSERT_EQ(cur->image.size(), QSize(c.w, c.h)) << c.bpp;
        EXPECT_EQ(cur->hotSpot, QPoint(2, 1)) << c.bpp;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                const QRgb got = cur->image.pixel(x, y);
                // Only the alpha of a masked pixel is checked; its colour is left open.
                if (x == 0) {
                    EXPECT_EQ(qAlpha(got), 0) << c.bpp << " at " << x << "," << y;
                    continue;
                }
                const QRgb want = c.bpp <= 8 ? pal[value(x, y)] : QRgb(value(x, y));
                // Neither the palette's fourth byte, written as zero, nor a 24-bit pixel carries
                // opacity, so the reader has to supply the full alpha itself.
                EXPECT_EQ(got, want | 0xff000000u) << c.bpp << " at " << x << "," << y;
            }
    }
}

TEST(CursorFile, ThirtyTwoBitKeepsItsAlphaAndWithoutAlphaUsesTheMask) {
    // The mask passed below hides nothing, so the clear left column can only come from the alpha
    // bytes. Pixel (3, 1) is 10 * 3, 20 * 1, 30 with alpha 128.
    const auto translucent = [](int x, int y) -> quint32 { return qRgba(10 * x, 20 * y, 30, x == 0 ? 0 : 128); };
    auto cur = parseCursorFile(curFile({{dib(6, 2, 32, {}, translucent, [](int, int) { return false; })}}));
    ASSERT_TRUE(cur);
    EXPECT_EQ(cur->image.pixel(3, 1), qRgba(30, 20, 30, 128));
    EXPECT_EQ(qAlpha(cur->image.pixel(0, 1)), 0);

    // Old 32-bit cursors leave the alpha byte zero: the mask decides.
    const auto noAlpha = [](int x, int) -> quint32 { return qRgba(100, 50, x, 0); };
    cur = parseCursorFile(curFile({{dib(6, 2, 32, {}, noAlpha, leftColumn)}}));
    ASSERT_TRUE(cur);
    EXPECT_EQ(cur->image.pixel(4, 0), qRgb(100, 50, 4));
    EXPECT_EQ(qAlpha(cur->image.pixel(0, 0)), 0);
}

TEST(CursorFile, PngEntryAndTheLargestEntryWins) {
    QImage art(20, 10, QImage::Format_ARGB32);
    art.fill(qRgba(0, 128, 255, 255));
    // One clear pixel shows that the PNG's own alpha survives.
    art.setPixel(0, 0, qRgba(0, 0, 0, 0));
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    ASSERT_TRUE(art.save(&buf, "PNG"));

    const QByteArray small = dib(
        4, 4, 1, palette(2), [](int, int) { return 1u; }, leftColumn);
    // Both orders are tried so that size decides and not position. The hot spot must come from the
    // same entry as the picture: (7, 3), not (1, 1).
    for (const bool pngFirst : {true, false}) {
        const QByteArray file =
            pngFirst ? curFile({{png, 7, 3}, {small, 1, 1}}) : curFile({{small, 1, 1}, {png, 7, 3}});
        const auto cur = parseCursorFile(file);
        ASSERT_TRUE(cur);
        EXPECT_EQ(cur->image.size(), QSize(20, 10));
        EXPECT_EQ(cur->hotSpot, QPoint(7, 3));
        EXPECT_EQ(cur->image.pixel(5, 5), qRgba(0, 128, 255, 255));
        EXPECT_EQ(qAlpha(cur->image.pixel(0, 0)), 0);
    }
}

TEST(CursorFile, DamagedFilesGiveNothingAndADamagedEntryIsSkipped) {
    const auto one = [](int, int) { return 1u; };
    const auto none = [](int, int) { return false; };
    const QByteArray good = dib(8, 8, 4, palette(16), one, none);
    const QByteArray goodFile = curFile({{good, 1, 1}});

    // Works on a copy and overwrites four bytes, low byte first, so goodFile stays intact for the
    // next case.
    auto patched = [](QByteArray b, int at, quint32 v) {
        for (int i = 0; i < 4; ++i) b[at + i] = char((v >> (8 * i)) & 0xff);
        return b;
    };
    const int img = 6 + 16;  // where the single entry's image starts
    struct Case {
        const char* what;
        QByteArray data;
    };
    QByteArray icon = goodFile;
    // Byte 2 is the low byte of the type field: 2 for cursors, 1 for icons.
    icon[2] = 1;
    // The length is given because the zero bytes would otherwise end the string early. It covers
    // the 8-byte signature and a header chunk announcing 32767 x 32767 pixels, with no picture
    // data behind it.
    QByteArray hugePng("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\x7f\xff\0\0\x7f\xff\x08\x06\0\0\0", 29);
    // In the directory entry the image length is at 6 + 8 and its offset at 6 + 12. From img on,
    // width is at 4, the doubled height at 8, planes and depth share the four bytes at 12, and
    // compression is at 16. Cutting 40 bytes takes the 32-byte mask and 8 bytes of colour, while
    // the directory still declares the full length.
    const Case cases[] = {
        {"empty", QByteArray()},
        {"header only", goodFile.left(6)},
        {"an icon file, not a cursor", icon},
        {"no entries", curFile({})},
        {"directory cut short", goodFile.left(14)},
        {"image data cut short", goodFile.left(goodFile.size() - 40)},
        {"entry points past the end", patched(goodFile, 6 + 12, 0x7fffffff)},
        {"entry length past the end", patched(goodFile, 6 + 8, 0xfffffff0)},
        {"header size too small", patched(goodFile, img, 12)},
        {"header size beyond the entry", patched(goodFile, img, 4000)},
        {"zero width", patched(goodFile, img + 4, 0)},
        {"negative width", patched(goodFile, img + 4, 0xfffffff8)},
        {"absurd width", patched(goodFile, img + 4, 100000)},
        {"absurd height", patched(goodFile, img + 8, 0x7ffffffe)},
        {"height of one row pair missing", patched(goodFile, img + 8, 1)},
        {"16 bits per pixel", patched(goodFile, img + 12, 1 | (16u << 16))},
        {"compressed", patched(goodFile, img + 16, 2)},
        {"a PNG header promising a huge picture", curFile({{hugePng}})},
        {"garbage", QByteArray(300, '\xa5')},
    };
    for (const Case& c : cases) EXPECT_FALSE(parseCursorFile(c.data)) << c.what;

    // One damaged entry beside a good one: the good one is used.
    const QByteArray mixed = curFile({{patched(good, 16, 2), 0, 0}, {good, 3, 2}});
    const auto cur = parseCursorFile(mixed);
    ASSERT_TRUE(cur);
    EXPECT_EQ(cur->hotSpot, QPoint(3, 2));

    // The AND mask cut off: the colours are still there, all opaque.
    const QByteArray noMask = curFile({{good.left(good.size() - 8 * 4), 0, 0}});
    const auto opaque = parseCursorFile(noMask);
    ASSERT_TRUE(opaque);
    EXPECT_EQ(qAlpha(opaque->image.pixel(0, 0)), 255);
}

TEST(CursorFile, ADirectoryOfThousandsOfEntriesIsNotDecodedThousandsOfTimes) {
    // Every entry names the same full-size image: without a limit this takes minutes.
    const QByteArray image = dib(
        256, 256, 32, {}, [](int x, int y) { return qRgba(x, y, 0, 255); }, [](int, int) { return false; });
    // The largest count the 16-bit field can hold.
    const int count = 0xffff;
    QByteArray file;
    put16(file, 0);
    put16(file, 2);
    put16(file, count);
    // The directory is written by hand because curFile would store a copy of the image, some 270
    // KB, for each entry. All offsets here name the one copy appended after the directory, at byte
    // 1048566.
    const quint32 at = 6 + 16 * count;
    for (int i = 0; i < count; ++i) {
        file += QByteArray(4, '\0');
        put16(file, 4);
        put16(file, 5);
        put32(file, quint32(image.size()));
        put32(file, at);
    }
    file += image;
    const auto cur = parseCursorFile(file);
    ASSERT_TRUE(cur);
    EXPECT_EQ(cur->image.size(), QSize(256, 256));
    EXPECT_EQ(cur->hotSpot, QPoint(4, 5));
}

TEST(CursorFile, ShippedFingerPointerFixture) {
    QFile f(QStringLiteral(PLINKETT_TEST_DATA "/cursor/finger.cur"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const auto cur = parseCursorFile(f.readAll());
    ASSERT_TRUE(cur);
    EXPECT_EQ(cur->image.size(), QSize(32, 32));
    EXPECT_EQ(cur->hotSpot, QPoint(10, 1));
    // The fingertip at the hot spot is drawn, the corner is see-through.
    EXPECT_EQ(qAlpha(cur->image.pixel(10, 1)), 255);
    EXPECT_EQ(qAlpha(cur->image.pixel(31, 31)), 0);
}
