// Any bytes read as the Doodle's two files: the bitmap reader gives nothing
// or an opaque picture within its limits that writes and reads back the same,
// and the ini reader gives nothing or a back colour 0..7 that writes and reads
// back the same.
#include <QByteArray>
#include <QImage>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "activities/doodle/doodlefiles.h"
#include "platform/bmpfile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray file(reinterpret_cast<const char*>(data), qsizetype(size));

    if (const auto index = activities::doodle::parseBackIndex(file)) {
        if (*index < 0 || *index > 7) std::abort();
        if (activities::doodle::parseBackIndex(activities::doodle::formatBackIndex(*index)) != index) std::abort();
    }

    QString why;
    const QImage img = platform::readBitmap(file, &why);
    if (img.isNull()) {
        if (why.isEmpty()) std::abort();
        return 0;
    }
    if (!why.isEmpty() || img.format() != QImage::Format_RGB32) std::abort();
    if (img.width() > platform::kMaxBitmapSide || img.height() > platform::kMaxBitmapSide ||
        qint64(img.width()) * img.height() > platform::kMaxBitmapPixels)
        std::abort();
    // Small pictures only: the round trip of a big one would slow the search.
    if (qint64(img.width()) * img.height() <= 4096 && platform::readBitmap(platform::writeBitmap(img)) != img)
        std::abort();
    return 0;
}
