// The bitmap reader: every depth and row order decodes to the same pixels,
// RLE streams with all their escapes, the writer's files read back exactly,
// and damaged files give a reason instead of a picture.
#include <QImage>
#include <QtEndian>

#include <gtest/gtest.h>

#include <string>

#include "activities/doodle/doodlefiles.h"
#include "platform/bmpfile.h"
#include "support/bitmaps.h"

namespace {

using platform::readBitmap;
using testing_support::bitmapPattern;
using testing_support::makeBitmap;

// Pixels compared as RGB, so a format difference is not a failure.
void expectSame(const QImage& got, const QImage& want, const std::string& what) {
    ASSERT_FALSE(got.isNull()) << what;
    ASSERT_EQ(got.size(), want.size()) << what;
    for (int y = 0; y < want.height(); ++y)
        for (int x = 0; x < want.width(); ++x)
            ASSERT_EQ(got.pixel(x, y) & 0xFFFFFF, want.pixel(x, y) & 0xFFFFFF) << what << " at " << x << "," << y;
}

TEST(Bitmap, EveryDepthAndRowOrderReadsItsPixels) {
    // 13 x 3: odd widths need row padding at every depth.
    for (int bpp : {1, 4, 8, 16, 24, 32})
        for (bool topDown : {false, true}) {
            QString why;
            const std::string what = std::to_string(bpp) + (topDown ? " bits, top-down" : " bits, bottom-up");
            expectSame(readBitmap(makeBitmap(bpp, 13, 3, topDown), &why), bitmapPattern(bpp, 13, 3), what);
            EXPECT_TRUE(why.isEmpty()) << what;
        }
}

TEST(Bitmap, WrittenFilesReadBackExactly) {
    QImage img(7, 5, QImage::Format_RGB32);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) img.setPixel(x, y, qRgb(x * 30, y * 50, (x * y) % 256));
    const QByteArray file = platform::writeBitmap(img);
    expectSame(readBitmap(file), img, "ours");
    // Another reader agrees with the file.
    QImage qt;
    ASSERT_TRUE(qt.loadFromData(file, "BMP"));
    expectSame(qt, img, "Qt's reader");
}

// A 4 x 3 RLE bitmap with a four-colour table, rows bottom-up.
QByteArray rleFile(int compression, const QByteArray& bits) {
    QByteArray b(54 + 16, '\0');
    b[0] = 'B';
    b[1] = 'M';
    qToLittleEndian<quint32>(54 + 16, b.data() + 10);
    qToLittleEndian<quint32>(40, b.data() + 14);
    qToLittleEndian<qint32>(4, b.data() + 18);
    qToLittleEndian<qint32>(3, b.data() + 22);
    qToLittleEndian<quint16>(1, b.data() + 26);
    qToLittleEndian<quint16>(compression == 1 ? 8 : 4, b.data() + 28);
    qToLittleEndian<quint32>(quint32(compression), b.data() + 30);
    qToLittleEndian<quint32>(4, b.data() + 46);  // colours used
    const quint32 table[4] = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
    for (int i = 0; i < 4; ++i) qToLittleEndian(table[i], b.data() + 54 + 4 * i);
    return b + bits;
}

QImage rows(const char* top, const char* middle, const char* bottom) {
    // Letters k (black), r, g, b.
    QImage img(4, 3, QImage::Format_RGB32);
    const char* lines[3] = {top, middle, bottom};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            img.setPixel(x, y,
                         lines[y][x] == 'r'   ? 0xFF0000
                         : lines[y][x] == 'g' ? 0x00FF00
                         : lines[y][x] == 'b' ? 0x0000FF
                                              : 0);
    return img;
}

