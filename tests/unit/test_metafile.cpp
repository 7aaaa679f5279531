/*
 * Checks the metafile reader by looking at pixels. A picture comes from a fixture on disk or is
 * written record by record with the small builder below; render() parses it and draws it on a grey
 * canvas, and the tests then compare sampled points, colour shares or bounding boxes, given as
 * fractions of the image. Untouched grey therefore means that nothing was drawn there. Object
 * slots are not tracked by the builder, so each picture must count the pens, brushes and fonts it
 * creates and select them by number. The last tests feed in damaged data, where coming back at all
 * is part of what is checked.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QtEndian>

#include <functional>
#include <initializer_list>
#include <vector>

#include "platform/metafile.h"

using platform::Metafile;

namespace {

constexpr QRgb kBack = 0xFF808080;  // the canvas: no picture here uses this grey
constexpr QRgb kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kYellow = 0xFFFFFF00;
constexpr QRgb kWhite = 0xFFFFFFFF, kBlack = 0xFF000000;

// Record functions the pictures below are written with.
enum : quint16 {
    // For records of fixed size the high byte is the number of parameter words: Rectangle, 0x041B,
    // takes 4 and SelectObject, 0x012D, takes 1. Records that carry points, text, names or bitmaps
    // hold more than that byte says.
    SaveDc = 0x001E,
    CreatePalette = 0x00F7,
    SetBkMode = 0x0102,
    SetMapMode = 0x0103,
    SetRop2 = 0x0104,
    SetPolyFillMode = 0x0106,
    RestoreDc = 0x0127,
    SelectObject = 0x012D,
    SetTextAlign = 0x012E,
    DibCreatePatternBrush = 0x0142,
    DeleteObject = 0x01F0,
    SetBkColor = 0x0201,
    SetTextColor = 0x0209,
    SetWindowOrg = 0x020B,
    SetWindowExt = 0x020C,
    SetViewportOrg = 0x020D,
    SetViewportExt = 0x020E,
    OffsetWindowOrg = 0x020F,
    LineTo = 0x0213,
    MoveTo = 0x0214,
    CreatePenIndirect = 0x02FA,
    CreateFontIndirect = 0x02FB,
    CreateBrushIndirect = 0x02FC,
    Polygon = 0x0324,
    Polyline = 0x0325,
    ScaleWindowExt = 0x0410,
    ExcludeClipRect = 0x0415,
    IntersectClipRect = 0x0416,
    Ellipse = 0x0418,
    Rectangle = 0x041B,
    TextOut = 0x0521,
    PolyPolygon = 0x0538,
    RoundRect = 0x061C,
    PatBlt = 0x061D,
    Arc = 0x0817,
    Pie = 0x081A,
    Chord = 0x0830,
    DibBitBlt = 0x0940,
    ExtTextOut = 0x0A32,
    DibStretchBlt = 0x0B41,
    StretchDib = 0x0F43,
};
// As parameters these go low word first, so a record spelled out in words gives kPatCopy as 0x21,
// 0xF0.
constexpr quint32 kSrcCopy = 0x00CC0020, kPatCopy = 0x00F00021;

// Writes the low byte first, whatever the byte order of the machine. Negative values keep their
// low 16 bits in two's complement, so -100 is stored as 9C FF; flipped windows and mirrored
// bitmaps rely on this.
void put16(QByteArray& b, int v) {
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
}
// Low word first, so the four bytes end up little-endian: 0x9AC6CDD7 is stored as D7 CD C6 9A.
void put32(QByteArray& b, quint32 v) {
    put16(b, int(v & 0xFFFF));
    put16(b, int(v >> 16));
}
// A colour takes two parameter words: red in the low byte and green in the high byte of the first,
// blue in the second. kYellow gives 0xFFFF and 0, kBlue gives 0 and 0xFF.
int lo(QRgb c) { return qRed(c) | (qGreen(c) << 8); }
int hi(QRgb c) { return qBlue(c); }

// A metafile written record by record; object slots are counted by the test.
class Wmf {
public:
    // With the default box of 100 by 100 units a coordinate reads as a percentage of the target:
    // unit 25 is fraction 0.25. The box reaches the output only when the placeable header is
    // written.
    explicit Wmf(bool placeable = true, QRect bbox = QRect(0, 0, 100, 100)) : placeable_(placeable), bbox_(bbox) {}

    // Takes the words in the order they are stored, which for most drawing records is the reverse
    // of the drawing call's arguments: y before x, bottom and right before top and left.
    Wmf& rec(quint16 function, std::initializer_list<int> words) {
        QByteArray p;
        for (int w : words) put16(p, w);
        return raw(function, p);
    }
    // The size field counts 16-bit words and includes the record's own three header words, two for
    // the size and one for the function. A rectangle with 4 parameters thus has size 7 and takes
    // 14 bytes. An odd byte at the end is padded first, because a record cannot end in the middle
    // of a word.
    Wmf& raw(quint16 function, QByteArray params) {
        if (params.size() % 2) params.append('\0');
        put32(body_, quint32(3 + params.size() / 2));
        put16(body_, function);
        body_ += params;
        return *this;
    }
    // Sets origin and extent together, y and height first. A negative height turns the picture
    // upside down.
    Wmf& window(int x, int y, int w, int h) { return rec(SetWindowOrg, {y, x}).rec(SetWindowExt, {h, w}); }
    // Style 0 is solid, 1 is the null brush and 2 is hatched; the hatch word matters only for the
    // last. The new object goes into the lowest free slot and has no effect until it is selected.
    Wmf& brush(QRgb c, int style = 0, int hatch = 0) { return rec(CreateBrushIndirect, {style, lo(c), hi(c), hatch}); }
    // The width is stored as a point, so a second word, left at 0, follows it. Style 5 is the null
    // pen, which draws no outline, and style 1 is dashed.
    Wmf& pen(QRgb c, int width = 0, int style = 0) { return rec(CreatePenIndirect, {style, width, 0, lo(c), hi(c)}); }
    Wmf& select(int slot) { return rec(SelectObject, {slot}); }
    // Callers pass left, top, right, bottom; the record wants them the other way round.
    Wmf& rect(int l, int t, int r, int b) { return rec(Rectangle, {b, r, t, l}); }
    // Slot 0 a null pen, slot 1 a brush of `c`, both selected.
    Wmf& fill(QRgb c) { return pen(0, 0, 5).select(0).brush(c).select(1); }

    // Puts the file together from the optional placeable header, the plain header, the records and
    // an end record. The builder itself stays unchanged, so it can be called at any point.
    QByteArray bytes() const {
        QByteArray out;
        if (placeable_) {
            put32(out, 0x9AC6CDD7);
            put16(out, 0);
            put16(out, bbox_.left());
            put16(out, bbox_.top());
            // QRect::right() would be one too small here, since it returns left + width - 1; the
            // header wants the far edge itself, 100 for the default box.
            put16(out, bbox_.left() + bbox_.width());
            put16(out, bbox_.top() + bbox_.height());
            put16(out, 1440);
            put32(out, 0);
            quint16 sum = 0;
            // The checksum is the exclusive or of the ten words written so far, 20 bytes in all.
            // The uchar casts keep bytes above 0x7F from being sign-extended into the other half
            // of the word.
            for (int i = 0; i < 20; i += 2) sum ^= quint16(uchar(out[i]) | (uchar(out[i + 1]) << 8));
            put16(out, sum);
        }
        // The end record has size 3 and function 0. Its length is passed explicitly because the
        // literal contains zero bytes, at which a plain C string would stop.
        const QByteArray body = body_ + QByteArray("\x03\0\0\0\0\0", 6);
        // The plain header is 9 words, or 18 bytes, and the second word states that size. The
        // damage tests use mid(18) on pictures without a placeable header to get at the bare
        // records.
        put16(out, 1);
        put16(out, 9);
        put16(out, 0x0300);
        // The total size is in words and covers header, records and end record. Tests that append
        // records to finished bytes do not update it, so their data runs past the size stated
        // here.
        put32(out, quint32(9 + body.size() / 2));
        // The object count is a fixed 16 and the largest record size a fixed 0, whatever the
        // picture holds. The tests with more objects need a reader that does not size its table
        // from this field.
        put16(out, 16);
        put32(out, 0);
        put16(out, 0);
        return out + body;
    }

private:
    bool placeable_;
    QRect bbox_;
    // Holds the records alone; headers and end record are added in bytes(), when the final size is
    // known.
    QByteArray body_;
};

// Data that does not parse leaves the canvas plain grey instead of failing, which lets the damage
// loops pass in anything. Smoothing is off by default so that edges stay in pure colours and
// probes can use a small tolerance.
QImage render(const QByteArray& data, QSize size = QSize(40, 40), bool antialias = false) {
    QImage img(size, QImage::Format_RGB32);
    img.fill(kBack);
    if (const auto m = Metafile::parse(data)) {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing, antialias);
        m->draw(p, QRectF(QPointF(0, 0), size));
    }
    return img;
}

// Turns fractions into a pixel: 0.25 of a 40 pixel image is pixel 10. The clamp makes a fraction
// of 1.0 read the last pixel instead of one past the edge.
QRgb at(const QImage& img, double fx, double fy) {
    const int x = std::clamp(int(fx * img.width()), 0, img.width() - 1);
    const int y = std::clamp(int(fy * img.height()), 0, img.height() - 1);
    return img.pixel(x, y);
}

// Each channel must be within the tolerance by itself, limits included. Alpha is not compared.
bool near(QRgb a, QRgb b, int tolerance) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// The share of the pixels in a part of the picture (fractions) that are near `c`.
double share(const QImage& img, QRectF part, QRgb c, int tolerance = 40) {
    // Both ranges are half-open, so neighbouring parts share no pixel: a part from 0.1 to 0.4 of
    // 200 columns covers columns 20 to 79. A part without pixels gives 0 and avoids the division.
    int hits = 0, all = 0;
    for (int y = int(part.top() * img.height()); y < int(part.bottom() * img.height()); ++y)
        for (int x = int(part.left() * img.width()); x < int(part.right() * img.width()); ++x, ++all)
            hits += near(img.pixel(x, y), c, tolerance);
    return all ? double(hits) / all : 0;
}

// The bounding box, in fractions, of the pixels near `c`.
QRectF extentOf(const QImage& img, QRgb c) {
    // Starts with an inverted box, so the first match sets all four sides.
    int x0 = img.width(), y0 = img.height(), x1 = -1, y1 = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (near(img.pixel(x, y), c, 60)) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    // x1 is still -1 when no pixel matched. The null rectangle returned then has left and bottom 0
    // and so meets upper limits such as left < 0.15; a test needs another check to show that
    // something was drawn.
    if (x1 < 0) return {};
    // The largest indices are inclusive, hence the + 1: pixels 10 to 29 of 40 give a start of 0.25
    // and a width of 20/40 = 0.5.
    return QRectF(double(x0) / img.width(), double(y0) / img.height(), double(x1 - x0 + 1) / img.width(),
                  double(y1 - y0 + 1) / img.height());
}

// Positions are fractions of the image, so one list serves renderings of different sizes.
struct Probe {
    double x, y;
    QRgb color;
};

// Uses EXPECT, so one wrong point does not hide the others. The alpha byte is masked out of the
// message.
void expectProbes(const QImage& img, const std::vector<Probe>& probes, const std::string& what, int tolerance = 8) {
    for (const Probe& p : probes) {
        const QRgb got = at(img, p.x, p.y);
        EXPECT_TRUE(near(got, p.color, tolerance)) << what << " at (" << p.x << ", " << p.y << "): expected #"
                                                   << std::hex << (p.color & 0xFFFFFF) << ", got #" << (got & 0xFFFFFF);
    }
}

// ---------------------------------------------------------------------------
// Device-independent bitmaps of 2 x 2 pixels: red, green on top; blue,
// yellow below (for one bit per pixel: red, green; green, red).

enum class Dib { Bpp1, Bpp4, Bpp8, Bpp16, Bpp24, Bpp32, Rle8, Rle4, TopDown24, Core4 };

// The expected colour of one bitmap pixel, with y = 0 as the top row whatever order the format
// stores. One bit per pixel has room for two colours only, so that format gets a chessboard: x ^ y
// is 0 on the diagonal, which is red.
QRgb dibPixel(Dib kind, int x, int y) {
    if (kind == Dib::Bpp1) return (x ^ y) ? kGreen : kRed;
    static constexpr QRgb grid[2][2] = {{kRed, kGreen}, {kBlue, kYellow}};
    return grid[y][x];
}

// Writes header, colour table and pixel data in one block, as the bitmap records expect them. The
// output has to agree with dibPixel(), from which the expected probes are built.
QByteArray makeDib(Dib kind) {
    const bool core = kind == Dib::Core4;
    const int bpp = kind == Dib::Bpp1                                ? 1
                    : kind == Dib::Bpp4 || kind == Dib::Rle4 || core ? 4
                    : kind == Dib::Bpp8 || kind == Dib::Rle8         ? 8
                    : kind == Dib::Bpp16                             ? 16
                    : kind == Dib::Bpp32                             ? 32
                                                                     : 24;
    const int compression = kind == Dib::Rle8 ? 1 : kind == Dib::Rle4 ? 2 : 0;
    // In the order of the index y * 2 + x, so entry 2 is the lower left pixel, blue. One-bit
    // bitmaps use the first two entries.
    const QRgb palette[4] = {kRed, kGreen, kBlue, kYellow};
    // The old header always carries a full colour table.
    const int colors = core ? 16 : bpp == 1 ? 2 : bpp <= 8 ? 4 : 0;
    QByteArray d;
    // The old header is 12 bytes with 16-bit sizes and has no fields for compression or number of
    // colours.
    if (core) {
        put32(d, 12);
        put16(d, 2);
        put16(d, 2);
        put16(d, 1);
        put16(d, bpp);
    } else {
        put32(d, 40);
        put32(d, 2);
        // A negative height marks rows stored from the top down; the row loop below then has to
        // run the same way.
        put32(d, kind == Dib::TopDown24 ? quint32(-2) : 2);
        put16(d, 1);
        put16(d, bpp);
        put32(d, compression);
        put32(d, 0);
        put32(d, 0);
        put32(d, 0);
        put32(d, colors);
        put32(d, 0);
    }
    // Entries are blue, green, red. The longer header pads each to four bytes, while the old one
    // packs them in three, so a reader that takes the wrong entry size gets both the colours and
    // the start of the pixels wrong.
    for (int i = 0; i < colors; ++i) {
        const QRgb c = i < 4 ? palette[i] : kBlack;
        d.append(char(qBlue(c)));
        d.append(char(qGreen(c)));
        d.append(char(qRed(c)));
        if (!core) d.append('\0');
    }
    auto index = [&](int x, int y) { return bpp == 1 ? (x ^ y) : y * 2 + x; };
    if (kind == Dib::Rle8) {
        // Each pair is a count and an index: one pixel of index 2, then one of index 3. A count of
        // 0 starts an escape, and 0 0 ends the row.
        d.append(QByteArray("\x01\x02\x01\x03\x00\x00", 6));          // bottom row as two runs, end of line
        // Here 0 3 announces three literal pixels, with indices 0, 1, 0, and one byte of padding
        // to an even length. Three is the smallest literal run, since 0, 1 and 2 after a zero have
        // other meanings; the third pixel therefore falls outside the row of two and must be
        // dropped.
        d.append(QByteArray("\x00\x03\x00\x01\x00\x00\x00\x01", 8));  // top row absolute (3 pixels, padded), end
        return d;
    }
    if (kind == Dib::Rle4) {
        // With four bits one byte holds two alternating indices: a count of 2 with 0x23 gives
        // index 2, then index 3.
        d.append(QByteArray("\x02\x23\x00\x00", 4));          // bottom row: one run of two nibbles
        // The three literal indices 0, 1, 0 sit in the bytes 01 00, with the last nibble unused.
        // Two bytes are already an even length, so no padding follows before the end mark 0 1.
        d.append(QByteArray("\x00\x03\x01\x00\x00\x01", 6));  // top row absolute (3 pixels), end of bitmap
        return d;
    }
    for (int r = 0; r < 2; ++r) {
        const int y = kind == Dib::TopDown24 ? r : 1 - r;  // rows are stored bottom-up
        // Each row is filled up to a multiple of four bytes before it is added. Two 24-bit pixels
        // take 6 bytes and grow to 8; two 32-bit pixels already take 8.
        QByteArray row;
        for (int x = 0; x < 2; ++x) {
            const QRgb c = dibPixel(kind, x, y);
            switch (bpp) {
            case 1:
                // Both pixels share one byte, so it is written at x = 0 and nothing at x = 1. The
                // leftmost pixel is the highest bit: the top row, indices 0 and 1, gives 0x40 and
                // the bottom row 0x80.
                if (x == 0) row.append(char(index(0, y) << 7 | index(1, y) << 6));
                break;
            case 4:
                if (x == 0) row.append(char(index(0, y) << 4 | index(1, y)));
                break;
            case 8: row.append(char(index(x, y))); break;
            // Five bits per channel with red on top; pure red becomes 31 << 10 = 0x7C00.
            case 16: put16(row, (qRed(c) >> 3) << 10 | (qGreen(c) >> 3) << 5 | (qBlue(c) >> 3)); break;
            default:
                row.append(char(qBlue(c)));
                row.append(char(qGreen(c)));
                row.append(char(qRed(c)));
                if (bpp == 32) row.append('\0');
            }
        }
        while (row.size() % 4) row.append('\0');
        d += row;
    }
    return d;
}

// The source area is fixed at the whole 2 x 2 bitmap. Width and height may be negative to mirror
// the result.
QByteArray stretchDib(const QByteArray& dib, int x, int y, int w, int h) {
    QByteArray p;
    put32(p, kSrcCopy);
    for (int v : {0, 2, 2, 0, 0, h, w, y, x}) put16(p, v);  // usage, source h, w, y, x, destination h, w, y, x
    return p + dib;
}

// Probes the middle of each quarter, at 0.25 and 0.75, where a 2 x 2 bitmap stretched over the
// whole target shows one colour each. Mirroring swaps the expected columns and leaves the rows.
std::vector<Probe> quadrants(Dib kind, bool mirrored = false) {
    std::vector<Probe> probes;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            probes.push_back({0.25 + 0.5 * x, 0.25 + 0.5 * y, dibPixel(kind, mirrored ? 1 - x : x, y)});
    return probes;
}

// A negative height asks for the size of the characters instead of the whole line cell. Escapement
// is in tenths of a degree, counter-clockwise, so 450 is 45 degrees; 700 is bold.
QByteArray fontRecord(int height, int escapement = 0, const char* face = "Liberation Sans") {
    QByteArray p;
    for (int v : {height, 0, escapement, escapement, 700}) put16(p, v);
    // Eight one-byte settings, all zero, come before the face name, which fills a field of 32
    // bytes padded with zeros.
    p.append(QByteArray(8, '\0'));
    QByteArray name(face);
    name.resize(32, '\0');
    return p + name;
}

// The text is padded to an even length so that the position after it starts on a word, while the
// count keeps the real length. The position is stored y first.
QByteArray textOut(const QByteArray& s, int x, int y) {
    QByteArray p;
    put16(p, int(s.size()));
    p += s;
    if (p.size() % 2) p.append('\0');
    put16(p, y);
    put16(p, x);
    return p;
}

// Always lists the corners in the same turning direction. Nested squares therefore add up to a
// winding number of 2 inside, which winding fill paints and alternate fill leaves empty.
std::vector<QPoint> square(int l, int t, int r, int b) { return {{l, t}, {r, t}, {r, b}, {l, b}}; }

// The number of rings comes first, then the point count of every ring, then all points in one run.
// Points are stored x first, unlike rectangles. Two squares take 1 + 2 + 16 = 19 words.
QByteArray polyPolygon(const std::vector<std::vector<QPoint>>& rings) {
    QByteArray p;
    put16(p, int(rings.size()));
    for (const auto& ring : rings) put16(p, int(ring.size()));
    for (const auto& ring : rings)
        for (QPoint q : ring) {
            put16(p, q.x());
            put16(p, q.y());
        }
    return p;
}

// The picture with every kind of record used above, for the damage tests.
QByteArray richPicture() {
    // Slots fill in order: 0 null pen, 1 red brush, 2 dashed blue pen, 3 hatched green brush, 4
    // font, 5 pattern brush. A new object added in between shifts the later numbers in select()
    // and DeleteObject.
    Wmf w;
    w.window(0, 0, 100, 100).rec(SetMapMode, {8}).fill(kRed).rect(0, 0, 100, 100);
    w.rec(SaveDc, {}).rec(IntersectClipRect, {90, 90, 10, 10});
    w.pen(kBlue, 3, 1).select(2).brush(kGreen, 2, 4).select(3);
    w.rec(RoundRect, {20, 20, 80, 80, 20, 20}).rec(Ellipse, {70, 70, 30, 30});
    w.rec(Pie, {0, 50, 50, 100, 100, 100, 0, 0}).rec(Chord, {0, 50, 50, 100, 100, 100, 0, 0});
    w.rec(Arc, {0, 50, 50, 100, 100, 100, 0, 0});
    w.rec(SetPolyFillMode, {2}).raw(PolyPolygon, polyPolygon({square(10, 10, 90, 90), square(30, 30, 70, 70)}));
    w.rec(Polyline, {3, 0, 0, 50, 50, 100, 0}).rec(MoveTo, {10, 10}).rec(LineTo, {90, 90}).rec(LineTo, {10, 90});
    w.rec(RestoreDc, {-1}).rec(ExcludeClipRect, {60, 60, 40, 40});
    w.raw(CreateFontIndirect, fontRecord(-30, 450)).select(4).rec(SetTextColor, {lo(kBlue), hi(kBlue)});
    w.raw(TextOut, textOut("Hi", 10, 50)).rec(SetTextAlign, {6 | 24});
    QByteArray ext;
    // In order: y, x, text length, options, then the rectangle as left, top, right, bottom.
    // Options 6 means opaque and clipped, and these bits are what makes the rectangle part of the
    // record. The text follows, then one advance width per character.
    for (int v : {60, 50, 2, 6, 0, 0, 100, 100}) put16(ext, v);
    ext += "Ab";
    for (int v : {20, 20}) put16(ext, v);
    w.raw(ExtTextOut, ext);
    w.raw(StretchDib, stretchDib(makeDib(Dib::Bpp8), 0, 0, 50, 50));
    w.raw(StretchDib, stretchDib(makeDib(Dib::Rle4), 50, 50, 50, 50));
    QByteArray pattern;
    put16(pattern, 5);
    put16(pattern, 0);
    w.raw(DibCreatePatternBrush, pattern + makeDib(Dib::Bpp24)).select(5).rec(PatBlt, {0x21, 0xF0, 20, 20, 0, 0});
    // Slots 5 and 2 are deleted at the end, slot 5 while it is still the selected brush.
    w.rec(SetRop2, {6}).rect(0, 0, 30, 30).rec(DeleteObject, {5}).rec(DeleteObject, {2});
    return w.bytes();
}

// A file that cannot be opened gives an empty array, so callers see it as missing data.
QByteArray fixture(const char* name) {
    QFile f(QStringLiteral(PLINKETT_TEST_DATA "/wmf/") + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

// ---------------------------------------------------------------------------

TEST(Metafile, PicturesFromOtherWritersDrawTheirColoursInPlace) {
    const std::vector<Probe> shapes = {
        {0.25, 0.25, kRed},        {0.75, 0.35, 0xFF00A000}, {0.25, 0.75, 0xFFFFD700}, {0.75, 0.6, kBlue},
        {0.675, 0.75, 0xFFFF00FF}, {0.75, 0.75, kBlue},      {0.5, 0.05, kWhite},      {0.97, 0.3, kWhite},
    };
    const std::vector<Probe> image = {
        {0.3, 0.3, kRed}, {0.7, 0.3, kGreen}, {0.3, 0.7, kBlue}, {0.7, 0.7, kYellow}, {0.03, 0.03, kWhite},
    };
    struct Case {
        const char* file;
        std::vector<Probe> probes;
    };
    const Case cases[] = {
        {"inkscape-shapes.wmf", shapes},
        {"libreoffice-shapes.wmf", shapes},
        {"inkscape-image.wmf", image},
        {"libreoffice-image.wmf", image},
        // A rounded red square, a blue pie open at the lower right, a hatched
        // square, a green ring on nothing (the canvas shows through).
        {"libreoffice-draw.wmf",
         {{0.25, 0.25, kRed},
          {0.06, 0.06, kBack},
          {0.65, 0.2, kBlue},
          {0.85, 0.38, kBack},
          {0.75, 0.75, kBack},
          {0.75, 0.55, 0xFF008000}}},
    };
    for (const Case& c : cases) {
        const QByteArray data = fixture(c.file);
        ASSERT_FALSE(data.isEmpty()) << c.file;
        // The files come from different programs and are drawn smoothed, so the tolerance is 24
        // instead of the default 8.
        expectProbes(render(data, QSize(200, 200), true), c.probes, c.file, 24);
    }

    // Drawn again without smoothing, so hatch lines and gaps keep their own colours instead of
    // blending.
    const QImage hatched = render(fixture("libreoffice-draw.wmf"), QSize(200, 200));
    EXPECT_GT(share(hatched, QRectF(0.1, 0.6, 0.3, 0.3), kYellow), 0.2);
    EXPECT_GT(share(hatched, QRectF(0.1, 0.6, 0.3, 0.3), 0xFF000080), 0.2);
    // The dashed line across the middle: dark in some columns, not in all.
    int dark = 0;
    // Counts the columns with a dark pixel in the rows 97 to 103, which leaves room for the line's
    // thickness and rounding. Of 200 columns between 61 and 179 must be dark: a solid line would
    // give 200, a lost one 0.
    for (int x = 0; x < hatched.width(); ++x) {
        bool any = false;
        for (int y = 97; y <= 103; ++y) any = any || near(hatched.pixel(x, y), kBlack, 60);
        dark += any;
    }
    EXPECT_GT(dark, hatched.width() * 3 / 10);
    EXPECT_LT(dark, hatched.width() * 9 / 10);
}

TEST(Metafile, TextFromOtherWritersIsDrawnInItsColourAndBox) {
    for (const char* file : {"inkscape-text.wmf", "libreoffice-text.wmf"}) {
        const QImage img = render(fixture(file), QSize(200, 100), true);
        // This share also proves that there is blue text at all, which the limits on its box below
        // could not.
        EXPECT_GT(share(img, QRectF(0.05, 0.15, 0.6, 0.55), kBlue, 60), 0.15) << file;
        EXPECT_TRUE(near(at(img, 0.9, 0.9), kWhite, 8)) << file;
        const QRectF text = extentOf(img, kBlue);
        EXPECT_LT(text.left(), 0.15) << file;
        EXPECT_LT(text.bottom(), 0.8) << file;
    }
}

TEST(Metafile, HandMadeRecordsDrawWhereAndHowTheySay) {
    struct Case {
        const char* what;
        QByteArray data;
        // May be empty: a repeating pattern has no fixed colour at a point, so those pictures are
        // checked by name in the loop at the end.
        std::vector<Probe> probes;
    };
    // Two words come before the bitmap in a pattern brush record: the style and how to read the
    // colour table, 0 for plain colours.
    const QByteArray pattern = [] {
        QByteArray p;
        put16(p, 5);
        put16(p, 0);
        return p + makeDib(Dib::Bpp24);
    }();
    QByteArray opaqueText;
    for (int v : {0, 0, 0, 2, 10, 10, 90, 60}) put16(opaqueText, v);  // y, x, no text, ETO_OPAQUE, rectangle

    // Some results worked out: an origin moved by 50 puts the rectangle from x = 50 to 100 on the
    // left half. With the window widened to 200 by 100, the anisotropic mode halves x alone and
    // blue covers the left half; the isotropic mode shrinks both axes alike and blue covers just
    // the upper left quarter. With origin y = 100 and height -100, y from 0 to 50 lands in the
    // lower half. Extra brushes are selected as slot 2 because fill() takes slots 0 and 1.
    std::vector<Case> cases = {
        {"placeable header",
         Wmf().fill(kRed).rect(20, 20, 80, 80).bytes(),
         {{0.5, 0.5, kRed}, {0.1, 0.1, kBack}, {0.9, 0.5, kBack}}},
        {"plain header with a window",
         Wmf(false).window(0, 0, 100, 100).fill(kRed).rect(20, 20, 80, 80).bytes(),
         {{0.5, 0.5, kRed}, {0.1, 0.1, kBack}}},
        {"plain header without a window fits the drawing",
         Wmf(false).fill(kRed).rect(20, 20, 80, 80).bytes(),
         {{0.03, 0.03, kRed}, {0.97, 0.97, kRed}}},
        {"window origin and extent",
         Wmf().window(1000, 1000, 200, 100).fill(kRed).rect(1000, 1000, 1100, 1100).bytes(),
         {{0.25, 0.5, kRed}, {0.75, 0.5, kBack}}},
        {"window flipped upside down",
         Wmf().window(0, 100, 100, -100).fill(kRed).rect(0, 0, 50, 50).bytes(),
         {{0.25, 0.75, kRed}, {0.25, 0.25, kBack}, {0.75, 0.75, kBack}}},
        {"window moved after drawing began",
         Wmf()
             .window(0, 0, 100, 100)
             .fill(kRed)
             .rect(0, 0, 100, 100)
             .rec(OffsetWindowOrg, {0, 50})
             .brush(kBlue)
             .select(2)
             .rect(50, 0, 100, 100)
             .bytes(),
         {{0.25, 0.5, kBlue}, {0.75, 0.5, kRed}}},
        {"anisotropic window change",
         Wmf()
             .rec(SetMapMode, {8})
             .window(0, 0, 100, 100)
             .fill(kRed)
             .rect(0, 0, 100, 100)
             .rec(SetWindowExt, {100, 200})
             .brush(kBlue)
             .select(2)
             .rect(0, 0, 100, 100)
             .bytes(),
         {{0.25, 0.25, kBlue}, {0.25, 0.75, kBlue}, {0.75, 0.5, kRed}}},
        {"isotropic window change keeps units square",
         Wmf()
             .rec(SetMapMode, {7})
             .window(0, 0, 100, 100)
             .fill(kRed)
             .rect(0, 0, 100, 100)
             .rec(SetWindowExt, {100, 200})
             .brush(kBlue)
             .select(2)
             .rect(0, 0, 100, 100)
             .bytes(),
         {{0.25, 0.25, kBlue}, {0.25, 0.75, kRed}, {0.75, 0.5, kRed}}},
        {"viewport set by the file",
         Wmf()
             .rec(SetViewportOrg, {10, 10})
             .rec(SetViewportExt, {50, 50})
             .window(0, 0, 100, 100)
             .fill(kRed)
             .rect(0, 0, 50, 50)
             .bytes(),
         {{0.25, 0.25, kRed}, {0.75, 0.75, kBack}}},
        {"text mode ignores window extents",
         Wmf().rec(SetMapMode, {1}).rec(SetWindowExt, {1000, 1000}).fill(kRed).rect(0, 0, 50, 50).bytes(),
         {{0.25, 0.25, kRed}, {0.75, 0.75, kBack}}},
        {"metric mode counts y upwards",
         Wmf(true, QRect(0, 0, 1000, 1000)).rec(SetMapMode, {2}).fill(kBlue).rect(0, 0, 500, -500).bytes(),
         {{0.25, 0.25, kBlue}, {0.75, 0.75, kBack}, {0.75, 0.25, kBack}}},

        {"wide pen",
         Wmf().pen(kBlue, 10).select(0).brush(kWhite).select(1).rect(20, 20, 80, 80).bytes(),
         {{0.2, 0.5, kBlue}, {0.5, 0.5, kWhite}, {0.1, 0.5, kBack}}},
        {"null pen",
         Wmf().pen(kBlue, 10, 5).select(0).brush(kWhite).select(1).rect(20, 20, 80, 80).bytes(),
         {{0.22, 0.5, kWhite}, {0.17, 0.5, kBack}}},
        {"null brush shows what lies beneath",
         Wmf().fill(kRed).rect(0, 0, 100, 100).brush(0, 1).select(2).rect(20, 20, 80, 80).bytes(),
         {{0.5, 0.5, kRed}}},
        {"default pen and brush", Wmf().rect(10, 10, 90, 90).bytes(), {{0.5, 0.5, kWhite}, {0.1, 0.5, kBlack}}},
        {"polygon",
         Wmf().fill(kRed).rec(Polygon, {3, 0, 0, 100, 0, 0, 100}).bytes(),
         {{0.2, 0.2, kRed}, {0.8, 0.8, kBack}}},
        {"alternate fill leaves the overlap empty",
         Wmf().fill(kRed).raw(PolyPolygon, polyPolygon({square(10, 10, 90, 90), square(30, 30, 70, 70)})).bytes(),
         {{0.2, 0.5, kRed}, {0.5, 0.5, kBack}}},
        {"winding fill fills it",
         Wmf()
             .fill(kRed)
             .rec(SetPolyFillMode, {2})
             .raw(PolyPolygon, polyPolygon({square(10, 10, 90, 90), square(30, 30, 70, 70)}))
             .bytes(),
         {{0.2, 0.5, kRed}, {0.5, 0.5, kRed}}},
        {"polyline and line-to",
         Wmf()
             .pen(kBlue, 8)
             .select(0)
             .rec(Polyline, {2, 0, 25, 100, 25})
             .rec(MoveTo, {75, 0})
             .rec(LineTo, {75, 50})
             .rec(LineTo, {75, 100})
             .bytes(),
         {{0.5, 0.25, kBlue}, {0.5, 0.75, kBlue}, {0.5, 0.5, kBack}}},
        {"rounded rectangle",
         Wmf().fill(kRed).rec(RoundRect, {60, 60, 100, 100, 0, 0}).bytes(),
         {{0.02, 0.02, kBack}, {0.5, 0.5, kRed}, {0.5, 0.02, kRed}}},
        {"ellipse",
         Wmf().fill(kRed).rec(Ellipse, {100, 100, 0, 0}).bytes(),
         {{0.05, 0.05, kBack}, {0.5, 0.5, kRed}, {0.5, 0.05, kRed}}},
        // From three o'clock counter-clockwise to twelve: the upper right.
        {"pie",
         Wmf().fill(kRed).rec(Pie, {0, 50, 50, 100, 100, 100, 0, 0}).bytes(),
         {{0.7, 0.3, kRed}, {0.3, 0.3, kBack}, {0.3, 0.7, kBack}, {0.7, 0.7, kBack}}},
        {"chord",
         Wmf().fill(kRed).rec(Chord, {0, 50, 50, 100, 100, 100, 0, 0}).bytes(),
         {{0.8, 0.2, kRed}, {0.6, 0.4, kBack}}},
        {"arc is a line only",
         Wmf().pen(kBlue, 6).select(0).brush(kRed).select(1).rec(Arc, {0, 50, 50, 100, 100, 100, 0, 0}).bytes(),
         {{0.854, 0.146, kBlue}, {0.146, 0.854, kBack}, {0.5, 0.5, kBack}}},
        {"pattern brush",
         Wmf()
             .pen(0, 0, 5)
             .select(0)
             .raw(DibCreatePatternBrush, pattern)
             .select(1)
             .rec(PatBlt, {0x21, 0xF0, 100, 100, 0, 0})
             .bytes(),
         {}},
        {"saved state comes back",
         Wmf().fill(kRed).rec(SaveDc, {}).brush(kBlue).select(2).rec(RestoreDc, {-1}).rect(0, 0, 100, 100).bytes(),
         {{0.5, 0.5, kRed}}},
        {"restore to a numbered state",
         Wmf()
             .fill(kRed)
             .rec(SaveDc, {})
             .brush(kBlue)
             .select(2)
             .rec(SaveDc, {})
             .brush(kGreen)
             .select(3)
             .rec(RestoreDc, {1})
             .rect(0, 0, 100, 100)
             .bytes(),
         {{0.5, 0.5, kRed}}},
        // A palette takes slot 0; deleting slot 2 frees it for green.
        {"new objects take the lowest free slot",
         Wmf()
             .rec(CreatePalette, {0x300, 1, 0, 0})
             .brush(kRed)
             .brush(kBlue)
             .rec(DeleteObject, {2})
             .brush(kGreen)
             .select(2)
             .pen(0, 0, 5)
             .select(3)
             .rect(0, 0, 100, 100)
             .bytes(),
         {{0.5, 0.5, kGreen}}},
        {"selecting a deleted object changes nothing",
         Wmf().fill(kRed).brush(kBlue).rec(DeleteObject, {2}).select(2).rect(0, 0, 100, 100).bytes(),
         {{0.5, 0.5, kRed}}},
        {"invert raster operation",
         Wmf().fill(kWhite).rect(0, 0, 100, 100).rec(SetRop2, {6}).rect(0, 0, 50, 100).bytes(),
         {{0.25, 0.5, kBlack}, {0.75, 0.5, kWhite}}},
        {"no-op raster operation",
         Wmf().fill(kRed).rect(0, 0, 100, 100).rec(SetRop2, {11}).brush(kBlue).select(2).rect(0, 0, 50, 100).bytes(),
         {{0.25, 0.5, kRed}}},
        {"clip to a rectangle",
         Wmf().fill(kRed).rec(IntersectClipRect, {100, 50, 0, 0}).rect(0, 0, 100, 100).bytes(),
         {{0.25, 0.5, kRed}, {0.75, 0.5, kBack}}},
        {"clip out a rectangle",
         Wmf().fill(kRed).rec(ExcludeClipRect, {75, 75, 25, 25}).rect(0, 0, 100, 100).bytes(),
         {{0.1, 0.1, kRed}, {0.5, 0.5, kBack}}},
        {"saved state restores the clip",
         Wmf()
             .fill(kRed)
             .rec(SaveDc, {})
             .rec(IntersectClipRect, {10, 10, 0, 0})
             .rec(RestoreDc, {-1})
             .rect(0, 0, 100, 100)
             .bytes(),
         {{0.75, 0.75, kRed}}},
        {"unknown and short records are skipped",
         Wmf().fill(kRed).rec(0x0999, {1, 2, 3}).rec(Rectangle, {5, 5}).rec(0x0001, {}).rect(0, 0, 100, 100).bytes(),
         {{0.5, 0.5, kRed}}},
        {"pattern blit fills with the brush",
         Wmf().fill(kRed).rec(PatBlt, {0x21, 0xF0, 100, 50, 0, 0}).bytes(),
         {{0.25, 0.5, kRed}, {0.75, 0.5, kBack}}},
        {"opaque text rectangle without text",
         Wmf().rec(SetBkColor, {lo(kYellow), hi(kYellow)}).raw(ExtTextOut, opaqueText).bytes(),
         {{0.5, 0.3, kYellow}, {0.5, 0.8, kBack}}},
        {"hatch gaps take the background colour when opaque",
         Wmf()
             .pen(0, 0, 5)
             .select(0)
             .rec(SetBkColor, {lo(kYellow), hi(kYellow)})
             .brush(kBlue, 2, 4)
             .select(1)
             .rect(0, 0, 100, 100)
             .bytes(),
         {}},
    };
    // Every bitmap format through STRETCHDIB, and the other bitmap records.
    const std::pair<const char*, Dib> formats[] = {
        {"1 bit", Dib::Bpp1},       {"4 bits", Dib::Bpp4},     {"8 bits", Dib::Bpp8},
        {"16 bits", Dib::Bpp16},    {"24 bits", Dib::Bpp24},   {"32 bits", Dib::Bpp32},
        {"8-bit runs", Dib::Rle8},  {"4-bit runs", Dib::Rle4}, {"top-down rows", Dib::TopDown24},
        {"old header", Dib::Core4},
    };
    // All formats encode the same four colours, one bit excepted, so a failure in one name points
    // to that decoder alone.
    for (const auto& [name, kind] : formats)
        cases.push_back(
            {name, Wmf().raw(StretchDib, stretchDib(makeDib(kind), 0, 0, 100, 100)).bytes(), quadrants(kind)});
    cases.push_back({"mirrored by a negative width",
                     Wmf().raw(StretchDib, stretchDib(makeDib(Dib::Bpp24), 100, 0, -100, 100)).bytes(),
                     quadrants(Dib::Bpp24, true)});
    {
        // Unlike STRETCHDIB this record has no colour usage word: source height, width, y, x
        // follow the raster operation directly, then the destination in the same order.
        QByteArray p;
        put32(p, kSrcCopy);
        for (int v : {2, 2, 0, 0, 100, 100, 0, 0}) put16(p, v);
        cases.push_back(
            {"DIBSTRETCHBLT", Wmf().raw(DibStretchBlt, p + makeDib(Dib::Bpp24)).bytes(), quadrants(Dib::Bpp24)});
        QByteArray b;
        // This record does not scale: source y and x come first, then one height and width for
        // both sides. The placeable box is therefore 2 x 2 units, so that the unstretched bitmap
        // fills the target and the usual quarter probes apply.
        put32(b, kSrcCopy);
        for (int v : {0, 0, 2, 2, 0, 0}) put16(b, v);
        cases.push_back({"DIBBITBLT", Wmf(true, QRect(0, 0, 2, 2)).raw(DibBitBlt, b + makeDib(Dib::Bpp24)).bytes(),
                         quadrants(Dib::Bpp24)});
        // Without a bitmap there is one extra word between the source position and the height.
        // Taking it for the height would shift the rest; here the height is 100 and the width 50,
        // so blue covers the left half.
        QByteArray f;
        put32(f, kPatCopy);
        for (int v : {0, 0, 0, 100, 50, 0, 0}) put16(f, v);
        cases.push_back({"DIBBITBLT without a bitmap fills with the brush",
                         Wmf().fill(kBlue).raw(DibBitBlt, f).bytes(),
                         {{0.25, 0.5, kBlue}, {0.75, 0.5, kBack}}});
    }

    for (const Case& c : cases) {
        const QImage img = render(c.data);
        expectProbes(img, c.probes, c.what);
        if (std::string(c.what) == "pattern brush") {
            // The 2 x 2 bitmap repeats in device pixels.
            EXPECT_GT(share(img, QRectF(0, 0, 1, 1), kRed, 8), 0.2);
            EXPECT_GT(share(img, QRectF(0, 0, 1, 1), kYellow, 8), 0.2);
            // Pixels two apart match and neighbours differ, which holds only if the pattern is
            // laid out pixel for pixel. Scaled with the 100 unit window it would have another
            // period.
            EXPECT_EQ(img.pixel(10, 10), img.pixel(12, 10));
            EXPECT_EQ(img.pixel(10, 10), img.pixel(10, 12));
            EXPECT_NE(img.pixel(10, 10), img.pixel(11, 10));
        }
        if (std::string(c.what) == "hatch gaps take the background colour when opaque") {
            EXPECT_GT(share(img, QRectF(0, 0, 1, 1), kBlue, 8), 0.1);
            EXPECT_GT(share(img, QRectF(0, 0, 1, 1), kYellow, 8), 0.5);
            // Exactly none of the canvas may remain: each pixel is either hatch line or background
            // colour.
            EXPECT_EQ(share(img, QRectF(0, 0, 1, 1), kBack, 8), 0);
        }
    }
}

TEST(Metafile, TextFollowsFontColourAlignmentAndEscapement) {
    // The font is the first object, hence slot 0. Background mode 1 is transparent, so no cell is
    // painted around the letters. Alignment 6 centres, 2 aligns right, 24 puts y on the baseline
    // and 1 uses the current position.
    auto picture = [](int align, int escapement, int x, int y) {
        return Wmf()
            .raw(CreateFontIndirect, fontRecord(-30, escapement))
            .select(0)
            .rec(SetBkMode, {1})
            .rec(SetTextColor, {lo(kBlue), hi(kBlue)})
            .rec(SetTextAlign, {align})
            .raw(TextOut, textOut("HHHH", x, y))
            .bytes();
    };
    // One pixel per unit, so limits in fractions read as units: 0.51 is one pixel below y = 50.
    const QSize size(100, 100);
    // Centred on x = 50, hanging below y = 10.
    const QRectF centred = extentOf(render(picture(6, 0, 50, 10), size, true), kBlue);
    EXPECT_NEAR(centred.center().x(), 0.5, 0.03);
    EXPECT_GE(centred.top(), 0.1);
    EXPECT_LT(centred.top(), 0.2);
    EXPECT_GT(centred.width(), centred.height());
    // Right-aligned on its baseline.
    const QRectF right = extentOf(render(picture(2 | 24, 0, 90, 50), size, true), kBlue);
    EXPECT_NEAR(right.right(), 0.9, 0.03);
    // The letter H has no part below the baseline, so its lowest pixel row shows where the
    // baseline lies.
    EXPECT_LE(right.bottom(), 0.51);
    // Turned a quarter counter-clockwise: it runs upwards from its start.
    const QRectF up = extentOf(render(picture(24, 900, 50, 95), size, true), kBlue);
    EXPECT_GT(up.height(), up.width());
    EXPECT_LE(up.bottom(), 0.96);
    // After the quarter turn the tops of the letters point left, so the text lies to the left of
    // its baseline at x = 50.
    EXPECT_LT(up.right(), 0.52);

    // Text drawn at the current position moves it on: two runs sit side by side
    // as one run of both would.
    auto runs = [](std::initializer_list<const char*> parts) {
        Wmf w;
        w.raw(CreateFontIndirect, fontRecord(-30)).select(0).rec(SetBkMode, {1});
        w.rec(SetTextColor, {lo(kBlue), hi(kBlue)}).rec(SetTextAlign, {1}).rec(MoveTo, {40, 5});
        // The position in the record is 0, 0 and must be ignored in favour of the one from MoveTo,
        // x = 5 and y = 40.
        for (const char* part : parts) w.raw(TextOut, textOut(part, 0, 0));
        return w.bytes();
    };
    const QRectF two = extentOf(render(runs({"HH", "HH"}), size, true), kBlue);
    const QRectF one = extentOf(render(runs({"HHHH"}), size, true), kBlue);
    EXPECT_NEAR(two.left(), one.left(), 0.02);
    EXPECT_NEAR(two.width(), one.width(), 0.03);
    // Keeps the comparison meaningful: two empty boxes would also be equal.
    EXPECT_GT(one.width(), 0.5);

    // In the default opaque mode the text cell is filled with the background colour.
    const QImage opaque = render(Wmf()
                                     .raw(CreateFontIndirect, fontRecord(-30))
                                     .select(0)
                                     .rec(SetBkColor, {lo(kYellow), hi(kYellow)})
                                     .raw(TextOut, textOut("HH", 10, 10))
                                     .bytes(),
                                 size);
    // No text colour is set, so the letters must come out in the default black on the yellow cell.
    EXPECT_GT(share(opaque, QRectF(0, 0, 1, 1), kYellow, 8), 0.02);
    EXPECT_GT(share(opaque, QRectF(0, 0, 1, 1), kBlack, 8), 0.02);
}

TEST(Metafile, DrawsOnlyInsideTheTargetInThePaintersCoordinates) {
    // Far larger than the 100 unit box on all sides, so without clipping to the target red would
    // cover the whole image.
    const QByteArray data = Wmf().fill(kRed).rect(-3000, -3000, 3000, 3000).bytes();
    const auto m = Metafile::parse(data);
    ASSERT_TRUE(m);
    QImage img(40, 40, QImage::Format_RGB32);
    img.fill(kBack);
    QPainter p(&img);
    p.scale(2, 2);
    // With the painter scaled by 2, the target from 5 to 15 covers pixels 10 to 29 of 40: start
    // 0.25, size 0.5. These fractions are exact in binary and nothing is smoothed, so the
    // comparison can be exact.
    m->draw(p, QRectF(5, 5, 10, 10));
    p.end();
    EXPECT_EQ(extentOf(img, kRed), QRectF(0.25, 0.25, 0.5, 0.5));
}

TEST(Metafile, NotAMetafileGivesNull) {
    // Lengths are given explicitly because of the zero bytes inside. The two headers together need
    // 22 + 18 = 40 bytes: the first placeable case has 34 and is too short, the second has 44 and
    // fails on its contents.
    const QByteArray cases[] = {
        QByteArray(),
        QByteArray("\x01\x00\x09\x00", 4),
        QByteArray("GIF89a...............", 21),
        QByteArray("\xD7\xCD\xC6\x9A", 4) + QByteArray(30, '\0'),    // placeable key, then too little
        QByteArray("\xD7\xCD\xC6\x9A", 4) + QByteArray(40, '\x05'),  // placeable key, then no header
        QByteArray("\x01\x00\x07\x00", 4) + QByteArray(20, '\0'),    // wrong header size
    };
    for (const QByteArray& data : cases) EXPECT_EQ(Metafile::parse(data), nullptr) << data.toHex().toStdString();
}

TEST(Metafile, DamagedFilesDrawWhatTheyCanAndNeverHang) {
    const QByteArray rich = richPicture();
    // Shows that the undamaged picture is read deep into its records; otherwise the loops below
    // would test very little.
    ASSERT_GT(Metafile::parse(rich)->recordCount(), 30);
    // Every truncation, and every byte set to 0xFF or 0x00 in turn.
    for (qsizetype n = 0; n <= rich.size(); ++n) render(rich.left(n), QSize(12, 12));
    for (qsizetype i = 0; i < rich.size(); ++i) {
        for (char v : {'\xFF', '\0'}) {
            // Starts from a fresh copy, so exactly one byte is changed at a time. That makes two
            // drawings per byte, which is why they are only 12 x 12 pixels.
            QByteArray bad = rich;
            bad[i] = v;
            render(bad, QSize(12, 12));
        }
    }

    // The end record is 3 words, so 6 bytes come off and more records can be appended after the
    // valid ones.
    auto header = [](const Wmf& w) { return w.bytes().chopped(6); };  // without the end record
    QByteArray huge;
    // The size is in words; doubled to bytes it no longer fits in 32 bits, so arithmetic of that
    // width would wrap round.
    put32(huge, 0xFFFFFFFF);
    put16(huge, Rectangle);
    const QByteArray redThen = header(Wmf().fill(kRed).rect(0, 0, 100, 100));
    QByteArray manyObjects = header(Wmf().fill(kRed).rect(0, 0, 50, 100));
    // Past the 18 byte header, a brush record is 3 + 4 words, or 14 bytes. Slots 0 and 1 are taken
    // by fill(), so 65534 of the 70000 brushes fit into slots 2 to 65535 and 4466 do not.
    for (int i = 0; i < 70000; ++i) manyObjects += Wmf(false).brush(kBlue).bytes().mid(18, 14);
    manyObjects += Wmf(false).select(65535).rect(50, 0, 100, 100).bytes().mid(18);
    QByteArray deep = header(Wmf().fill(kRed));
    // A save record has no parameters and is 6 bytes long. The red brush is selected before all of
    // them, so every saved state holds it and the final rectangle is red whichever restore takes
    // effect.
    for (int i = 0; i < 5000; ++i) deep += Wmf(false).rec(SaveDc, {}).bytes().mid(18, 6);
    deep += Wmf(false).rec(RestoreDc, {-5000}).rec(RestoreDc, {7}).rect(0, 0, 100, 100).bytes().mid(18);
    QByteArray bigBitmap;
    put32(bigBitmap, 40);
    put32(bigBitmap, 30000);
    put32(bigBitmap, 30000);
    put16(bigBitmap, 1);
    put16(bigBitmap, 8);
    put32(bigBitmap, 1);  // runs: the data does not bound the size
    // These 20 zero bytes complete the 40 byte header, so no run data follows although 900 million
    // pixels are announced.
    bigBitmap += QByteArray(20, '\0');

    struct Case {
        const char* what;
        QByteArray data;
        std::vector<Probe> probes;
    };
    // The blue records placed after a broken one must not show. A size of zero gives no way to
    // step forward, so reading ends there. In the cut case 34 bytes hold the brush, 14, the
    // selection, 8, and 12 of the rectangle's 14, so blue is selected but never drawn. An empty
    // probe list asks only that the picture parses and drawing returns.
    const Case cases[] = {
        {"record of size zero",
         redThen + QByteArray("\0\0\0\0\x1b\x04", 6) +
             header(Wmf(false).brush(kBlue).select(2).rect(0, 0, 100, 100)).mid(18),
         {{0.5, 0.5, kRed}}},
        {"record claiming more than the file", redThen + huge, {{0.5, 0.5, kRed}}},
        {"last record cut short",
         redThen + Wmf(false).brush(kBlue).select(2).rect(0, 0, 100, 100).bytes().mid(18, 34),
         {{0.5, 0.5, kRed}}},
        {"polygon counting more points than it holds",
         Wmf().fill(kRed).rec(Polygon, {65535, 0, 0, 100, 0, 0, 100}).bytes(),
         {{0.2, 0.2, kRed}}},
        {"poly-polygon counting more polygons than it holds",
         Wmf().fill(kRed).rec(PolyPolygon, {65535, 3, 3, 0, 0, 100, 0, 0, 100}).bytes(),
         {}},
        // Slots 2 to 65535 hold blue brushes; the rest find no room.
        {"more objects than the table holds", manyObjects, {{0.25, 0.5, kRed}, {0.75, 0.5, kBlue}}},
        {"states saved deeper than kept", deep, {{0.5, 0.5, kRed}}},
        {"zero extents and scales",
         Wmf()
             .window(0, 0, 100, 100)
             .fill(kRed)
             .rec(SetWindowExt, {0, 0})
             .rec(ScaleWindowExt, {0, 1, 0, 1})
             .rec(ScaleWindowExt, {1, 0, 1, 0})
             .rect(0, 0, 100, 100)
             .bytes(),
         {{0.5, 0.5, kRed}}},
        {"window of zero size",
         Wmf(false).window(0, 0, 0, 0).fill(kRed).rect(0, 0, 100, 100).bytes(),
         {{0.5, 0.5, kRed}}},
        {"bitmap too big to decode",
         Wmf().fill(kRed).rect(0, 0, 100, 100).raw(StretchDib, stretchDib(bigBitmap, 0, 0, 50, 50)).bytes(),
         {{0.25, 0.25, kRed}}},
        {"text longer than its record",
         Wmf().fill(kRed).rect(0, 0, 100, 100).rec(TextOut, {30000, 0x4141}).bytes(),
         {{0.5, 0.5, kRed}}},
        {"drawing of a single point", Wmf(false).rec(MoveTo, {5, 5}).rec(LineTo, {5, 5}).bytes(), {}},
    };
    for (const Case& c : cases) {
        const auto m = Metafile::parse(c.data);
        // Checked apart from render(), which would turn a refused file into a plain canvas and let
        // cases without probes pass.
        ASSERT_TRUE(m) << c.what;
        expectProbes(render(c.data), c.probes, c.what);
    }
}
