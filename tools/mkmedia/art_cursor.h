#pragma once
// The program's finger pointer: a white hand with a black outline pointing up
// with its index finger, drawn here and written as a Windows cursor file.
#include <QByteArray>
#include <QImage>
#include <QPoint>

namespace mkmedia {

struct FingerCursor {
    QImage image;    // ARGB32, kCursorSide square
    QPoint hotSpot;  // the fingertip
};

constexpr int kCursorSide = 32;

FingerCursor drawFingerCursor();

// A cursor file of one 32-bit image with its AND mask (opaque where alpha is at
// least half), so readers that ignore alpha still see the hand's outline.
QByteArray cursorFile(const QImage& image, QPoint hotSpot);

}  // namespace mkmedia
