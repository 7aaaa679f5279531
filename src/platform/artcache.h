#pragma once
// Compiled-in pictures drawn at given pixel sizes, kept between runs in one
// cache file: a window that shows the same art at the same sizes on every
// start (the menu) then reads images instead of parsing and drawing SVG.
// The file is keyed by the pictures' bytes and sizes and each image carries
// a checksum of its pixels; a missing, stale, truncated, damaged or foreign
// file is simply drawn anew and replaced.
#include <QSize>
#include <QString>

#include <utility>
#include <vector>

#include "platform/picture.h"

namespace platform {

struct ArtJob {
    QString resource;  // ":/..." path of a compiled-in picture
    QSize size;        // logical pixels
};

// When newly drawn art goes to the cache file: before drawArt() returns, or
// once the next window paint has reached the screen (a window being shown
// for the first time is not kept waiting for a file it does not need).
enum class CacheWrite { Now, AfterPaint };

// The pictures drawn at their sizes (keeping their shapes) at
// `devicePixelRatio` device pixels per logical pixel, from `cacheFile` when
// it holds exactly these jobs, otherwise drawn (on all cores) and written
// there for next time. An empty cacheFile draws without caching. A job whose
// resource is missing gives a null picture.
std::vector<Picture> drawArt(const std::vector<ArtJob>& jobs, const QString& cacheFile, double devicePixelRatio = 1.0,
                             CacheWrite when = CacheWrite::Now);

// The folder for such files (the program sets the user's cache folder at
// start); artCacheFile() is empty, so nothing is cached, until it is set.
void setArtCacheFolder(const QString& dir);
QString artCacheFile(const QString& name);

}  // namespace platform
