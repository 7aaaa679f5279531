/*
 * Writes bitmap files byte by byte and builds the image each should decode to, so a reader can be
 * checked against known pixels. Both take their colours from kColours through patternIndex(), so a
 * change there reaches file and expectation alike. worstDifference() then tells how far a decoded
 * image is from the expected one.
 */
#include "support/bitmaps.h"

#include <QtEndian>

#include <algorithm>
#include <cstdlib>

namespace testing_support {

namespace {
// Exact in 5-5-5 too: every channel is 0 or 255.
constexpr QRgb kColours[4] = {0xFF000000, 0xFFFF0000, 0xFF00FF00, 0xFFFFFFFF};
int patternIndex(int x, int y) { return (x + 2 * y) % 4; }

void put16(QByteArray& b, int at, quint16 v) { qToLittleEndian(v, b.data() + at); }
void put32(QByteArray& b, int at, quint32 v) { qToLittleEndian(v, b.data() + at); }
}  // namespace

QImage bitmapPattern(int bpp, int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.setPixel(x, y, kColours[patternIndex(x, y) & (bpp == 1 ? 1 : 3)]);
    return img;
}

QByteArray makeBitmap(int bpp, int w, int h, bool topDown) {
    const int colours = bpp <= 8 ? (1 << bpp) : 0;
    // Rows are padded to whole 4-byte units: 5 pixels of 24 bits are 120 bits, which gives 16
    // bytes.
    const int stride = ((w * bpp + 31) / 32) * 4;
    // The file and info headers take 14 + 40 bytes, then come 4 bytes per palette entry: 54 + 1024
    // = 1078 at 8 bits.
    const int offset = 54 + 4 * colours;
    QByteArray b(offset + stride * h, '\0');
    b[0] = 'B';
    b[1] = 'M';
    put32(b, 2, quint32(b.size()));
    put32(b, 10, quint32(offset));
    put32(b, 14, 40);
    put32(b, 18, quint32(w));
    // A negative height tells the reader that the rows run from the top down.
    put32(b, 22, quint32(topDown ? -h : h));
    put16(b, 26, 1);
    put16(b, 28, quint16(bpp));
    for (int i = 0; i < colours && i < 4; ++i) put32(b, 54 + 4 * i, kColours[i] & 0xFFFFFF);
    for (int y = 0; y < h; ++y) {
        char* row = b.data() + offset + stride * (topDown ? y : h - 1 - y);
        for (int x = 0; x < w; ++x) {
            const int k = patternIndex(x, y);
            const QRgb c = kColours[k];
            switch (bpp) {
            // The leftmost pixel sits in the highest bit: x = 10 is bit 5 of byte 1.
            case 1: row[x / 8] = char(row[x / 8] | ((k & 1) << (7 - x % 8))); break;
            case 4: row[x / 2] = char(row[x / 2] | (k << ((x % 2) ? 0 : 4))); break;
            case 8: row[x] = char(k); break;
            case 16: {
                const quint16 v = quint16(((qRed(c) >> 3) << 10) | ((qGreen(c) >> 3) << 5) | (qBlue(c) >> 3));
                qToLittleEndian(v, row + 2 * x);
                break;
            }
            case 24:
                row[3 * x] = char(qBlue(c));
                row[3 * x + 1] = char(qGreen(c));
                row[3 * x + 2] = char(qRed(c));
                break;
            default: qToLittleEndian(quint32(c & 0xFFFFFF), row + 4 * x);
            }
        }
    }
    return b;
}

int worstDifference(const QImage& a, const QImage& b) {
    // More than any channel can differ by, so unequal sizes fail every tolerance up to 255.
    if (a.size() != b.size()) return 256;
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max(
                {worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    return worst;
}

}  // namespace testing_support
