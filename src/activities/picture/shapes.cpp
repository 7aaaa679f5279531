/*
 * Looks up a shape's written and spoken names by its number, and computes the star's outline as
 * points for a caller to draw.
 */
#include "activities/picture/shapes.h"

#include <QPolygon>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "platform/geometry.h"

namespace activities {

namespace {
// Rows must stay in the order of the Shape enumeration, whose value is the index.
const std::array<ShapeName, kShapeCount> kNames = {{
    {"SQUARE", "SQUARE.wav", "SQUAREs.wav"},
    {"RECTANGLE", "reCTANG.wav", "reCTANGs.wav"},
    {"CIRCLE", "CIRCLE.wav", "CIRCLEs.wav"},
    {"OVAL", "OVAL.wav", "OVALs.wav"},
    {"TRIANGLE", "TRIANGLE.wav", "TRIANGs.wav"},
    {"DIAMOND", "DIAMOND.wav", "DIAMONDs.wav"},
    {"STAR", "STAR.wav", "STARs.wav"},
}};
}  // namespace

QPolygon starPolygon(double cx, double cy, double outer, double inner) {
    using platform::whole;
    constexpr double deg = std::numbers::pi / 180.0;
    QPolygon p;
    for (int q = 0; q <= 4; ++q) {
        // With y growing downwards, q = 0 gives A = -180 degrees and the point (cx, cy - outer);
        // later corners follow clockwise.
        const double A = (-180.0 + 72.0 * q) * deg;
        const double B = A + 36.0 * deg;
        p << QPoint(whole(cx - outer * std::sin(A)), whole(cy + outer * std::cos(A)));
        p << QPoint(whole(cx - inner * std::sin(B)), whole(cy + inner * std::cos(B)));
    }
    return p;
}

// Clamping first keeps the index inside the table even for a Shape cast from a stray number.
const ShapeName& shapeName(Shape s) { return kNames[std::size_t(shapeFromIndex(int(s)))]; }

Shape shapeFromIndex(int n) { return Shape(std::clamp(n, 0, kShapeCount - 1)); }

}  // namespace activities
