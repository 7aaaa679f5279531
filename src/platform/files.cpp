#include "platform/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/wave.h"

namespace platform {

QString findFile(const QString& dir, const QString& name) {
    if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\') || name == u"." || name == u"..")
        return {};
    const QDir d(dir.isEmpty() ? QStringLiteral(".") : dir);
    const QString exact = d.filePath(name);
    if (QFileInfo(exact).isFile()) return exact;
    const QStringList entries = d.entryList(QDir::Files | QDir::Hidden);
    for (const QString& e : entries)
        if (e.compare(name, Qt::CaseInsensitive) == 0) return d.filePath(e);
    return {};
}

QByteArray readWholeFile(const QString& path) {
    if (path.isEmpty()) return {};
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

std::optional<QByteArray> readShortWave(const QString& path, double maxSeconds) {
    if (path.isEmpty()) return QByteArray();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QByteArray();
    // Enough for the format and any usual chunks before the samples.
    constexpr qint64 kHead = 64 * 1024;
    const qint64 size = f.size();
    QByteArray data = f.read(kHead);
    const double seconds = waveSeconds(data, size);
    if (seconds > maxSeconds || (seconds < 0 && size > kHead)) return std::nullopt;
    if (size > data.size()) data += f.readAll();
    if (f.error() != QFileDevice::NoError) return QByteArray();
    return data;
}

}  // namespace platform
