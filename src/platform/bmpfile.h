#pragma once
// Windows bitmap (.bmp) files: a checked reader of every form the format has
// and a writer of plain 24-bit files.
#include <QByteArray>
#include <QImage>
#include <QString>

namespace platform {

// The largest bitmap the reader decodes: wider than any screen, and small
// enough that a damaged header cannot make it allocate gigabytes.
constexpr int kMaxBitmapSide = 16384;
constexpr qint64 kMaxBitmapPixels = 40'000'000;
// No valid bitmap within those limits is larger than this.
constexpr qint64 kMaxBitmapFileBytes = kMaxBitmapPixels * 4 + 65536;

// Decodes a whole .bmp file: core (12-byte) and info headers up to V5; 1, 4
// and 8 bits with a colour table, 16 and 32 bits (default or bit-field
// masks), 24 bits, RLE8 and RLE4; bottom-up and top-down rows. The result is
// opaque (Format_RGB32). Anything truncated, inconsistent or over the limits
// gives a null image and, in `error`, the reason in words a parent can read.
QImage readBitmap(const QByteArray& file, QString* error = nullptr);

// The image as a 24-bit bottom-up bitmap file (alpha is dropped).
QByteArray writeBitmap(const QImage& image);

}  // namespace platform
