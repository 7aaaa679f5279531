#include "platform/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include "platform/wave.h"

namespace platform {

bool isBareFileName(const QString& name) {
    if (name.isEmpty() || name == u"." || name == u"..") return false;
    return std::none_of(name.begin(), name.end(),
                        [](QChar c) { return c == u'/' || c == u'\\' || c.unicode() < 0x20; });
}

QString findFile(const QString& dir, const QString& name) {
    if (!isBareFileName(name)) return {};
    const QDir d(dir.isEmpty() ? QStringLiteral(".") : dir);
    const QString exact = d.filePath(name);
    if (QFileInfo(exact).isFile()) return exact;
    // Listed unsorted: sorting a media folder of a few hundred names costs
    // half a millisecond a lookup, and a window looks up dozens. Only when
    // several names differ just in case does the sorted order pick one.
    QString found;
    int matches = 0;
    for (const QString& e : d.entryList(QDir::Files | QDir::Hidden, QDir::Unsorted))
        if (e.compare(name, Qt::CaseInsensitive) == 0 && ++matches == 1) found = e;
    if (matches > 1) {
        for (const QString& e : d.entryList(QDir::Files | QDir::Hidden))
            if (e.compare(name, Qt::CaseInsensitive) == 0) return d.filePath(e);
    }
    return matches ? d.filePath(found) : QString();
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
