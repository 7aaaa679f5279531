#include "wmfwriter.h"

#include <algorithm>

#include "output.h"

namespace mkmedia {

namespace {

// Record functions and constants of the metafile format.
constexpr quint16 kSetBkMode = 0x0102;
constexpr quint16 kSetMapMode = 0x0103;
constexpr quint16 kSetPolyFillMode = 0x0106;
constexpr quint16 kSetWindowOrg = 0x020B;
constexpr quint16 kSetWindowExt = 0x020C;
constexpr quint16 kSelectObject = 0x012D;
constexpr quint16 kDeleteObject = 0x01F0;
constexpr quint16 kCreatePenIndirect = 0x02FA;
constexpr quint16 kCreateBrushIndirect = 0x02FC;
constexpr quint16 kPolygon = 0x0324;
constexpr quint16 kPolyPolygon = 0x0538;
constexpr quint16 kEof = 0x0000;
constexpr qint16 kMmAnisotropic = 8;
constexpr qint16 kTransparent = 1;
constexpr qint16 kPsNull = 5;
constexpr qint16 kBsSolid = 0;
// Object slots: the pen lives in 0; brushes alternate between 1 and 2 so the
// old one can be deleted after the new one is selected.
constexpr int kObjectSlots = 3;

qint16 lo(quint32 v) { return qint16(quint16(v & 0xFFFF)); }
qint16 hi(quint32 v) { return qint16(quint16(v >> 16)); }

quint32 colorRef(QRgb c) { return quint32(qRed(c)) | (quint32(qGreen(c)) << 8) | (quint32(qBlue(c)) << 16); }

// Drops repeated points and the closing point, which the format implies.
QList<QPoint> cleanRing(const QList<QPoint>& ring) {
    QList<QPoint> out;
    out.reserve(ring.size());
    for (const QPoint& p : ring)
        if (out.isEmpty() || out.last() != p) out.append(p);
    while (out.size() > 1 && out.first() == out.last()) out.removeLast();
    return out;
}

// Twice the signed area: zero for rings that cover nothing.
qint64 doubleArea(const QList<QPoint>& ring) {
    qint64 a = 0;
    for (qsizetype i = 0, n = ring.size(); i < n; ++i) {
        const QPoint& p = ring[i];
        const QPoint& q = ring[(i + 1) % n];
        a += qint64(p.x()) * q.y() - qint64(q.x()) * p.y();
    }
    return a;
}

}  // namespace

WmfWriter::WmfWriter(QSize frame, int unitsPerInch) : frame_(frame), unitsPerInch_(unitsPerInch) {
    record(kSetMapMode, {kMmAnisotropic});
    record(kSetWindowOrg, {0, 0});  // y, x
    record(kSetWindowExt, {qint16(frame_.height()), qint16(frame_.width())});
    record(kSetBkMode, {kTransparent});
    record(kSetPolyFillMode, {qint16(fillMode_)});
    record(kCreatePenIndirect, {kPsNull, 0, 0, 0, 0});  // style, width (x, y), colour
    record(kSelectObject, {0});
}

void WmfWriter::record(quint16 function, const QList<qint16>& params) {
    const quint32 words = 3 + quint32(params.size());
    put32(body_, words);
    put16(body_, function);
    for (qint16 p : params) put16(body_, quint16(p));
    maxRecordWords_ = std::max(maxRecordWords_, words);
}

void WmfWriter::fill(const QList<QList<QPoint>>& rings, QRgb colour, FillMode mode) {
    QList<QList<QPoint>> kept;
    qsizetype points = 0;
    for (const QList<QPoint>& r : rings) {
        QList<QPoint> c = cleanRing(r);
        // A record counts its points in 16 bits; art never comes near that,
        // so an oversized ring is dropped rather than split.
        if (c.size() < 3 || c.size() > 16000 || doubleArea(c) == 0) continue;
        points += c.size();
        kept.append(std::move(c));
    }
    if (kept.isEmpty() || points > 16000 || kept.size() > 4000) return;

    colour &= 0x00FFFFFF;
    if (!haveBrush_ || colour != brushColour_) {
        const quint32 ref = colorRef(colour);
        // A new brush takes the lowest free slot, which is the one the old
        // brush does not hold; the old one goes once the new one is selected.
        record(kCreateBrushIndirect, {kBsSolid, lo(ref), hi(ref), 0});
        const qint16 slot = qint16(brushSlot_ == 1 ? 2 : 1);
        record(kSelectObject, {slot});
        if (haveBrush_) record(kDeleteObject, {qint16(brushSlot_)});
        brushSlot_ = slot;
        haveBrush_ = true;
        brushColour_ = colour;
    }
    if (mode != fillMode_) {
        record(kSetPolyFillMode, {qint16(mode)});
        fillMode_ = mode;
    }
    QList<qint16> params;
    const auto clamp16 = [](int v) { return qint16(std::clamp(v, -32768, 32767)); };
    if (kept.size() == 1) {
        params.append(qint16(kept[0].size()));
    } else {
        params.append(qint16(kept.size()));
        for (const QList<QPoint>& r : kept) params.append(qint16(r.size()));
    }
    for (const QList<QPoint>& r : kept)
        for (const QPoint& p : r) {
            params.append(clamp16(p.x()));
            params.append(clamp16(p.y()));
        }
    record(kept.size() == 1 ? kPolygon : kPolyPolygon, params);
    ++shapes_;
}

QByteArray WmfWriter::finish() const {
    QByteArray out;
    // Placeable header: the frame in metafile units and its units per inch.
    const quint16 words[10] = {
        0xCDD7, 0x9AC6, 0, 0, 0, quint16(frame_.width()), quint16(frame_.height()), quint16(unitsPerInch_), 0, 0};
    quint16 checksum = 0;
    for (quint16 w : words) {
        put16(out, w);
        checksum ^= w;
    }
    put16(out, checksum);

    QByteArray eof;
    put32(eof, 3);
    put16(eof, kEof);
    const quint32 totalWords = 9 + quint32(body_.size() / 2) + 3;
    put16(out, 1);       // in memory
    put16(out, 9);       // header words
    put16(out, 0x0300);  // version
    put32(out, totalWords);
    put16(out, kObjectSlots);
    put32(out, maxRecordWords_);
    put16(out, 0);
    out += body_;
    out += eof;
    return out;
}

}  // namespace mkmedia