TEST(Bitmap, RunLengthStreamsWithEveryEscape) {
    struct Case {
        const char* what;
        int compression;
        QByteArray bits;
        QImage want;
    };
    const Case cases[] = {
        // Bottom row: a run of 4 red; middle: an absolute run g b g (padded);
        // top: a delta of two pixels and a run of 2 blue; end of bitmap.
        {"RLE8", 1, QByteArray::fromHex("0401 0000 0003 020302 00 0000 0002 0200 0203 0001"),
         rows("kkbb", "gbgk", "rrrr")},
        // Nibbles alternate: a run of 4 of (1, 2); absolute 3, 1, 2 (two bytes);
        // a row left short; end of bitmap.
        {"RLE4", 2, QByteArray::fromHex("0412 0000 0003 3120 0000 0001"), rows("kkkk", "brgk", "rgrg")},
        // Runs past the row's end are dropped, not carried to the next row.
        {"RLE8 run too long", 1, QByteArray::fromHex("0901 0000 0202 0000 0103 0001"), rows("bkkk", "ggkk", "rrrr")},
    };
    for (const Case& c : cases) expectSame(readBitmap(rleFile(c.compression, c.bits)), c.want, c.what);
}

TEST(Bitmap, DamagedFilesGiveAReasonAndNoPicture) {
    const QByteArray good = makeBitmap(24, 4, 4);
    QByteArray huge = good;
    qToLittleEndian<qint32>(100000, huge.data() + 18);
    QByteArray tooManyPixels = good;
    qToLittleEndian<qint32>(10000, tooManyPixels.data() + 18);
    qToLittleEndian<qint32>(10000, tooManyPixels.data() + 22);
    QByteArray zeroWidth = good;
    qToLittleEndian<qint32>(0, zeroWidth.data() + 18);
    QByteArray depth = good;
    qToLittleEndian<quint16>(7, depth.data() + 28);
    QByteArray png = good;
    qToLittleEndian<quint32>(5, png.data() + 30);
    QByteArray badHeader = good;
    qToLittleEndian<quint32>(20, badHeader.data() + 14);
    QByteArray offsetPastEnd = good;
    qToLittleEndian<quint32>(100000, offsetPastEnd.data() + 10);
    const struct {
        const char* what;
        QByteArray file;
    } cases[] = {
        {"empty", {}},
        {"wrong magic", "PK" + good.mid(2)},
        {"a header cut short", good.left(30)},
        {"huge width", huge},
        {"too many pixels", tooManyPixels},
        {"no pixels", zeroWidth},
        {"a depth bitmaps do not have", depth},
        {"an embedded PNG", png},
        {"an unknown header", badHeader},
        {"bits beyond the end", offsetPastEnd},
        {"1 bit, truncated", makeBitmap(1, 40, 8).chopped(5)},
        {"4 bits, truncated", makeBitmap(4, 9, 8).chopped(5)},
        {"8 bits, truncated", makeBitmap(8, 9, 8).chopped(5)},
        {"8 bits, colour table cut", makeBitmap(8, 9, 8).left(54 + 100)},
        {"16 bits, truncated", makeBitmap(16, 9, 8).chopped(5)},
        {"24 bits, truncated", makeBitmap(24, 9, 8).chopped(5)},
        {"32 bits, truncated", makeBitmap(32, 9, 8).chopped(5)},
        {"RLE8 without its end", rleFile(1, QByteArray::fromHex("0401 0000"))},
        {"RLE4 absolute run cut", rleFile(2, QByteArray::fromHex("0006 31"))},
    };
    for (const auto& c : cases) {
        QString why;
        EXPECT_TRUE(readBitmap(c.file, &why).isNull()) << c.what;
        EXPECT_FALSE(why.isEmpty()) << c.what;
    }
}

TEST(DoodleIni, OnlyOneDigitZeroToSevenIsABackColour) {
    using activities::doodle::parseBackIndex;
    const struct {
        QByteArray text;
        std::optional<int> want;
    } cases[] = {
        {"3\r\n", 3},
        {"0", 0},
        {"  7\r\n", 7},
        {"5,1\r\n", 5},
        {"2 9", 2},
        {"", std::nullopt},
        {"12\r\n", std::nullopt},
        {"x", std::nullopt},
        {"8", std::nullopt},
        {"-1", std::nullopt},
        {"\r\n3", std::nullopt},
        {"3x", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parseBackIndex(c.text), c.want) << c.text.toStdString();
    EXPECT_EQ(activities::doodle::formatBackIndex(3), QByteArray("3\r\n"));
}

}  // namespace
