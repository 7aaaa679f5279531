// A damaged picture cache file (flipped bytes, cut short, grown) gives the
// pictures at their sizes, from the cache or drawn anew: never a crash, a
// wrong size or a huge allocation.
//
// The input changes a valid cache file made at start: its first two bytes
// (a little-endian signed number) lengthen or shorten the file, the rest is
// XORed over the file from its first byte, so an all-zero input is the valid
// file itself.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "platform/artcache.h"

// At namespace scope and outside the C-linkage entry points, so the
// resource's registration function keeps its C++ name.
static void initResources() { Q_INIT_RESOURCE(shell); }

namespace {

std::unique_ptr<QTemporaryDir> g_dir;
QByteArray g_valid;

const std::vector<platform::ArtJob>& jobs() {
    static const std::vector<platform::ArtJob> j = {
        {QStringLiteral(":/shell/menu/title1.svg"), QSize(6, 5)},
        {QStringLiteral(":/shell/menu/missing.svg"), QSize(3, 3)},
        {QStringLiteral(":/shell/menu/button3.svg"), QSize(0, 0)},
        {QStringLiteral(":/shell/menu/button9.svg"), QSize(4, 7)},
    };
    return j;
}

QString cacheFile() { return g_dir->filePath(QStringLiteral("menu.art")); }

void check(const std::vector<platform::Picture>& pictures) {
    if (pictures.size() != jobs().size()) std::abort();
    for (size_t i = 0; i < pictures.size(); ++i)
        if (!pictures[i].isNull() && pictures[i].image().size() != jobs()[i].size) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    initResources();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: at exit the application would go after the Qt state it needs.
    new QGuiApplication(*argc, *argv);
    g_dir = std::make_unique<QTemporaryDir>();
    check(platform::drawArt(jobs(), cacheFile()));
    QFile f(cacheFile());
    if (f.open(QIODevice::ReadOnly)) g_valid = f.readAll();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QByteArray damaged = g_valid;
    if (size >= 2) {
        const int delta = std::int16_t(std::uint16_t(data[0] | data[1] << 8));
        damaged.resize(std::clamp<qsizetype>(g_valid.size() + delta, 0, g_valid.size() + 64), '\0');
    }
    for (std::size_t i = 2; i < size && qsizetype(i - 2) < damaged.size(); ++i)
        damaged[qsizetype(i - 2)] ^= char(data[i]);
    {
        QFile f(cacheFile());
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(damaged) != damaged.size()) return 0;
    }
    check(platform::drawArt(jobs(), cacheFile()));
    return 0;
}
