#pragma once
// Little-endian values in file data (metafiles, bitmaps, cursors, wave
// files), read one way everywhere.
//
// le16()/le32() read at a pointer whose bytes the caller has checked.
// LeBytes checks every read itself: anything past the end reads as zero, so a
// short or lying record can never read outside the data.
#include <QByteArray>
#include <QtGlobal>

namespace platform {

inline quint16 le16(const void* p) {
    const auto* b = static_cast<const uchar*>(p);
    return quint16(b[0] | (b[1] << 8));
}

inline quint32 le32(const void* p) {
    const auto* b = static_cast<const uchar*>(p);
    return quint32(b[0]) | (quint32(b[1]) << 8) | (quint32(b[2]) << 16) | (quint32(b[3]) << 24);
}

struct LeBytes {
    const uchar* d = nullptr;
    qsizetype n = 0;

    static LeBytes of(const QByteArray& a) { return {reinterpret_cast<const uchar*>(a.constData()), a.size()}; }

    // Whether [off, off + len) lies inside the data.
    bool has(qsizetype off, qsizetype len) const { return off >= 0 && len >= 0 && off <= n && len <= n - off; }
    quint8 u8(qsizetype o) const { return o >= 0 && o < n ? d[o] : 0; }
    quint16 u16(qsizetype o) const { return quint16(u8(o) | (u8(o + 1) << 8)); }
    qint16 s16(qsizetype o) const { return qint16(u16(o)); }
    quint32 u32(qsizetype o) const { return u16(o) | (quint32(u16(o + 2)) << 16); }
    qint32 s32(qsizetype o) const { return qint32(u32(o)); }
    // The data from offset o on (empty past the end).
    LeBytes from(qsizetype o) const {
        if (o >= n) return {d + n, 0};
        if (o <= 0) return *this;
        return {d + o, n - o};
    }
    // At most len bytes from offset o.
    LeBytes slice(qsizetype o, qsizetype len) const {
        LeBytes b = from(o);
        if (len >= 0 && len < b.n) b.n = len;
        return b;
    }
};

}  // namespace platform
