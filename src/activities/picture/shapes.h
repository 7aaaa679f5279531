#pragma once
// The seven shapes the Numbers and Shapes boards draw and name: one
// enumeration, counted from 0, and one table of their written and spoken
// names (the files keep their shortened names, "reCTANG.wav", "TRIANGs.wav").
class QPolygon;

namespace activities {

enum class Shape { Square, Rectangle, Circle, Oval, Triangle, Diamond, Star };
inline constexpr int kShapeCount = 7;

struct ShapeName {
    const char* word;         // as the board writes it
    const char* sound;        // the spoken name
    const char* pluralSound;  // the spoken plural
};

const ShapeName& shapeName(Shape s);

// Shape number n (0..6, as int(RND * 7) gives it); out-of-range numbers are
// clamped to the nearest shape.
Shape shapeFromIndex(int n);

// The star's ten corners in pixels round (cx, cy): five at `outer` from the
// centre, the first straight up, and five at `inner` between them.
QPolygon starPolygon(double cx, double cy, double outer, double inner);

}  // namespace activities
