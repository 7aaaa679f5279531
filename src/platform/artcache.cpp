#include "platform/artcache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <thread>

#include <sys/mman.h>
#include <unistd.h>

#include "platform/afterpaint.h"
#include "platform/modules.h"
#include "platform/safefile.h"

namespace platform {

namespace {

constexpr char kMagic[8] = {'P', 'L', 'K', 'A', 'R', 'T', '3', '\n'};
constexpr int kMaxSide = 8192;
// Magic, key, image count, padding; each image: present, padding, checksum,
// then its pixels. The sizes keep every image's pixels on a 4-byte boundary,
// so an image can use them where the file is mapped.
constexpr qint64 kHeadBytes = 8 + 8 + 4 + 4;
constexpr qint64 kImageHeadBytes = 1 + 7 + 8;
constexpr qint64 kChecksumAt = 8;
// A cache write put off until the window is shown waits at most this long.
constexpr int kWriteLimitMs = 1000;
// Reading the cache takes one more thread for every this many bytes.
constexpr qint64 kBytesPerThread = qint64(4) << 20;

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

// A checksum of an image's pixels, a word at a time in four lanes so that it
// costs little next to reading the file: any flipped bit changes it.
quint64 pixelChecksum(const char* data, qint64 n) {
    constexpr quint64 kPrime = 0x100000001B3ULL;
    quint64 lane[4] = {0x9E3779B97F4A7C15ULL, 0xC2B2AE3D27D4EB4FULL, 0x165667B19E3779F9ULL, 0x27D4EB2F165667C5ULL};
    qint64 i = 0;
    for (; i + 32 <= n; i += 32)
        for (int k = 0; k < 4; ++k) {
            const quint64 w = qFromLittleEndian<quint64>(data + i + 8 * k);
            lane[k] = (lane[k] ^ w) * kPrime;
            lane[k] ^= lane[k] >> 29;
        }
    quint64 h = quint64(n);
    for (; i < n; ++i) h = (h ^ uchar(data[i])) * kPrime;
    for (quint64 l : lane) h = ((h ^ l) * kPrime) ^ (h >> 31);
    return h;
}

QByteArray resourceBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

quint64 keyOf(const std::vector<ArtJob>& jobs, double dpr, std::vector<QByteArray>& bytes) {
    Hash h;
    h.add(QByteArray(QT_VERSION_STR));
    // Raised when the same files are drawn differently (an SVG clipped to its
    // own frame since 2), so that a cache of the old drawing is drawn anew.
    const qint32 drawing = 2;
    h.add(&drawing, sizeof drawing);
    h.add(&dpr, sizeof dpr);
    for (size_t i = 0; i < jobs.size(); ++i) {
        bytes.push_back(resourceBytes(jobs[i].resource));
        h.add(jobs[i].resource.toUtf8());
        const qint32 wh[2] = {jobs[i].size.width(), jobs[i].size.height()};
        h.add(wh, sizeof wh);
        h.add(bytes.back());
    }
    return h.h;
}

// The pixel size of job i's image in the file (empty for an empty job).
QSize storedSize(const ArtJob& j, double dpr) { return j.size.isEmpty() ? QSize() : devicePixelSize(j.size, dpr); }

// Runs work(i) for i in 0..n-1 on up to `most` threads, at most one a core
// (the calling thread among them), each thread taking the next i as it is free.
template <class Work>
void onAllCores(size_t n, const Work& work, size_t most = SIZE_MAX) {
    std::atomic<size_t> next{0};
    auto run = [&] {
        for (size_t i = next++; i < n; i = next++) work(i);
    };
    const size_t threads =
        std::min({size_t(std::max(1u, std::thread::hardware_concurrency())), n, std::max<size_t>(1, most)});
    std::vector<std::thread> pool;
    for (size_t t = 1; t < threads; ++t) pool.emplace_back(run);
    run();
    for (std::thread& t : pool) t.join();
}

// The cache file mapped into memory. The images use their pixels where they
// lie: no copy, and no fresh memory to fault in page by page (at a large
// screen the file holds tens of megabytes). The file is only ever replaced
// by a rename, never rewritten in place, so the mapped pages stay as read.
struct Mapping {
    const char* data = nullptr;
    size_t size = 0;
    ~Mapping() {
        if (data) ::munmap(const_cast<char*>(data), size);
    }
};

// The cached images; false when the file is not exactly what these jobs
// would write, or any image's pixels no longer match their checksum (a
// damaged disk, a half-copied file). The checksums are computed on several
// cores at once.
bool readCache(const QString& file, quint64 key, const std::vector<ArtJob>& jobs, double dpr,
               std::vector<Picture>& out) {
    // Where each image's head starts in the file, and the file's size: known
    // from the jobs alone, so a file of another size is never read at all.
    std::vector<qint64> at(jobs.size());
    qint64 expected = kHeadBytes;
    for (size_t i = 0; i < jobs.size(); ++i) {
        const QSize s = storedSize(jobs[i], dpr);
        at[i] = expected;
        expected += kImageHeadBytes + (s.isEmpty() ? 0 : qint64(s.width()) * s.height() * 4);
    }
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly) || f.size() != expected || f.handle() < 0) return false;
    // Populated at once: one call maps every page instead of a fault each.
    void* at0 = ::mmap(nullptr, size_t(expected), PROT_READ, MAP_PRIVATE | MAP_POPULATE, f.handle(), 0);
    if (at0 == MAP_FAILED) return false;
    auto map = std::make_shared<Mapping>();
    map->data = static_cast<const char*>(at0);
    map->size = size_t(expected);
    const char* head = map->data;
    if (std::memcmp(head, kMagic, 8) != 0 || qFromLittleEndian<quint64>(head + 8) != key ||
        qFromLittleEndian<quint32>(head + 16) != jobs.size())
        return false;
    // A thread costs about as much to start as checking a few megabytes.
    const size_t threads = size_t(1 + expected / kBytesPerThread);
    out.assign(jobs.size(), Picture());
    std::atomic<bool> good{true};
    onAllCores(
        jobs.size(),
        [&](size_t i) {
            const QSize s = storedSize(jobs[i], dpr);
            if (!good || s.isEmpty()) return;
            const char* imageHead = head + at[i];
            const char* bits = imageHead + kImageHeadBytes;
            const qint64 n = qint64(s.width()) * s.height() * 4;
            if (pixelChecksum(bits, n) != qFromLittleEndian<quint64>(imageHead + kChecksumAt)) {
                good = false;
                return;
            }
            if (!imageHead[0]) return;
            // Each image keeps the mapping while it (or a copy of it) lives.
            auto* keep = new std::shared_ptr<Mapping>(map);
            QImage img(
                reinterpret_cast<const uchar*>(bits), s.width(), s.height(), qsizetype(s.width()) * 4,
                QImage::Format_ARGB32_Premultiplied, [](void* k) { delete static_cast<std::shared_ptr<Mapping>*>(k); },
                keep);
            if (img.isNull()) {
                delete keep;
                good = false;
                return;
            }
            img.setDevicePixelRatio(dpr);
            out[i] = Picture::fromImage(img);
        },
        threads);
    return good;
}

