#pragma once
// Writing the run folder's files: shared by the picture and the sound commands.
#include <QByteArray>
#include <QString>
#include <QtEndian>

namespace mkmedia {

// Writes `bytes` to `path` unless the file already holds exactly them, so a
// regenerated but unchanged file keeps its time stamp and nothing downstream
// is rebuilt. False on a write error.
bool writeIfChanged(const QString& path, const QByteArray& bytes);

// Appends a little-endian 16- or 32-bit word: the byte order of the metafile
// and cursor formats.
inline void put16(QByteArray& out, quint16 v) {
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

inline void put32(QByteArray& out, quint32 v) {
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

}  // namespace mkmedia
