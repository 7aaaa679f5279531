#pragma once
// The seven shapes as the Shapes board draws them, one to a cell.
#include <QColor>

#include "activities/picture/shapes.h"

namespace platform {
class PictureBox;
}

namespace activities {

// Clears the box and draws `shape` filled with `fill` and outlined in the
// box's fore colour, as large as the cell allows. The box must measure in
// pixels (its scale is its pixel size).
void drawShapeCell(platform::PictureBox& box, Shape shape, const QColor& fill);

}  // namespace activities
