#include "activities/picture/shapes_draw.h"

#include <QPolygon>

#include <algorithm>
#include <cmath>

#include "platform/controls.h"
#include "platform/geometry.h"

namespace activities {

using platform::PictureBox;
using platform::whole;

void drawShapeCell(PictureBox& box, Shape shape, const QColor& fill) {
    const double W = box.scaleWidth(), H = box.scaleHeight();
    const double S = std::min(W, H);
    box.cls();
    box.repaint();
    box.setFillColor(fill);
    box.setFillStyle(PictureBox::FillStyle::Solid);
    const QColor ink = box.foreColor();

    switch (shape) {
    case Shape::Square: {
        // A square of side 0.9 S, centred in the cell.
        int left, top;
        if (W < H) {
            left = whole(0.05 * W);
            const int side = whole(W - 2 * left);
            top = whole((H - side) / 2);
        } else {
            top = whole(0.05 * H);
            const int side = whole(H - 2 * top);
            left = whole((W - side) / 2);
        }
        box.box(left, top, W - left, H - top, ink);
        break;
    }
    case Shape::Rectangle: {
        // Upright: 0.4 W wide, 0.9 H high.
        const int left = whole(0.3 * W), top = whole(0.05 * H);
        box.box(left, top, W - left, H - top, ink);
        break;
    }
    case Shape::Circle:
        // Radius 0.45 H in a wide cell; a tall cell takes it from its width,
        // so the circle is never cut off at the sides.
        box.circle(0.5 * W, 0.5 * H, 0.45 * S, ink);
        break;
    case Shape::Oval:
        // An upright ellipse 0.6 H wide and 0.9 H high, shrunk the same way
        // only where a very tall cell could not hold its width.
        box.circle(0.5 * W, 0.5 * H, 0.45 * std::min(H, 1.5 * W), ink, 1.5);
        break;
    case Shape::Triangle: {
        const int l = whole(0.05 * W), t = whole(0.05 * H);
        QPolygon p;
        p << QPoint(l, whole(H - t)) << QPoint(whole(0.5 * W), t) << QPoint(whole(W - l), whole(H - t));
        box.polygonPx(p);
        break;
    }
    case Shape::Diamond: {
        const int l = whole(0.05 * W), t = whole(0.05 * H);
        QPolygon p;
        p << QPoint(l, whole(0.5 * H)) << QPoint(whole(0.5 * W), t) << QPoint(whole(W - l), whole(0.5 * H))
          << QPoint(whole(0.5 * W), whole(H - t));
        box.polygonPx(p);
        break;
    }
    case Shape::Star: {
        const int d = whole(S);
        const int o = H < W ? whole((W - H) / 2) : 0;
        box.polygonPx(starPolygon(o + 0.5 * d, 0.5 * d, whole(0.475 * d), whole(0.15 * d)));
        break;
    }
    }
    box.repaint();
}

}  // namespace activities
