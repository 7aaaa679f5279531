#include "activities/picture/shapes.h"

#include <algorithm>
#include <array>

namespace activities {

namespace {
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

const ShapeName& shapeName(Shape s) { return kNames[std::size_t(shapeFromIndex(int(s)))]; }

Shape shapeFromIndex(int n) { return Shape(std::clamp(n, 0, kShapeCount - 1)); }

}  // namespace activities
