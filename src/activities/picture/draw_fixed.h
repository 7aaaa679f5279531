#pragma once
// Drawing routines of the two fixed boards (Letters and Numbers): the framed
// letter or number of a cell and the rows of small shapes that count a
// number. They draw into a picture box's kept drawing, in the box's current
// scale.
#include <QColor>
#include <QString>

#include "activities/picture/shapes.h"

namespace platform {
class PictureBox;
}

namespace activities {

// The text centred in the box, in the box's fore colour.
void printCentred(platform::PictureBox& box, const QString& text);

// A letter cell: the text centred, then a 4-pixel outline in `colour` along
// the box's edges; the pen is 1 pixel again afterwards. The box measures in twips.
void drawFramedLetter(platform::PictureBox& box, const QString& text, const QColor& colour);

// A number cell: the text centred, then a 1-pixel black outline along all four
// edges. The box measures in twips.
void drawFramedNumber(platform::PictureBox& box, const QString& number);

// The six fill colours of the counting shapes, by colour number (7, 9, 10, 11, 12, 13).
QColor objectColor(int colourNumber);

// One counting shape in the slot whose top-left corner is (x, y), a wide and
// c high, filled with the box's fill colour and outlined in its fore colour.
// The box measures in pixels.
void drawShape(platform::PictureBox& box, Shape shape, int x, int y, int a, int c);

// Clears the box to white inside a black frame on all four edges, then draws
// n of `shape` filled with `fill`, five to a row, at most four rows.
// The box measures in pixels.
void drawObjectRows(platform::PictureBox& box, int n, Shape shape, const QColor& fill);

}  // namespace activities
