/*
 * Turns raw Windows bitmap bytes into QImages. decodeDib() reads the header, refuses what it
 * cannot handle before allocating the image, builds a colour table, then fills the pixels from
 * run-length codes or row by row. That pass yields opaque colours, so for icons applyIconMask()
 * goes back to the raw bytes for alpha and mask. decodeDdb() handles bitmaps without a header,
 * whose geometry the caller supplies. Both charge width times height to the pixel budget, and only
 * when an image is returned.
 */
#include "platform/dib.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <limits>

namespace platform {

// The width of the mask gives the largest field value, which maps to 255. Mask 0x7C00 has shift 10
// and maximum 31, so a field of 16 becomes 16 * 255 / 31 = 131.
int maskedChannel(quint32 v, quint32 mask) {
    if (mask == 0) return 0;
    const int shift = std::countr_zero(mask);
    const int bits = std::popcount(mask >> shift);
    // Shifting a 32-bit one by 32 is undefined, so the full mask has its maximum written out.
    const quint32 max = bits >= 32 ? 0xFFFFFFFFu : ((1u << bits) - 1);
    const quint64 x = (v & mask) >> shift;
    return int(x * 255 / max);
}

namespace {

// An icon's colour rows (already in `img`, bottom-up in `bits` at their
// stride) with its one-bit mask, which follows them, applied.
QImage applyIconMask(const QImage& colours, LeBytes bits, qint64 width, qint64 height, int bpp) {
    // Rows are padded to 32 bits: 33 one-bit pixels take (33 + 31) / 32 = 2 words, or 8 bytes.
    const qint64 stride = ((width * bpp + 31) / 32) * 4;
    const qint64 maskStride = ((width + 31) / 32) * 4;
    const LeBytes mask = bits.from(stride * height);
    // An incomplete mask is ignored as a whole rather than applied to some rows.
    const bool hasMask = mask.n >= maskStride * height;
    // A 32-bit image whose fourth bytes are all zero counts as having no alpha; taken literally,
    // it would be wholly invisible. decodeDib() has already refused icons with missing colour
    // rows, so these reads stay inside the data.
    bool anyAlpha = false;
    if (bpp == 32)
        for (qint64 r = 0; r < height && !anyAlpha; ++r)
            for (qint64 x = 0; x < width && !anyAlpha; ++x) anyAlpha = bits.d[r * stride + 4 * x + 3] != 0;
    QImage img = colours.convertToFormat(QImage::Format_ARGB32);
    for (qint64 y = 0; y < height; ++y) {
        const qint64 r = height - 1 - y;  // rows are stored bottom-up
        QRgb* out = reinterpret_cast<QRgb*>(img.scanLine(int(y)));
        for (qint64 x = 0; x < width; ++x) {
            const bool transparent = hasMask && ((mask.d[r * maskStride + x / 8] >> (7 - x % 8)) & 1);
            QRgb c = out[x];
            if (anyAlpha) {
                // The image carries its own transparency; the mask only repeats it.
                const int alpha = bits.d[r * stride + 4 * x + 3];
                // A set mask bit clears only a fully opaque pixel: alpha 255 becomes 0, while 128
                // stays 128.
                c = qRgba(qRed(c), qGreen(c), qBlue(c), transparent && alpha == 255 ? 0 : alpha);
            } else {
                c = transparent ? qRgba(0, 0, 0, 0) : (c | 0xFF000000u);
            }
            out[x] = c;
        }
    }
    return img;
}

}  // namespace

// Decodes a packed DIB (header, colour table, bits).
QImage decodeDib(LeBytes b, const DibOptions& o) {
    const bool palColors = o.paletteIndexes != nullptr;
    qint64 unlimited = std::numeric_limits<qint64>::max();
    qint64& budget = o.budget ? *o.budget : unlimited;
    const quint32 headerSize = b.u32(0);
    qint64 width, height;
    int bpp;
    quint32 compression = 0, clrUsed = 0;
    int entrySize = 4;
    qsizetype pos;
    quint32 masks[3] = {0x7C00, 0x03E0, 0x001F};
    if (headerSize == 12) {
        width = b.u16(4);
        height = b.u16(6);
        bpp = b.u16(10);
        entrySize = 3;
        pos = 12;
    } else if (headerSize >= 40 && headerSize <= 4096) {
        width = b.s32(4);
        height = b.s32(8);
        bpp = b.u16(14);
        compression = b.u32(16);
        clrUsed = b.u32(32);
        pos = headerSize;
        if (compression == 3) {
            // A header of 52 bytes or more holds the masks itself, at offset 40. After a shorter
            // one they take 12 bytes of their own, and the colour table starts behind them.
            const qsizetype m = headerSize >= 52 ? 40 : pos;
            for (int i = 0; i < 3; ++i) masks[i] = b.u32(m + 4 * i);
            if (headerSize < 52) pos += 12;
        } else if (bpp == 32) {
            masks[0] = 0xFF0000;
            masks[1] = 0xFF00;
            masks[2] = 0xFF;
        }
    } else {
        return {};
    }
    if (palColors) entrySize = 2;
    // The sign has to be read before abs() drops it. In 64 bits even -2147483648 has a positive
    // counterpart.
    const bool topDown = height < 0;
    height = std::abs(height);
    if (o.iconMask) {
        // The colour rows, then the mask's: half the height each.
        if (topDown || compression == 1 || compression == 2) return {};
        height /= 2;
    }
    if (width <= 0 || height <= 0 || width > 32767 || height > 32767) return {};
    const qint64 pixels = width * height;
    const bool rle = compression == 1 || compression == 2;
    if (pixels > (rle ? o.maxRlePixels : o.maxPixels) || pixels > budget) return {};
    if (rle && (topDown || bpp != (compression == 1 ? 8 : 4))) return {};
    if (compression == 3 && bpp != 16 && bpp != 32) return {};
    if (compression > 3) return {};
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return {};

    // Zero stands for a full table at up to 8 bits, so 16 entries at 4 bits. Deeper images may
    // carry a table too: it is not used, but its bytes are skipped to reach the pixels.
    qint64 tableEntries = clrUsed;
    if (bpp <= 8 && tableEntries == 0) tableEntries = 1 << bpp;
    if (tableEntries > 65536) return {};
    std::vector<QRgb> table;
    if (bpp <= 8) {
        // Sized by the depth, not by the file's count, so a pixel index beyond the stored entries
        // gives opaque black instead of reading outside the vector. A palette index out of range
        // leaves black as well.
        table.assign(size_t(1) << bpp, 0xFF000000);
        const qint64 used = std::min<qint64>(tableEntries, 1 << bpp);
        for (qint64 i = 0; i < used; ++i) {
            const qsizetype at = pos + i * entrySize;
            if (palColors) {
                const quint16 k = b.u16(at);
                if (k < o.paletteIndexes->size()) table[i] = (*o.paletteIndexes)[k];
            } else {
                table[i] = qRgb(b.u8(at + 2), b.u8(at + 1), b.u8(at));
            }
        }
    }
    pos += tableEntries * entrySize;
    if (pos >= b.n) return {};
    const LeBytes bits = b.from(pos);

    QImage img;
    if (rle) {
        img = QImage(int(width), int(height), QImage::Format_ARGB32_Premultiplied);
        if (img.isNull()) return {};
        img.fill(Qt::transparent);
        const bool four = compression == 2;
        qint64 x = 0, y = 0;  // y counts rows from the bottom
        // Pixels outside the image are dropped, but x still advances: a run does not wrap into the
        // next row.
        auto put = [&](int index) {
            if (x < width && y < height)
                reinterpret_cast<QRgb*>(img.scanLine(int(height - 1 - y)))[x] = table[index & 0xFF];
            ++x;
        };
        qsizetype i = 0;
        while (i + 1 < bits.n && y < height) {
            const int count = bits.u8(i), value = bits.u8(i + 1);
            i += 2;
            if (count > 0) {
                // Four-bit runs alternate the two halves of the byte, high one first: count 3 with
                // value 0x12 gives 1, 2, 1.
                for (int k = 0; k < count; ++k) put(four ? ((k & 1) ? value & 0x0F : value >> 4) : value);
            } else if (value == 0) {
                x = 0;
                ++y;
            } else if (value == 1) {
                break;
            } else if (value == 2) {
                x += bits.u8(i);
                y += bits.u8(i + 1);
                i += 2;
            } else {
                // Literal pixels are padded to an even number of bytes: five four-bit pixels fill
                // 3 bytes, and i moves on by 4.
                const qsizetype n = four ? (value + 1) / 2 : value;
                for (int k = 0; k < value; ++k) {
                    const quint8 c = bits.u8(i + (four ? k / 2 : k));
                    put(four ? ((k & 1) ? c & 0x0F : c >> 4) : c);
                }
                i += (n + 1) & ~qsizetype(1);
            }
        }
    } else {
        const qint64 stride = ((width * bpp + 31) / 32) * 4;
        // Only rows wholly present are decoded. An icon must have them all, since the mask pass
        // reads each colour row straight from `bits`.
        const qint64 rows = std::min<qint64>(height, bits.n / stride);
        if (rows <= 0 || (o.iconMask && rows < height)) return {};
        // Missing rows need a format with alpha. The decoded pixels are opaque, so their
        // premultiplied values equal the plain ones.
        img =
            QImage(int(width), int(height), rows < height ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        if (img.isNull()) return {};
        if (rows < height) img.fill(Qt::transparent);
        for (qint64 r = 0; r < rows; ++r) {
            const uchar* s = bits.d + r * stride;
            QRgb* out = reinterpret_cast<QRgb*>(img.scanLine(int(topDown ? r : height - 1 - r)));
            for (qint64 x = 0; x < width; ++x) {
                switch (bpp) {
                case 1: out[x] = table[(s[x >> 3] >> (7 - (x & 7))) & 1]; break;
                case 4: out[x] = table[(s[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F]; break;
                case 8: out[x] = table[s[x]]; break;
                case 16: {
                    const quint32 v = s[2 * x] | (s[2 * x + 1] << 8);
                    out[x] = qRgb(maskedChannel(v, masks[0]), maskedChannel(v, masks[1]), maskedChannel(v, masks[2]));
                    break;
                }
                case 24: out[x] = qRgb(s[3 * x + 2], s[3 * x + 1], s[3 * x]); break;
                default: {
                    const quint32 v =
                        s[4 * x] | (s[4 * x + 1] << 8) | (s[4 * x + 2] << 16) | (quint32(s[4 * x + 3]) << 24);
                    out[x] = qRgb(maskedChannel(v, masks[0]), maskedChannel(v, masks[1]), maskedChannel(v, masks[2]));
                }
                }
            }
        }
    }
    if (o.iconMask) img = applyIconMask(img, bits, width, height, bpp);
    if (img.isNull()) return {};
    budget -= pixels;
    return img;
}

QImage decodeDdb(LeBytes bits, qint64 width, qint64 height, qint64 rowBytes, int planes, int bpp, QRgb zero, QRgb one,
                 const DibOptions& o) {
    qint64 unlimited = std::numeric_limits<qint64>::max();
    qint64& budget = o.budget ? *o.budget : unlimited;
    if (width <= 0 || height <= 0 || planes != 1 || (bpp != 1 && bpp != 24 && bpp != 32)) return {};
    const qint64 minRow = (width * bpp + 7) / 8;
    // A row size too small for the width is replaced by the packed size rounded up to even: 17
    // one-bit pixels need 3 bytes, so 4 are used.
    if (rowBytes < minRow) rowBytes = (minRow + 1) & ~qint64(1);
    if (width * height > o.maxPixels || width * height > budget) return {};
    // Rows beyond the data keep the transparent fill, yet the budget is charged for the full
    // height.
    const qint64 rows = std::min<qint64>(height, bits.n / rowBytes);
    if (rows <= 0) return {};
    QImage img(int(width), int(height), QImage::Format_ARGB32_Premultiplied);
    if (img.isNull()) return {};
    img.fill(Qt::transparent);
    for (qint64 r = 0; r < rows; ++r) {
        const uchar* s = bits.d + r * rowBytes;
        QRgb* out = reinterpret_cast<QRgb*>(img.scanLine(int(r)));
        for (qint64 x = 0; x < width; ++x) {
            if (bpp == 1)
                out[x] = ((s[x >> 3] >> (7 - (x & 7))) & 1) ? one : zero;
            else if (bpp == 24)
                out[x] = qRgb(s[3 * x + 2], s[3 * x + 1], s[3 * x]);
            else
                out[x] = qRgb(s[4 * x + 2], s[4 * x + 1], s[4 * x]);
        }
    }
    budget -= width * height;
    return img;
}

}  // namespace platform
