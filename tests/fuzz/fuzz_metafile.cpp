// Any bytes given to the metafile reader give nothing or a picture that draws,
// never a crash, a hang or a huge allocation, and nothing lands outside the
// target box. (Drawing twice is not compared: Qt's glyph caches may render the
// same text a shade differently once they have filled.)
#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/metafile.h"

namespace {

constexpr QRgb kBack = 0xFF808080;

QImage draw(const platform::Metafile& m) {
    QImage img(24, 24, QImage::Format_RGB32);
    img.fill(kBack);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    m.draw(p, QRectF(4, 4, 16, 16));
    return img;
}

}  // namespace

// fontconfig keeps what it finds for each new family where the leak checker
// cannot see it; that is the font library's business, not the reader's.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

// Fonts and painting need an application object. It lives until the process
// ends: destroyed at exit it would strand the font caches, which the leak
// checker would then report.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication* app = new QGuiApplication(*argc, *argv);
    Q_UNUSED(app);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray file(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto m = platform::Metafile::parse(file);
    if (!m) return 0;
    const QImage img = draw(*m);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((x < 4 || x >= 20 || y < 4 || y >= 20) && img.pixel(x, y) != kBack) std::abort();
    return 0;
}
