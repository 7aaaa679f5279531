#include "activities/picture/draw_fixed.h"

#include <QPolygon>

#include <algorithm>
#include <cmath>

#include "platform/controls.h"
#include "platform/geometry.h"
#include "platform/screen.h"

namespace activities {

using platform::intFloor;
using platform::PictureBox;
using platform::whole;

namespace {
// An outline from (0, 0) through the pixel holding the far corner (x2, y2),
// both ends included. PictureBox::box stops its outline one pixel short of
// its far corner, so it is given the corner of the next pixel: a frame drawn
// to the box's last pixel then lies on all four edges. A box whose size in
// twips is not a whole number of pixels ends within its last pixel; a corner
// a hair short of a pixel's edge (the box's twips spread over its pixels)
// counts as that pixel.
void outline(PictureBox& box, double x2, double y2, const QColor& c) {
    const double px = std::min(std::floor(box.toPxW(x2) + 0.05) + 1, double(std::max(1, box.width())));
    const double py = std::min(std::floor(box.toPxH(y2) + 0.05) + 1, double(std::max(1, box.height())));
    box.box(0, 0, px / box.toPxW(1.0), py / box.toPxH(1.0), c);
}
}  // namespace

void printCentred(PictureBox& box, const QString& text) {
    box.currentX = 0.5 * (box.scaleWidth() - box.textWidth(text));
    box.currentY = 0.5 * (box.scaleHeight() - box.textHeight(text));
    box.print(text);
}

void drawFramedLetter(PictureBox& box, const QString& text, const QColor& colour) {
    printCentred(box, text);
    box.setDrawWidth(4);
    outline(box, box.scaleWidth() - 1, box.scaleHeight() - 1, colour);
    box.setDrawWidth(1);
}

void drawFramedNumber(PictureBox& box, const QString& number) {
    printCentred(box, number);
    const platform::Screen& s = platform::Screen::instance();
    outline(box, box.scaleWidth() - s.twipsPerPixel(), box.scaleHeight() - s.twipsPerPixel(), Qt::black);
}

QColor objectColor(int colourNumber) {
    switch (colourNumber) {
    case 7: return QColor(0xC0C0C0);
    case 9: return QColor(0x0000FF);
    case 10: return QColor(0x00FF00);
    case 11: return QColor(0x00FFFF);
    case 12: return QColor(0xFF0000);
    case 13: return QColor(0xFF00FF);
    default: return QColor(Qt::black);
    }
}

void drawShape(PictureBox& box, Shape shape, int x, int y, int a, int c) {
    const QColor ink = box.foreColor();
    switch (shape) {
    case Shape::Square: {
        const int m = whole((c - a) / 2.0);
        box.box(x, y + m, x + a, y + m + a, ink);
        break;
    }
    case Shape::Rectangle: {
        const int m = whole(0.1 * a);
        box.box(x + m, y, x + a - m, y + c, ink);
        break;
    }
    case Shape::Circle: box.circle(x + 0.5 * a, y + 0.5 * c, 0.5 * a, ink); break;
    case Shape::Oval: box.circle(x + 0.5 * a, y + 0.5 * c, 0.5 * c, ink, 2.0); break;
    case Shape::Triangle: {
        QPolygon p;
        p << QPoint(x, y + c) << QPoint(whole(x + 0.5 * a), y) << QPoint(x + a, y + c);
        box.polygonPx(p);
        break;
    }
    case Shape::Diamond: {
        QPolygon p;
        p << QPoint(x, whole(y + 0.5 * c)) << QPoint(whole(x + 0.5 * a), y) << QPoint(x + a, whole(y + 0.5 * c))
          << QPoint(whole(x + 0.5 * a), y + c);
        box.polygonPx(p);
        break;
    }
    case Shape::Star: {
        const double d = a;
        const int m = whole((c - a) / 2.0);
        box.polygonPx(starPolygon(x + 0.5 * d, y + m + 0.5 * d, 0.6 * d, whole(0.175 * d)));
        break;
    }
    }
}

void drawObjectRows(PictureBox& box, int n, Shape shape, const QColor& fill) {
    const double W = box.scaleWidth(), H = box.scaleHeight();
    const int a = intFloor(0.15 * W), b = intFloor(0.175 * W), c = intFloor(0.2 * H);
    int x = whole(0.07 * W), y = whole(0.025 * H);
    // The white frame covers the whole box, which clears it.
    box.setFillStyle(PictureBox::FillStyle::Solid);
    box.setFillColor(Qt::white);
    outline(box, W - 1, H - 1, Qt::black);
    box.setFillColor(fill);
    // At most twenty: four rows of five fill the box.
    n = std::clamp(n, 0, 20);
    for (int j = 1; j <= n; ++j) {
        drawShape(box, shape, x, y, a, c);
        x += b;
        if (j % 5 == 0) {
            x = whole(0.07 * W);
            y = whole(y + 0.25 * H);
        }
    }
}

}  // namespace activities
