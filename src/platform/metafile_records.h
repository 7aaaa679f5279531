#pragma once
// Inside the metafile reader (not for the windows): the records a metafile is
// made of, the limits that keep a damaged file cheap, and the operation list
// that the interpreter (metafile_interpret.cpp) builds from the records and
// the replay (metafile_replay.cpp) draws.
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>

#include <memory>
#include <vector>

#include "platform/littleendian.h"
#include "platform/metafile.h"

namespace platform {

namespace wmf {

// Record functions.
enum : quint16 {
    kEof = 0x0000,
    kSaveDc = 0x001E,
    kSetPalEntries = 0x0037,
    kCreatePalette = 0x00F7,
    kCreateBrush = 0x00F8,
    kSetBkMode = 0x0102,
    kSetMapMode = 0x0103,
    kSetRop2 = 0x0104,
    kSetPolyFillMode = 0x0106,
    kSetTextCharExtra = 0x0108,
    kRestoreDc = 0x0127,
    kInvertRegion = 0x012A,
    kPaintRegion = 0x012B,
    kSelectClipRegion = 0x012C,
    kSelectObject = 0x012D,
    kSetTextAlign = 0x012E,
    kDibCreatePatternBrush = 0x0142,
    kDeleteObject = 0x01F0,
    kCreatePatternBrush = 0x01F9,
    kSetBkColor = 0x0201,
    kSetTextColor = 0x0209,
    kSetWindowOrg = 0x020B,
    kSetWindowExt = 0x020C,
    kSetViewportOrg = 0x020D,
    kSetViewportExt = 0x020E,
    kOffsetWindowOrg = 0x020F,
    kOffsetViewportOrg = 0x0211,
    kLineTo = 0x0213,
    kMoveTo = 0x0214,
    kOffsetClipRgn = 0x0220,
    kFillRegion = 0x0228,
    kSelectPalette = 0x0234,
    kCreatePenIndirect = 0x02FA,
    kCreateFontIndirect = 0x02FB,
    kCreateBrushIndirect = 0x02FC,
    kCreateBitmapIndirect = 0x02FD,
    kPolygon = 0x0324,
    kPolyline = 0x0325,
    kScaleWindowExt = 0x0410,
    kScaleViewportExt = 0x0412,
    kExcludeClipRect = 0x0415,
    kIntersectClipRect = 0x0416,
    kEllipse = 0x0418,
    kRectangle = 0x041B,
    kSetPixel = 0x041F,
    kFrameRegion = 0x0429,
    kTextOut = 0x0521,
    kPolyPolygon = 0x0538,
    kRoundRect = 0x061C,
    kPatBlt = 0x061D,
    kCreateBitmap = 0x06FE,
    kCreateRegion = 0x06FF,
    kArc = 0x0817,
    kPie = 0x081A,
    kChord = 0x0830,
    kBitBlt = 0x0922,
    kDibBitBlt = 0x0940,
    kExtTextOut = 0x0A32,
    kStretchBlt = 0x0B23,
    kDibStretchBlt = 0x0B41,
    kSetDibToDev = 0x0D33,
    kStretchDib = 0x0F43,
};

enum MapMode {
    kMmText = 1,
    kMmLoMetric,
    kMmHiMetric,
    kMmLoEnglish,
    kMmHiEnglish,
    kMmTwips,
    kMmIsotropic,
    kMmAnisotropic
};
enum PenKind : quint8 { kPsSolid = 0, kPsDash, kPsDot, kPsDashDot, kPsDashDotDot, kPsNull, kPsInsideFrame };
enum BrushKind : quint8 { kBsSolid = 0, kBsNull = 1, kBsHatched = 2, kBsPattern = 3 };
enum Rop2 { kR2Black = 1, kR2Nop = 11, kR2CopyPen = 13, kR2White = 16 };
enum TextAlign : quint16 { kTaUpdateCp = 1, kTaRight = 2, kTaCenter = 6, kTaBottom = 8, kTaBaseline = 24 };
enum TextOptions : quint16 { kEtoOpaque = 2, kEtoClipped = 4 };
enum { kTransparent = 1, kOpaque = 2 };

// Limits that keep a damaged or hostile file from costing much: everything
// else grows only with the size of the data.
constexpr int kMaxRecords = 1 << 20;
constexpr int kMaxObjects = 65536;  // object indexes are 16-bit
constexpr int kMaxSavedStates = 256;
constexpr qint64 kMaxImagePixels = qint64(16) << 20;
constexpr qint64 kMaxRlePixels = qint64(4) << 20;
constexpr qint64 kMaxTotalPixels = qint64(32) << 20;
constexpr qsizetype kMaxPoints = qsizetype(2) << 20;
constexpr qint64 kMaxPathElements = qint64(2) << 20;  // all drawn paths together
constexpr int kMaxClips = 16384;
constexpr int kMaxClipElements = 4096;    // boolean operations on bigger paths are skipped
constexpr qint64 kMaxPathWork = 4 << 20;  // path elements all clip and region work may touch
constexpr double kFar = 64;               // geometry is clamped to this many frames around the picture
constexpr double kMetricDpi = 96;         // device resolution assumed for the metric mapping modes

// The 20 colours of the default palette, for palette-relative colours when the
// file selects no palette of its own.
constexpr QRgb kDefaultPalette[20] = {
    0xFF000000, 0xFF800000, 0xFF008000, 0xFF808000, 0xFF000080, 0xFF800080, 0xFF008080,
    0xFFC0C0C0, 0xFFC0DCC0, 0xFFA6CAF0, 0xFFFFFBF0, 0xFFA0A0A4, 0xFF808080, 0xFFFF0000,
    0xFF00FF00, 0xFFFFFF00, 0xFF0000FF, 0xFFFF00FF, 0xFF00FFFF, 0xFFFFFFFF,
};

// ---------------------------------------------------------------------------
// What parse() keeps: styles and geometry in the unit frame, where (0,0) to
// (1,1) is the picture's box.

struct PenStyle {
    QRgb color = 0xFF000000;
    float width = 0;  // 0: one device pixel
    quint8 style = kPsSolid;
    quint8 cap = 0;   // 0 round, 1 square, 2 flat
    quint8 join = 0;  // 0 round, 1 bevel, 2 miter
    bool operator==(const PenStyle&) const = default;
};

struct BrushStyle {
    quint8 style = kBsSolid;
    quint8 hatch = 0;
    QRgb color = 0xFFFFFFFF;
    qint32 pattern = -1;  // index into Impl::patterns
};

struct FontStyle {
    QString face;
    float height = 0;  // negative: character height; positive: cell height
    float width = 0;
    float escapement = 0;  // degrees, counter-clockwise
    int weight = 400;
    bool italic = false, underline = false, strikeOut = false;
    bool operator==(const FontStyle&) const = default;
};

struct TextItem {
    QString text;
    QPointF pos;
    QRectF rect;            // with kEtoOpaque / kEtoClipped
    std::vector<float> dx;  // advance of each character, when the file gives them
    float extra = 0;        // extra space after each character
    qint32 font = 0;
    QRgb color = 0xFF000000;
    quint16 align = 0;
    quint16 options = 0;
    bool restartCp = false;  // the current position was set since the last text drawn at it
};

struct ImageItem {
    QImage image;
    QRectF dest;
    QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
    bool rasterOp = false;
};

enum class OpKind : quint8 {
    Pen,
    Brush,
    Bk,
    Rop,
    Clip,
    Polyline,
    Polygon,
    Path,
    StrokePath,
    Rect,
    Ellipse,
    Text,
    Image,
    FillPath,
    Pixel,
};

// How a FillPath op combines its brush with what is beneath.
enum FillMode : quint8 { kFillCopy, kFillXor, kFillInvert };

struct Op {
    OpKind kind;
    quint8 flags;  // fill rule, background mode, fill mode
    quint32 a;
    quint32 b;
};

}  // namespace wmf

struct Metafile::Impl {
    std::vector<wmf::Op> ops;
    std::vector<QPointF> points;
    std::vector<QPainterPath> paths;
    std::vector<QPainterPath> clips;
    std::vector<wmf::PenStyle> pens;
    std::vector<wmf::BrushStyle> brushes;
    std::vector<QImage> patterns;
    std::vector<wmf::FontStyle> fonts;
    std::vector<wmf::TextItem> texts;
    std::vector<wmf::ImageItem> images;
    int records = 0;
    // The picture's box in the file's own units: its width to height is the
    // picture's shape.
    QSizeF frame;
    // Character height per cell height of each font, measured on first use.
    mutable std::vector<float> emPerCell;
};

namespace wmf {

// The first four bytes of a placeable metafile (its 22-byte header comes
// before the metafile header).
inline constexpr quint32 kPlaceableKey = 0x9AC6CDD7u;

// A metafile header at `pos`: type 1 (in memory) or 2 (on disk), nine words long.
inline bool isHeaderAt(LeBytes b, qsizetype pos) {
    const quint16 type = b.u16(pos);
    return b.has(pos, 4) && (type == 1 || type == 2) && b.u16(pos + 2) == 9;
}

// A metafile's bytes (headers and records) read into an operation list in
// the picture's unit frame; null when the data is not a metafile at all.
std::shared_ptr<Metafile::Impl> interpret(LeBytes data);

// Draws the operations scaled to fill `target`; nothing lands outside it.
void replay(QPainter& painter, const Metafile::Impl& picture, const QRectF& target);

}  // namespace wmf

}  // namespace platform
