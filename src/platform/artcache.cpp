#include "platform/artcache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QResource>
#include <QSaveFile>
#include <QtEndian>

#include <cstring>

namespace platform {

namespace {

constexpr char kMagic[8] = {'P', 'L', 'K', 'A', 'R', 'T', '1', '\n'};
constexpr int kMaxSide = 8192;

// FNV-1a over everything that decides the images.
struct Hash {
    quint64 h = 1469598103934665603ULL;
    void add(const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ULL;
    }
    void add(const QByteArray& a) {
        const quint64 n = quint64(a.size());
        add(&n, sizeof n);
        add(a.constData(), size_t(a.size()));
    }
};

QByteArray resourceBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

quint64 keyOf(const std::vector<ArtJob>& jobs, std::vector<QByteArray>& bytes) {
    Hash h;
    h.add(QByteArray(QT_VERSION_STR));
    for (size_t i = 0; i < jobs.size(); ++i) {
        bytes.push_back(resourceBytes(jobs[i].resource));
        h.add(jobs[i].resource.toUtf8());
        const qint32 wh[2] = {jobs[i].size.width(), jobs[i].size.height()};
        h.add(wh, sizeof wh);
        h.add(bytes.back());
    }
    return h.h;
}

// Reads the cached images straight into their buffers; false when the file
// is not exactly what these jobs would write.
bool readCache(const QString& file, quint64 key, const std::vector<ArtJob>& jobs, std::vector<Picture>& out) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return false;
    char head[8 + 8 + 4];
    if (f.read(head, sizeof head) != qint64(sizeof head) || std::memcmp(head, kMagic, 8) != 0) return false;
    if (qFromLittleEndian<quint64>(head + 8) != key || qFromLittleEndian<quint32>(head + 16) != jobs.size())
        return false;
    qint64 expected = sizeof head;
    for (const ArtJob& j : jobs) expected += 1 + (j.size.isEmpty() ? 0 : qint64(j.size.width()) * j.size.height() * 4);
    if (f.size() != expected) return false;
    out.assign(jobs.size(), Picture());
    for (size_t i = 0; i < jobs.size(); ++i) {
        char present = 0;
        if (f.read(&present, 1) != 1) return false;
        if (jobs[i].size.isEmpty()) continue;
        QImage img(jobs[i].size, QImage::Format_ARGB32_Premultiplied);
        const qint64 n = qint64(img.width()) * img.height() * 4;
        if (img.bytesPerLine() != img.width() * 4 || f.read(reinterpret_cast<char*>(img.bits()), n) != n) return false;
        if (present) out[i] = Picture::fromImage(img);
    }
    return true;
}

void writeCache(const QString& file, quint64 key, const std::vector<ArtJob>& jobs, const std::vector<Picture>& pics) {
    QDir().mkpath(QFileInfo(file).absolutePath());
    QSaveFile f(file);
    if (!f.open(QIODevice::WriteOnly)) return;
    char head[8 + 8 + 4];
    std::memcpy(head, kMagic, 8);
    qToLittleEndian<quint64>(key, head + 8);
    qToLittleEndian<quint32>(quint32(jobs.size()), head + 16);
    f.write(head, sizeof head);
    for (size_t i = 0; i < jobs.size(); ++i) {
        const bool present = !pics[i].isNull();
        f.write(present ? "\1" : "\0", 1);
        if (jobs[i].size.isEmpty()) continue;
        QImage img = present ? pics[i].image().convertToFormat(QImage::Format_ARGB32_Premultiplied)
                             : QImage(jobs[i].size, QImage::Format_ARGB32_Premultiplied);
        if (!present) img.fill(Qt::transparent);
        for (int y = 0; y < img.height(); ++y) f.write(reinterpret_cast<const char*>(img.constScanLine(y)), img.width() * 4);
    }
    f.commit();  // a failure leaves no file, and the next start draws again
}

}  // namespace

std::vector<Picture> drawArt(const std::vector<ArtJob>& jobs, const QString& cacheFile) {
    std::vector<ArtJob> sane = jobs;
    for (ArtJob& j : sane)
        if (j.size.width() > kMaxSide || j.size.height() > kMaxSide) j.size = QSize();
    std::vector<QByteArray> bytes;
    const quint64 key = keyOf(sane, bytes);
    std::vector<Picture> out;
    if (!cacheFile.isEmpty() && readCache(cacheFile, key, sane, out)) return out;

    std::vector<std::pair<Picture, QSize>> toDraw;
    for (size_t i = 0; i < sane.size(); ++i) {
        Picture p;
        if (!bytes[i].isEmpty()) p = Picture::fromResource(sane[i].resource);
        toDraw.emplace_back(p, sane[i].size);
    }
    out = rasterize(toDraw);
    if (!cacheFile.isEmpty()) writeCache(cacheFile, key, sane, out);
    return out;
}

namespace {
QString g_cacheFolder;
}

void setArtCacheFolder(const QString& dir) { g_cacheFolder = dir; }

QString artCacheFile(const QString& name) {
    return g_cacheFolder.isEmpty() ? QString() : g_cacheFolder + QLatin1Char('/') + name;
}

}  // namespace platform
