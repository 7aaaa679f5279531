#include "platform/cursorfile.h"

#include <algorithm>
#include <cstdint>

#include "platform/bytereader.h"

namespace platform {

namespace {

using Reader = ByteReader;

constexpr int kMaxSide = 256;
// Real cursor files hold a handful of sizes; looking at more only lets a
// crafted file keep us decoding for minutes.
constexpr uint32_t kMaxEntries = 32;

// A PNG's own size, from its header chunk, before anything is decoded: the
// decoder would otherwise allocate whatever a damaged header claims.
bool pngSizeFits(const Reader& r, qsizetype off, qsizetype len) {
    if (len < 24 || !r.has(off, 24)) return false;
    const auto be32 = [&](qsizetype at) {
        return (uint32_t(r.p[at]) << 24) | (uint32_t(r.p[at + 1]) << 16) | (uint32_t(r.p[at + 2]) << 8) | r.p[at + 3];
    };
    if (be32(off + 12) != 0x49484452u) return false;  // "IHDR"
    const uint32_t w = be32(off + 16), h = be32(off + 20);
    return w >= 1 && h >= 1 && w <= uint32_t(kMaxSide) && h <= uint32_t(kMaxSide);
}

std::optional<QImage> decodeDib(const Reader& r, qsizetype off, qsizetype len) {
    if (!r.has(off, 40) || len < 40) return std::nullopt;
    const uint32_t headerSize = r.u32(off);
    if (headerSize < 40 || headerSize > uint32_t(len)) return std::nullopt;
    const int32_t w = r.s32(off + 4);
    const int32_t h2 = r.s32(off + 8);
    const uint32_t bpp = r.u16(off + 14);
    const uint32_t compression = r.u32(off + 16);
    uint32_t colours = r.u32(off + 32);
    if (w <= 0 || w > kMaxSide || h2 <= 0 || h2 > 2 * kMaxSide || compression != 0) return std::nullopt;
    const int h = h2 / 2;  // XOR image and AND mask stacked
    if (h <= 0) return std::nullopt;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return std::nullopt;
    if (bpp <= 8) {
        if (colours == 0 || colours > (1u << bpp)) colours = 1u << bpp;
    } else {
        colours = 0;
    }
    const qsizetype paletteOff = off + headerSize;
    const qsizetype xorOff = paletteOff + qsizetype(colours) * 4;
    const qsizetype xorStride = ((qsizetype(w) * bpp + 31) / 32) * 4;
    const qsizetype andStride = ((qsizetype(w) + 31) / 32) * 4;
    const qsizetype andOff = xorOff + xorStride * h;
    const qsizetype end = off + len;
    if (!r.has(paletteOff, xorOff - paletteOff) || !r.has(xorOff, xorStride * h) || xorOff + xorStride * h > end)
        return std::nullopt;
    const bool hasMask = r.has(andOff, andStride * h) && andOff + andStride * h <= end;

    QImage img(w, h, QImage::Format_ARGB32);
    bool anyAlpha = false;
    for (int y = 0; y < h; ++y) {
        const qsizetype row = xorOff + xorStride * (h - 1 - y);  // bottom-up
        for (int x = 0; x < w; ++x) {
            QRgb c = 0;
            if (bpp == 32) {
                const qsizetype q = row + x * 4;
                c = qRgba(r.p[q + 2], r.p[q + 1], r.p[q], r.p[q + 3]);
                if (r.p[q + 3]) anyAlpha = true;
            } else if (bpp == 24) {
                const qsizetype q = row + x * 3;
                c = qRgb(r.p[q + 2], r.p[q + 1], r.p[q]);
            } else {
                const qsizetype bit = qsizetype(x) * bpp;
                const uint32_t byte = r.p[row + bit / 8];
                const uint32_t shift = 8 - bpp - (bit % 8);
                const uint32_t index = (byte >> shift) & ((1u << bpp) - 1);
                if (index < colours) {
                    const qsizetype q = paletteOff + qsizetype(index) * 4;
                    c = qRgb(r.p[q + 2], r.p[q + 1], r.p[q]);
                }
            }
            img.setPixel(x, y, c);
        }
    }
    // The AND mask makes a pixel transparent; 32-bit images with alpha carry
    // their own transparency and the mask only repeats it.
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            QRgb c = img.pixel(x, y);
            bool transparent = false;
            if (hasMask) {
                const qsizetype row = andOff + andStride * (h - 1 - y);
                transparent = (r.p[row + x / 8] >> (7 - x % 8)) & 1;
            }
            if (bpp == 32 && anyAlpha) {
                if (transparent && qAlpha(c) == 255) c = qRgba(qRed(c), qGreen(c), qBlue(c), 0);
            } else {
                c = transparent ? qRgba(0, 0, 0, 0) : (c | 0xff000000u);
            }
            img.setPixel(x, y, c);
        }
    }
    return img;
}

}  // namespace

std::optional<CursorImage> parseCursorFile(const QByteArray& data) {
    Reader r{reinterpret_cast<const uchar*>(data.constData()), data.size()};
    if (!r.has(0, 6) || r.u16(0) != 0 || r.u16(2) != 2) return std::nullopt;
    const uint32_t count = std::min(r.u16(4), kMaxEntries);
    if (count == 0 || !r.has(6, qsizetype(count) * 16)) return std::nullopt;

    std::optional<CursorImage> best;
    for (uint32_t i = 0; i < count; ++i) {
        const qsizetype e = 6 + qsizetype(i) * 16;
        const int hotX = int(r.u16(e + 4)), hotY = int(r.u16(e + 6));
        const qsizetype len = r.u32(e + 8), off = r.u32(e + 12);
        if (!r.has(off, len) || len < 8) continue;
        std::optional<QImage> img;
        if (r.u32(off) == 0x474e5089u) {  // "\x89PNG"
            QImage png;
            if (pngSizeFits(r, off, len) && png.loadFromData(r.p + off, int(len), "PNG") && png.width() <= kMaxSide && png.height() <= kMaxSide)
                img = png.convertToFormat(QImage::Format_ARGB32);
        } else {
            img = decodeDib(r, off, len);
        }
        if (!img || img->isNull()) continue;
        if (best && best->image.width() * best->image.height() >= img->width() * img->height()) continue;
        CursorImage c{*img, QPoint(qBound(0, hotX, img->width() - 1), qBound(0, hotY, img->height() - 1))};
        best = c;
    }
    return best;
}

}  // namespace platform
