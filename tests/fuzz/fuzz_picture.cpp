// Any bytes a parent gives as a picture (PNG, JPEG or BMP through Qt's image
// readers, or a metafile) give no picture or one that sizes and draws inside
// its box: never a crash, a hang or an allocation past the image readers'
// limit.
#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/picture.h"

namespace {

constexpr QRgb kBack = 0xFF808080;
// A picture larger than this many megabytes of pixels is refused by the
// readers rather than decoded.
constexpr int kAllocationLimitMb = 64;

}  // namespace

extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

// The image plugins and painting need an application object; it lives until
// the process ends (destroyed at exit it would strand Qt's caches).
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication* app = new QGuiApplication(*argc, *argv);
    Q_UNUSED(app);
    QImageReader::setAllocationLimit(kAllocationLimitMb);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const platform::Picture p = platform::Picture::fromData(bytes);
    if (p.isNull()) return 0;
    const QSizeF natural = p.naturalSize();
    if (!std::isfinite(natural.width()) || !std::isfinite(natural.height())) std::abort();
    if (!p.image().isNull() && qint64(p.image().sizeInBytes()) > qint64(kAllocationLimitMb) * 1024 * 1024) std::abort();
    // Drawn as a window draws it: kept in proportion inside a box, nothing outside.
    QImage img(24, 24, QImage::Format_RGB32);
    img.fill(kBack);
    {
        QPainter painter(&img);
        p.draw(painter, QRectF(4, 4, 16, 16));
    }
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((x < 4 || x >= 20 || y < 4 || y >= 20) && img.pixel(x, y) != kBack) std::abort();
    return 0;
}
