#include "platform/cursorfile.h"

#include <algorithm>
#include <cstdint>

#include "platform/dib.h"
#include "platform/littleendian.h"

namespace platform {

namespace {

constexpr int kMaxSide = 256;
// Real cursor files hold a handful of sizes; looking at more only lets a
// crafted file keep us decoding for minutes.
constexpr uint32_t kMaxEntries = 32;

// A PNG's own size, from its header chunk, before anything is decoded: the
// decoder would otherwise allocate whatever a damaged header claims.
bool pngSizeFits(const LeBytes& r, qsizetype off, qsizetype len) {
    if (len < 24 || !r.has(off, 24)) return false;
    const auto be32 = [&](qsizetype at) {
        return (uint32_t(r.d[at]) << 24) | (uint32_t(r.d[at + 1]) << 16) | (uint32_t(r.d[at + 2]) << 8) | r.d[at + 3];
    };
    if (be32(off + 12) != 0x49484452u) return false;  // "IHDR"
    const uint32_t w = be32(off + 16), h = be32(off + 20);
    return w >= 1 && h >= 1 && w <= uint32_t(kMaxSide) && h <= uint32_t(kMaxSide);
}

// A cursor image in the bitmap form: its colour rows and transparency mask,
// within the sizes a cursor has.
std::optional<QImage> decodeCursorBitmap(const LeBytes& r, qsizetype off, qsizetype len) {
    if (!r.has(off, 40) || len < 40) return std::nullopt;
    const quint32 headerSize = r.u32(off);
    if (headerSize < 40 || headerSize > quint32(len)) return std::nullopt;
    const qint32 w = r.s32(off + 4), h2 = r.s32(off + 8);
    const quint32 bpp = r.u16(off + 14), compression = r.u32(off + 16);
    if (w <= 0 || w > kMaxSide || h2 <= 1 || h2 > 2 * kMaxSide || compression != 0) return std::nullopt;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return std::nullopt;
    DibOptions o;
    o.iconMask = true;
    const QImage img = decodeDib(r.slice(off, len), o);
    if (img.isNull()) return std::nullopt;
    return img;
}

}  // namespace

std::optional<CursorImage> parseCursorFile(const QByteArray& data) {
    const LeBytes r = LeBytes::of(data);
    if (!r.has(0, 6) || r.u16(0) != 0 || r.u16(2) != 2) return std::nullopt;
    const uint32_t count = std::min<uint32_t>(r.u16(4), kMaxEntries);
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
            if (pngSizeFits(r, off, len) && png.loadFromData(r.d + off, int(len), "PNG") && png.width() <= kMaxSide &&
                png.height() <= kMaxSide)
                img = png.convertToFormat(QImage::Format_ARGB32);
        } else {
            img = decodeCursorBitmap(r, off, len);
        }
        if (!img || img->isNull()) continue;
        if (best && best->image.width() * best->image.height() >= img->width() * img->height()) continue;
        CursorImage c{*img, QPoint(qBound(0, hotX, img->width() - 1), qBound(0, hotY, img->height() - 1))};
        best = c;
    }
    return best;
}

}  // namespace platform
