// Any bytes given to the cursor reader give nothing or a small image with its
// hot spot inside it, never a crash or a huge allocation.
#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/cursorfile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray file(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto cur = platform::parseCursorFile(file);
    if (!cur) return 0;
    const QImage& img = cur->image;
    if (img.isNull() || img.width() > 256 || img.height() > 256) std::abort();
    if (!img.rect().contains(cur->hotSpot)) std::abort();
    return 0;
}