void writeCache(const QString& file, quint64 key, const std::vector<ArtJob>& jobs, double dpr,
                const std::vector<Picture>& pics) {
    QByteArray data;
    char head[kHeadBytes];
    std::memcpy(head, kMagic, 8);
    qToLittleEndian<quint64>(key, head + 8);
    qToLittleEndian<quint32>(quint32(jobs.size()), head + 16);
    qToLittleEndian<quint32>(0, head + 20);
    data.append(head, sizeof head);
    for (size_t i = 0; i < jobs.size(); ++i) {
        const bool present = !pics[i].isNull();
        const QSize s = storedSize(jobs[i], dpr);
        QImage img;
        if (!s.isEmpty()) {
            img = present ? pics[i].image().convertToFormat(QImage::Format_ARGB32_Premultiplied)
                          : QImage(s, QImage::Format_ARGB32_Premultiplied);
            if (!present) img.fill(Qt::transparent);
        }
        // The pixels go straight into the file's data; their checksum is
        // filled into the image's head once they are there.
        const qsizetype headAt = data.size(), pixelsAt = headAt + kImageHeadBytes;
        data.append(kImageHeadBytes, '\0');
        data[headAt] = present ? 1 : 0;
        for (int y = 0; y < img.height(); ++y)
            data.append(reinterpret_cast<const char*>(img.constScanLine(y)), img.width() * 4);
        qToLittleEndian<quint64>(pixelChecksum(data.constData() + pixelsAt, data.size() - pixelsAt),
                                 data.data() + headAt + kChecksumAt);
    }
    QDir().mkpath(QFileInfo(file).absolutePath());
    // A failure leaves the old file or none, and the next start draws again.
    writeFileSafely(file, data);
}

}  // namespace

std::vector<Picture> drawArt(const std::vector<ArtJob>& jobs, const QString& cacheFile, double devicePixelRatio,
                             CacheWrite when) {
    const double dpr = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    std::vector<ArtJob> sane = jobs;
    for (ArtJob& j : sane) {
        const QSize px = devicePixelSize(j.size, dpr);
        if (px.width() > kMaxSide || px.height() > kMaxSide) j.size = QSize();
    }
    std::vector<QByteArray> bytes;
    const quint64 key = keyOf(sane, dpr, bytes);
    std::vector<Picture> out;
    if (!cacheFile.isEmpty() && readCache(cacheFile, key, sane, dpr, out)) return out;

    // Each picture is read and drawn on a core of its own: reading an SVG
    // costs about as much as drawing it. The SVG module is loaded once, here,
    // before the threads start.
    svgModule();
    out.assign(sane.size(), Picture());
    onAllCores(sane.size(), [&](size_t i) {
        if (bytes[i].isEmpty() || sane[i].size.isEmpty()) return;
        out[i] = rasterize({{Picture::fromResource(sane[i].resource), sane[i].size}}, dpr).front();
    });
    // A picture that could not be drawn (the SVG module missing, say) is not
    // cached: a later run that can draw it would find it blank.
    for (size_t i = 0; i < sane.size(); ++i)
        if (!bytes[i].isEmpty() && !sane[i].size.isEmpty() && out[i].isNull()) return out;
    if (cacheFile.isEmpty()) return out;
    if (when == CacheWrite::AfterPaint && QCoreApplication::instance()) {
        // Lost if the program ends first: the next start draws again.
        new AfterNextPaint(
            QCoreApplication::instance(),
            [cacheFile, key, sane, dpr, out] { writeCache(cacheFile, key, sane, dpr, out); }, kWriteLimitMs);
    } else {
        writeCache(cacheFile, key, sane, dpr, out);
    }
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
