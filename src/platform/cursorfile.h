#pragma once
// Windows cursor (.cur) files: the largest image in the file and its hot spot.
#include <QByteArray>
#include <QImage>
#include <QPoint>

#include <optional>

namespace platform {

struct CursorImage {
    QImage image;  // ARGB32
    QPoint hotSpot;
};

// Bitmap entries of 1, 4, 8, 24 and 32 bits per pixel with their AND mask, and
// PNG entries. Anything malformed or truncated gives nullopt.
std::optional<CursorImage> parseCursorFile(const QByteArray& data);

}  // namespace platform
