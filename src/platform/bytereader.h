#pragma once
// Little-endian reads from a byte buffer for the file readers. has() says
// whether a range lies inside the data; a read outside it gives 0, so a
// reader that forgot a check reads zeros, never past the buffer.
#include <QtGlobal>

#include <cstdint>

namespace platform {

struct ByteReader {
    const uchar* p;
    qint64 n;
    bool has(qint64 off, qint64 len) const { return off >= 0 && len >= 0 && off <= n && len <= n - off; }
    uint32_t u8(qint64 off) const { return has(off, 1) ? p[off] : 0; }
    uint32_t u16(qint64 off) const { return u8(off) | (u8(off + 1) << 8); }
    uint32_t u32(qint64 off) const { return u16(off) | (u16(off + 2) << 16); }
    int32_t s32(qint64 off) const { return static_cast<int32_t>(u32(off)); }
};

}  // namespace platform
