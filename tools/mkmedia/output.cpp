/*
 * Compares the old file with the new bytes and, if they differ, replaces it through QSaveFile, so
 * a failed write leaves the old contents.
 */
#include "output.h"

#include <QFile>
#include <QSaveFile>

namespace mkmedia {

bool writeIfChanged(const QString& path, const QByteArray& bytes) {
    {
        QFile old(path);
        if (old.open(QIODevice::ReadOnly) && old.size() == bytes.size() && old.readAll() == bytes) return true;
    }
    QSaveFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.commit();
}

}  // namespace mkmedia
