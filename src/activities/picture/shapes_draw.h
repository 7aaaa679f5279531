#pragma once
// The seven shapes of the Shapes board, drawn by the program into a cell.
#include <QColor>

namespace platform {
class PictureBox;
}

namespace activities {

// Item numbers of the Shapes board, in table order.
enum ShapeItem { kShapeSquare = 1, kShapeRectangle, kShapeCircle, kShapeOval, kShapeTriangle, kShapeDiamond, kShapeStar };

// Clears the box and draws shape `kind` (1..7) filled with `fill` and outlined
// in the box's fore colour. The box must measure in pixels (its scale is its
// pixel size). An unknown kind leaves the box empty.
void drawShapeCell(platform::PictureBox& box, int kind, const QColor& fill);

}  // namespace activities
