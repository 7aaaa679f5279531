#pragma once
// Windows bitmaps as metafiles, cursors and bitmap files store them: the
// device-independent bitmap (a header, a colour table and the pixel rows,
// plain, bit-field or run-length coded) and the old device-dependent one.
// Every size is checked against the data and against limits before anything
// is allocated: damaged data decodes to what it holds, or to nothing.
#include <QImage>

#include <vector>

#include "platform/littleendian.h"

namespace platform {

struct DibOptions {
    // Non-null: the colour table holds 16-bit indexes into these colours
    // (a metafile's palette), not colours of its own.
    const std::vector<QRgb>* paletteIndexes = nullptr;
    qint64 maxPixels = qint64(16) << 20;    // of a plain image
    qint64 maxRlePixels = qint64(4) << 20;  // of a run-length coded one
    // Pixels all images together may still take; each decoded image spends
    // its own. Null: no shared budget.
    qint64* budget = nullptr;
    // An icon or cursor image: the header's height counts the colour rows and
    // a one-bit mask under them; set mask bits make pixels transparent, and a
    // 32-bit image with any alpha keeps its own. Such an image must be plain
    // and bottom-up, and its colour rows complete.
    bool iconMask = false;
};

// One colour channel of a bit-field pixel `v`: the bits of `mask`, scaled to
// 0..255 (0 for an empty mask).
int maskedChannel(quint32 v, quint32 mask);

// The packed bitmap at the start of `data`. Null when it cannot be read or
// would be too big; rows the data lacks stay transparent.
QImage decodeDib(LeBytes data, const DibOptions& options = {});

// An old device-dependent bitmap: monochrome (0 is `zero`, 1 is `one`) or
// 24/32-bit colour, rows top-down at `rowBytes`.
QImage decodeDdb(LeBytes bits, qint64 width, qint64 height, qint64 rowBytes, int planes, int bpp, QRgb zero, QRgb one,
                 const DibOptions& options = {});

}  // namespace platform
