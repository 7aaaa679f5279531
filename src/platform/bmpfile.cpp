/*
 * Turns the bytes of a .bmp file into an opaque 32-bit image and an image back into such bytes.
 * The reader collects what the headers say into one Header, checks it, and only then allocates the
 * picture and hands the pixel data to one of two decoders. The run-length decoder checks the data
 * as it goes, while the plain row decoder relies on the size check made just before it. The writer
 * shares no state with the reader and always produces one fixed layout.
 */
#include "platform/bmpfile.h"

#include "platform/dib.h"
#include "platform/littleendian.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <cstdint>

namespace platform {

namespace {

// The context string is the key under which translations are looked up, so changing it loses them.
QString tr(const char* text) { return QCoreApplication::translate("platform::Bitmap", text); }

// By the time a decoder sees this, height is positive and topDown carries the sign it had in the
// file. The masks are in the order red, green, blue.
struct Header {
    qint64 width = 0, height = 0;
    bool topDown = false;
    int bpp = 0;
    quint32 compression = 0;
    std::array<quint32, 3> masks{};
    std::array<QRgb, 256> palette{};
};

enum Compression : quint32 { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kJpeg = 4, kPng = 5, kAlphaBitFields = 6 };

// Reads the RLE8 or RLE4 stream at `pos` into `img` (already filled with
// colour 0, which is what skipped pixels show). False when the data stops
// before the picture is complete.
bool decodeRle(const LeBytes& b, qint64 pos, const Header& h, QImage& img) {
    const bool four = h.compression == kRle4;
    qint64 x = 0, y = 0;  // y counts rows from the bottom
    const auto put = [&](quint32 index) {
        if (x < h.width && y < h.height)
            reinterpret_cast<QRgb*>(img.scanLine(int(h.height - 1 - y)))[x] = h.palette[index & 0xFF];
        ++x;
    };
    // Only an end-of-line code or a skip changes the row; a run that fills a row does not. Data
    // may therefore stop without an end mark once the last row has had its end-of-line code.
    while (y < h.height) {
        if (!b.has(pos, 2)) return false;
        const quint32 count = b.u8(pos), value = b.u8(pos + 1);
        pos += 2;
        // A run: in RLE4 the two halves of the value alternate, so count 5 with value 0x3A draws
        // 3, A, 3, A, 3.
        if (count > 0) {
            // Pixels past the row's end are dropped.
            for (quint32 k = 0; k < count && x < h.width; ++k)
                put(four ? ((k & 1) ? value & 0x0F : value >> 4) : value);
        } else if (value == 0) {
            x = 0;
            ++y;
        } else if (value == 1) {
            return true;
        } else if (value == 2) {
            // A skip may carry x past the right edge; pixels are then dropped until an end-of-line
            // code resets x. A skip past the top row ends the loop.
            if (!b.has(pos, 2)) return false;
            x += b.u8(pos);
            y += b.u8(pos + 1);
            pos += 2;
        } else {
            // Five RLE4 pixels take 3 bytes and, with padding, 4. The position moves over the
            // whole run even when the row's edge cut it short, so the next code is read from the
            // right place.
            const qint64 bytes = four ? (value + 1) / 2 : value;
            if (!b.has(pos, bytes)) return false;
            for (quint32 k = 0; k < value && x < h.width; ++k) {
                const quint32 c = b.u8(pos + (four ? k / 2 : k));
                put(four ? ((k & 1) ? c & 0x0F : c >> 4) : c);
            }
            pos += (bytes + 1) & ~qint64(1);  // absolute runs are padded to a word
        }
    }
    return true;
}

// Reads through the raw pointer without checks: the caller must have made sure that every row lies
// inside the data.
void decodeRows(const LeBytes& b, qint64 pos, qint64 stride, const Header& h, QImage& img) {
    for (qint64 r = 0; r < h.height; ++r) {
        const uchar* s = b.d + pos + r * stride;
        QRgb* out = reinterpret_cast<QRgb*>(img.scanLine(int(h.topDown ? r : h.height - 1 - r)));
        for (qint64 x = 0; x < h.width; ++x) {
            switch (h.bpp) {
            // The leftmost pixel is the highest bit: x = 10 reads byte 1 shifted right by 5.
            case 1: out[x] = h.palette[(s[x >> 3] >> (7 - (x & 7))) & 1]; break;
            case 4: out[x] = h.palette[(s[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F]; break;
            case 8: out[x] = h.palette[s[x]]; break;
            case 24: out[x] = qRgb(s[3 * x + 2], s[3 * x + 1], s[3 * x]); break;
            case 16: {
                const quint32 v = le16(s + 2 * x);
                out[x] = qRgb(maskedChannel(v, h.masks[0]), maskedChannel(v, h.masks[1]), maskedChannel(v, h.masks[2]));
                break;
            }
            // Only 32 bits arrive here, since readBitmap refuses other depths.
            default: {
                const quint32 v = le32(s + 4 * x);
                out[x] = qRgb(maskedChannel(v, h.masks[0]), maskedChannel(v, h.masks[1]), maskedChannel(v, h.masks[2]));
            }
            }
        }
    }
}

}  // namespace

QImage readBitmap(const QByteArray& file, QString* error) {
    const auto bad = [error](const QString& why) {
        if (error) *error = why;
        return QImage();
    };
    const QString endsTooSoon = tr("The picture file is damaged: it ends too soon.");
    const QString damaged = tr("The picture file is damaged.");
    const LeBytes b = LeBytes::of(file);
    // Fewer than two bytes count as a wrong signature; a right signature with too little after it
    // is reported as cut short.
    if (!b.has(0, 2) || b.d[0] != 'B' || b.d[1] != 'M') return bad(tr("The file is not a bitmap picture."));
    if (!b.has(0, 18)) return bad(endsTooSoon);

    Header h;
    const qint64 offBits = b.u32(10);
    const quint32 headerSize = b.u32(14);
    quint32 colorsUsed = 0;
    int entrySize = 4;
    // The 12-byte header has 16-bit sizes and no compression field, and its colour entries lack
    // the fourth byte.
    if (headerSize == 12) {
        if (!b.has(14, 12)) return bad(endsTooSoon);
        h.width = b.u16(18);
        h.height = static_cast<qint16>(b.u16(20));
        h.bpp = int(b.u16(24));
        entrySize = 3;
    } else if (headerSize >= 40 && headerSize <= 1024) {
        if (!b.has(14, headerSize)) return bad(endsTooSoon);
        h.width = b.s32(18);
        h.height = b.s32(22);
        h.bpp = int(b.u16(28));
        h.compression = b.u32(30);
        colorsUsed = b.u32(46);
    } else {
        return bad(damaged);
    }
    h.topDown = h.height < 0;
    // The height is held in 64 bits, so even the lowest 32-bit value can be negated.
    h.height = h.height < 0 ? -h.height : h.height;
    if (h.width <= 0 || h.height <= 0) return bad(damaged);
    // The sides are tested as well as the area: 16384 x 16384 passes the first two tests but not
    // the third. Passing also makes the later casts to int lossless.
    if (h.width > kMaxBitmapSide || h.height > kMaxBitmapSide || h.width * h.height > kMaxBitmapPixels)
        return bad(tr("The picture is too large (%1 x %2 pixels).").arg(h.width).arg(h.height));

    const bool rle = h.compression == kRle8 || h.compression == kRle4;
    const bool fields = h.compression == kBitFields || h.compression == kAlphaBitFields;
    if (h.compression == kJpeg || h.compression == kPng)
        return bad(tr("The picture file holds a compressed picture this program cannot read."));
    if (h.compression > kAlphaBitFields) return bad(damaged);
    if (h.bpp != 1 && h.bpp != 4 && h.bpp != 8 && h.bpp != 16 && h.bpp != 24 && h.bpp != 32) return bad(damaged);
    // decodeRle counts rows from the bottom only, so a top-down picture cannot be passed to it.
    if (rle && (h.topDown || h.bpp != (h.compression == kRle8 ? 8 : 4))) return bad(damaged);
    if (fields && h.bpp != 16 && h.bpp != 32) return bad(damaged);

    qint64 pos = 14 + qint64(headerSize);
    if (fields) {
        // Version 2 headers and later hold the masks; a plain info header is
        // followed by them.
        const qint64 count = h.compression == kAlphaBitFields ? 4 : 3;
        qint64 at = 14 + 40;
        // With three masks, a 40-byte header has them at 54 and moves pos to 66; a 56-byte header
        // already contains them and pos stays at 70.
        if (headerSize < 40 + 4 * count) {
            at = pos;
            pos += 4 * count;
        }
        if (!b.has(at, 4 * count)) return bad(endsTooSoon);
        // A fourth mask must be present in the file but is not kept, as the result is opaque.
        for (int i = 0; i < 3; ++i) h.masks[size_t(i)] = b.u32(at + 4 * i);
    } else if (h.bpp == 16) {
        h.masks = {0x7C00, 0x03E0, 0x001F};
    } else if (h.bpp == 32) {
        h.masks = {0xFF0000, 0xFF00, 0xFF};
    }

    // Pixels may use an index beyond a short colour table; those come out black.
    h.palette.fill(qRgb(0, 0, 0));
    if (h.bpp <= 8) {
        const qint64 size = qint64(1) << h.bpp;
        // Zero means a full table, and the cap keeps the loop inside the palette: at 8 bits, 0 and
        // 300 both give 256.
        const qint64 count = colorsUsed == 0 || colorsUsed > size ? size : colorsUsed;
        if (!b.has(pos, count * entrySize)) return bad(endsTooSoon);
        for (qint64 i = 0; i < count; ++i) {
            const qint64 o = pos + i * entrySize;
            h.palette[size_t(i)] = qRgb(int(b.u8(o + 2)), int(b.u8(o + 1)), int(b.u8(o)));
        }
        pos += count * entrySize;
    }
    // Writers that leave the offset out mean the bits follow the colour table.
    const qint64 bits = offBits == 0 ? pos : offBits;
    if (bits < 14 + qint64(headerSize)) return bad(damaged);
    if (!b.has(bits, 0)) return bad(endsTooSoon);

    QImage img(int(h.width), int(h.height), QImage::Format_RGB32);
    if (img.isNull()) return bad(tr("There is not enough memory for the picture."));
    if (rle) {
        img.fill(h.palette[0]);
        if (!decodeRle(b, bits, h, img)) return bad(endsTooSoon);
    } else {
        // Rows are padded to four bytes: 5 pixels at 24 bits use 15 bytes of a 16-byte stride, so
        // three rows need 16 + 16 + 15 = 47.
        const qint64 stride = ((h.width * h.bpp + 31) / 32) * 4;
        // The last row's padding may be missing.
        const qint64 need = stride * (h.height - 1) + (h.width * h.bpp + 7) / 8;
        if (!b.has(bits, need)) return bad(endsTooSoon);
        decodeRows(b, bits, stride, h, img);
    }
    if (error) error->clear();
    return img;
}

QByteArray writeBitmap(const QImage& image) {
    const QImage src = image.convertToFormat(QImage::Format_RGB32);
    const qint64 w = src.width(), h = src.height();
    const qint64 stride = ((w * 24 + 31) / 32) * 4;
    const qint64 dataSize = stride * h;
    // The zero fill supplies the header fields not set below, such as no compression, and the
    // padding at the end of each row.
    QByteArray out(54 + dataSize, '\0');
    uchar* d = reinterpret_cast<uchar*>(out.data());
    const auto put16 = [d](qint64 at, quint32 v) {
        d[at] = uchar(v);
        d[at + 1] = uchar(v >> 8);
    };
    const auto put32 = [&](qint64 at, quint32 v) {
        put16(at, v & 0xFFFF);
        put16(at + 2, v >> 16);
    };
    d[0] = 'B';
    d[1] = 'M';
    put32(2, quint32(out.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, quint32(w));
    put32(22, quint32(h));
    put16(26, 1);
    put16(28, 24);
    put32(34, quint32(dataSize));
    put32(38, 3780);  // 96 dots per inch
    put32(42, 3780);
    for (qint64 y = 0; y < h; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(src.constScanLine(int(y)));
        // The positive height written above declares bottom-up rows, so the image's first row goes
        // last in the file.
        uchar* row = d + 54 + (h - 1 - y) * stride;
        for (qint64 x = 0; x < w; ++x) {
            row[3 * x] = uchar(qBlue(line[x]));
            row[3 * x + 1] = uchar(qGreen(line[x]));
            row[3 * x + 2] = uchar(qRed(line[x]));
        }
    }
    return out;
}

}  // namespace platform
