// The record interpreter: follows a metafile's records through the device
// context they change (mapping mode, window and viewport, selected objects,
// saved states, clipping) and writes what they draw as an operation list in
// the picture's unit frame, bounds-checked and within the limits of
// metafile_records.h.
#include <QFont>
#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "platform/dib.h"
#include "platform/metafile_records.h"

namespace platform::wmf {

namespace {

// One record: its declared size in words, its function and its parameters
// (only as many bytes as the data really holds).
struct Rec {
    // The size the record declares, not the bytes present. The bitmap transfers compare it with
    // the function's high byte to recognise a record without a bitmap, so it has to stay as read
    // even when the data is cut short.
    quint32 sizeWords;
    quint16 function;
    LeBytes p;
    // Whole words really present; an odd last byte is not counted. The readers below give zero
    // past the end, so a handler tests this count where a missing value must not pass for a real
    // zero.
    int words() const { return int(std::min<qsizetype>(p.n / 2, INT32_MAX)); }
    qint16 s(int i) const { return p.s16(qsizetype(i) * 2); }
    quint16 u(int i) const { return p.u16(qsizetype(i) * 2); }
    // The index counts 16-bit words here too: u32(3) reads bytes 6 to 9.
    quint32 u32(int i) const { return p.u32(qsizetype(i) * 2); }
};

// The colour of a colour word that names one directly: red, green and blue
// in its low three bytes.
QRgb rgbOf(quint32 v) { return qRgb(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF); }

// Zero bytes are dropped, so the text can be shorter than len; extTextOut() leaves out the
// advances of the same bytes to keep both lists in step. Byte 0x41 stays "A", 0x80 becomes U+20AC
// through the table, and a byte without a character becomes U+FFFD.
QString decodeText(const uchar* s, qsizetype len) {
    // Windows-1252 for the bytes Latin-1 leaves to control characters.
    static constexpr char16_t k80[32] = {
        0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,
    };
    QString out;
    out.reserve(len);
    for (qsizetype i = 0; i < len; ++i) {
        const uchar c = s[i];
        if (c == 0) continue;
        out.append(c >= 0x80 && c < 0xA0 ? QChar(k80[c - 0x80]) : QChar(c));
    }
    return out;
}

// The raster operation of a bit-block transfer, by its operation index.
struct BlitOp {
    enum Kind { Source, Pattern, Black, White, InvertDest, Nothing } kind = Source;
    QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
    // Set when the mode is something other than a plain copy; patBlt() uses it to choose between
    // an exclusive-or fill and a copying one.
    bool rasterOp = false;
};

// Bits 16 to 23 alone decide: 0x00CC0020 gives 0xCC, the plain copy. An operation not listed falls
// back to Source, so a bitmap still shows; in a transfer without a bitmap patBlt() turns the same
// fallback into a fill with the selected brush.
BlitOp blitOp(quint32 rop) {
    using CM = QPainter::CompositionMode;
    auto src = [](CM m) { return BlitOp{BlitOp::Source, m, m != QPainter::CompositionMode_SourceOver}; };
    switch ((rop >> 16) & 0xFF) {
    case 0xCC: return src(QPainter::CompositionMode_SourceOver);
    case 0x33: return src(QPainter::RasterOp_NotSource);
    case 0xEE: return src(QPainter::RasterOp_SourceOrDestination);
    case 0x88: return src(QPainter::RasterOp_SourceAndDestination);
    case 0x66: return src(QPainter::RasterOp_SourceXorDestination);
    case 0x44: return src(QPainter::RasterOp_SourceAndNotDestination);
    case 0xBB: return src(QPainter::RasterOp_NotSourceOrDestination);
    case 0x11: return src(QPainter::RasterOp_NotSourceAndNotDestination);
    case 0x99: return src(QPainter::RasterOp_NotSourceXorDestination);
    case 0x77: return src(QPainter::RasterOp_NotSourceOrNotDestination);
    case 0xDD: return src(QPainter::RasterOp_SourceOrNotDestination);
    case 0x22: return src(QPainter::RasterOp_NotSourceAndDestination);
    case 0xF0: return {BlitOp::Pattern};
    case 0x5A: return {BlitOp::Pattern, QPainter::RasterOp_SourceXorDestination, true};
    case 0x00: return {BlitOp::Black};
    case 0xFF: return {BlitOp::White};
    case 0x55: return {BlitOp::InvertDest};
    case 0xAA: return {BlitOp::Nothing};
    default: return {BlitOp::Source};
    }
}

// ---------------------------------------------------------------------------
// The interpreter.

struct PenDef {
    // Kept in logical units, as the file gave it. sync() scales the width when something is drawn,
    // because the mapping may change between creating the pen and using it.
    quint16 style = kPsSolid;
    qint16 width = 0;
    QRgb color = 0xFF000000;
};

// Logical units here too, scaled in text(). A height of 0 is replaced there by -12 and a weight of
// 0 by 400.
struct FontDef {
    QString face;
    qint16 height = 0, width = 0, escapement = 0;
    qint16 weight = 400;
    bool italic = false, underline = false, strikeOut = false;
};

// The whole state is one value, so saving and restoring it is a plain copy. Objects are held as
// indexes into tables that only grow, which keeps a saved copy valid after its objects have been
// deleted from their slots.
struct Dc {
    int mapMode = kMmAnisotropic;  // what a player sets up before it plays a picture
    // Window origin and extent, then the viewport's on the next line. mapping() divides by the
    // window extent, so it must never be zero: the records that change it reject zero, and
    // placeable bounds are used only with a positive size.
    double wox = 0, woy = 0, wex = 1, wey = 1;
    double vox = 0, voy = 0, vex = 1, vey = 1;
    // Whether wex and wey come from the file (a window extent record or the placeable bounds).
    // Only then does beginDrawing() take the window as the picture's frame.
    bool extKnown = false;
    // Index 0 is the stock object the Builder's constructor puts first in each of the three
    // tables; -1 means no palette is selected.
    int pen = 0, brush = 0, font = 0, palette = -1;
    QRgb textColor = 0xFF000000, bkColor = 0xFFFFFFFF;
    int bkMode = kOpaque;
    int fillMode = 1;  // ALTERNATE
    int rop2 = kR2CopyPen;
    quint16 textAlign = 0;
    double textExtra = 0;
    // An index into the picture's clips, or -1 for no clipping.
    int clip = -1;
    QPointF cp;  // logical
};

// Logical to device: device = logical * s + t (device space is the file's own,
// before the picture is fitted to its box).
struct Mapping {
    double sx = 1, sy = 1, tx = 0, ty = 0;
    QPointF operator()(double x, double y) const { return {x * sx + tx, y * sy + ty}; }
};

struct Palette {
    std::vector<QRgb> colors;
};

class Builder {
public:
    Builder(bool placeable, QRectF bbox) : m_(std::make_shared<Metafile::Impl>()), placeable_(placeable), bbox_(bbox) {
        // The state starts with pen, brush and font 0, so these entries have to exist before the
        // first record is read.
        penDefs_.push_back({});                          // BLACK_PEN
        m_->brushes.push_back({});                       // WHITE_BRUSH
        fontDefs_.push_back({QStringLiteral("Arial")});  // the system font
        // Placeable bounds serve as the window until the file sets its own, so a file without a
        // window extent still has a frame in the scaled modes.
        if (placeable) {
            dc_.wox = bbox.left();
            dc_.woy = bbox.top();
            dc_.wex = bbox.width();
            dc_.wey = bbox.height();
            dc_.extKnown = true;
        }
    }

    void record(const Rec& r);
    std::shared_ptr<Metafile::Impl> finish();

private:
    struct Object {
        enum Kind : quint8 { None, Pen, Brush, Font, Palette, Region, Other } kind = None;
        // The position in the table that belongs to the kind (pens, brushes, regions and so on);
        // -1 for an object that only occupies its slot.
        int index = -1;
    };

    Mapping mapping() const;
    QPointF map(double x, double y) const { return mapping()(x, y); }
    // Normalised because a mapping may flip an axis, and a file may give its corners in either
    // order.
    QRectF mapRect(double l, double t, double r, double b) const { return QRectF(map(l, t), map(r, b)).normalized(); }
    QRgb colorRef(quint32 v) const;
    const Palette& palette() const;
    // Bitmaps, from the pixels the file may still spend; `palColors`: the
    // colour table indexes the selected palette.
    QImage dib(LeBytes data, bool palColors);
    QImage ddb(LeBytes bits, qint64 width, qint64 height, qint64 rowBytes, int planes, int bpp, QRgb zero, QRgb one);

    int newObject(Object::Kind kind, int index);
    const Object* object(int slot) const;

    void beginDrawing();
    void sync();
    void grow(const QPointF& p);
    void grow(const QRectF& r) {
        grow(r.topLeft());
        grow(r.bottomRight());
    }
    void push(OpKind kind, quint8 flags, quint32 a, quint32 b = 0);
    bool addPoints(const Rec& r, int word, int count, quint32& offset);
    Qt::FillRule fillRule() const { return dc_.fillMode == 2 ? Qt::WindingFill : Qt::OddEvenFill; }
    void drawPath(QPainterPath path, bool fill);
    void fillPath(const QPainterPath& path, int brush, FillMode mode);
    int solidBrush(QRgb color);
    void setClip(const QPainterPath& path);
    QPainterPath regionPath(int slot);

    void arc(const Rec& r, int kind);
    void text(double x, double y, QString s, quint16 options, QRectF rect, std::vector<float> dx);
    void extTextOut(const Rec& r);
    void blit(quint32 rop, const QImage& img, QRectF src, double x, double y, double w, double h);
    void patBlt(quint32 rop, double x, double y, double w, double h);
    void createRegion(const Rec& r);

    std::shared_ptr<Metafile::Impl> m_;
    bool placeable_;
    QRectF bbox_;
    Dc dc_;
    std::vector<Dc> saved_;
    // Saves beyond kMaxSavedStates are only counted. They are newer than everything in saved_, so
    // restores use up this count first and the outer states still match their own restores.
    int savedOverflow_ = 0;

    std::vector<Object> slots_;
    // Ordered, so that its first element is the lowest free slot.
    std::set<int> freeSlots_;
    // These tables are appended to and never shortened: slots, saved states and recorded
    // operations refer to them by index.
    std::vector<PenDef> penDefs_;
    std::vector<FontDef> fontDefs_;
    std::vector<Palette> palettes_;
    std::vector<QPainterPath> regions_;  // logical coordinates
    // One allowance for all bitmaps of the file together, handed to the decoder by pointer with
    // each bitmap.
    qint64 pixelBudget_ = kMaxTotalPixels;
    // Allowance for work on regions and clips (mapping, shifting, combining), separate from the
    // next one, which counts the elements of paths kept for drawing.
    qint64 pathWork_ = kMaxPathWork;
    qint64 pathElements_ = kMaxPathElements;
    bool roomFor(qsizetype points) const { return m_->points.size() + size_t(points) <= size_t(kMaxPoints); }
    // Takes the cost off the allowance or refuses and leaves it as it was, so a cheaper step may
    // still go through after a refusal.
    bool spend(qint64 elements) {
        if (elements > pathWork_) return false;
        pathWork_ -= elements;
        return true;
    }

    // The state the replay is in after the ops so far.
    bool synced_ = false;
    PenStyle lastPen_;
    int lastBrush_ = -1, lastRop_ = 0, lastClip_ = -1, lastBkMode_ = 0;
    QRgb lastBk_ = 0;
    int lastFont_ = -1;
    // Reset by push(), so an operation written in between ends the run.
    int lineRun_ = -1;  // a Polyline op that LINETO records may extend
    // Tells text() that the current position was set by a record since the last text that used it.
    // The first such text is marked to restart there, the following ones are not.
    bool cpMoved_ = true;
    int blackBrush_ = -1, whiteBrush_ = -1;

    bool frameSet_ = false, frameFromBbox_ = false;
    // Both in device coordinates. The second is the other reading of placeable bounds in a
    // fixed-scale mode; finish() chooses between them once the drawing's extent is known.
    QRectF frame_, frameAlt_;
    QSizeF logicalFrame_;
    bool haveBounds_ = false;
    double minX_ = 0, minY_ = 0, maxX_ = 0, maxY_ = 0;
};

// Computed afresh from the current state at each use. With a window from 100, 1000 wide, and a
// viewport of extent 1 at 0, sx is 0.001 and tx is -0.1, so logical 600 becomes 0.5.
Mapping Builder::mapping() const {
    Mapping mp;
    switch (dc_.mapMode) {
    case kMmText: break;
    case kMmIsotropic:
    case kMmAnisotropic:
        mp.sx = dc_.vex / dc_.wex;
        mp.sy = dc_.vey / dc_.wey;
        // Both axes take the smaller scale, and each keeps its direction: scales of 2 and -0.5
        // become 0.5 and -0.5.
        if (dc_.mapMode == kMmIsotropic) {
            const double s = std::min(std::abs(mp.sx), std::abs(mp.sy));
            mp.sx = std::copysign(s, mp.sx);
            mp.sy = std::copysign(s, mp.sy);
        }
        break;
    default: {
        // Indexed by the mode, counted from kMmLoMetric: 254 units per inch are tenths of a
        // millimetre, 1440 are twips. The map mode record admits nothing outside the known modes,
        // which keeps the index inside the table.
        static constexpr double kUnitsPerInch[] = {254, 2540, 100, 1000, 1440};
        mp.sx = kMetricDpi / kUnitsPerInch[dc_.mapMode - kMmLoMetric];
        // The metric modes count y upwards, while device y grows downwards.
        mp.sy = -mp.sx;
    }
    }
    // The offset that puts the window's origin exactly on the viewport's origin.
    mp.tx = dc_.vox - dc_.wox * mp.sx;
    mp.ty = dc_.voy - dc_.woy * mp.sy;
    return mp;
}

// The reference points into palettes_, so it must not be held across the creation of another
// palette. Without a selected palette it is an empty one, and callers go on to the default
// colours.
const Palette& Builder::palette() const {
    static const Palette kNone;
    return dc_.palette >= 0 ? palettes_[dc_.palette] : kNone;
}

QImage Builder::dib(LeBytes data, bool palColors) {
    DibOptions o;
    o.maxPixels = kMaxImagePixels;
    o.maxRlePixels = kMaxRlePixels;
    o.budget = &pixelBudget_;
    // Palette indexes: the selected palette's colours, then the default ones.
    std::vector<QRgb> colours;
    if (palColors) {
        colours = palette().colors;
        // Fills up to 20 entries: a selected palette of 4 colours gets the default ones from 4 to
        // 19, and one of 20 or more is used as it is. The options hold only a pointer to this
        // list, so it has to live until the decoder returns.
        for (size_t k = colours.size(); k < 20; ++k) colours.push_back(kDefaultPalette[k]);
        o.paletteIndexes = &colours;
    }
    return decodeDib(data, o);
}

QImage Builder::ddb(LeBytes bits, qint64 width, qint64 height, qint64 rowBytes, int planes, int bpp, QRgb zero,
                    QRgb one) {
    DibOptions o;
    o.maxPixels = kMaxImagePixels;
    o.budget = &pixelBudget_;
    return decodeDdb(bits, width, height, rowBytes, planes, bpp, zero, one, o);
}

// The top byte chooses the reading: 0x01000003 is entry 3 of the palette, 0x000000FF is plain red.
// An index is looked up in the selected palette, then in the 20 default colours, and is black
// beyond both. The colour is settled when the record is read, so a later palette change does not
// touch it.
QRgb Builder::colorRef(quint32 v) const {
    if ((v >> 24) == 1) {  // an index into the logical palette
        const quint16 k = v & 0xFFFF;
        const Palette& pal = palette();
        if (k < pal.colors.size()) return pal.colors[k];
        return k < 20 ? kDefaultPalette[k] : 0xFF000000;
    }
    return rgbOf(v);
}

// Later records name an object by its slot number, so slots must be given out in the order the
// file's writer counted on. With 0, 1 and 2 taken and 1 deleted, the next object gets 1 and the
// one after it 3. A full table gives -1: the object exists but no record can reach it.
int Builder::newObject(Object::Kind kind, int index) {
    // Each new object takes the lowest free slot of the table.
    int slot;
    if (!freeSlots_.empty()) {
        slot = *freeSlots_.begin();
        freeSlots_.erase(freeSlots_.begin());
    } else if (slots_.size() < size_t(kMaxObjects)) {
        slot = int(slots_.size());
        slots_.emplace_back();
    } else {
        return -1;
    }
    slots_[slot] = {kind, index};
    return slot;
}

// A number outside the table and an empty slot both give nullptr, which the handlers take as
// "ignore this record". The pointer goes into slots_ and is good only until the next object is
// created.
const Builder::Object* Builder::object(int slot) const {
    if (slot < 0 || size_t(slot) >= slots_.size() || slots_[slot].kind == Object::None) return nullptr;
    return &slots_[slot];
}

void Builder::grow(const QPointF& p) {
    // One infinite or undefined coordinate would spoil the bounds for the whole picture.
    if (!std::isfinite(p.x()) || !std::isfinite(p.y())) return;
    if (!haveBounds_) {
        minX_ = maxX_ = p.x();
        minY_ = maxY_ = p.y();
        haveBounds_ = true;
        return;
    }
    minX_ = std::min(minX_, p.x());
    maxX_ = std::max(maxX_, p.x());
    minY_ = std::min(minY_, p.y());
    maxY_ = std::max(maxY_, p.y());
}

// The picture's frame is the window as it stands when drawing starts: that is
// what a player maps onto its box. Without a window, the placeable bounds, and
// failing those the extent of what is drawn.
void Builder::beginDrawing() {
    // The first frame found stays, so a window that changes in the middle of the drawing does not
    // move what came before it.
    if (frameSet_) return;
    frameSet_ = true;
    const bool scaled = dc_.mapMode == kMmIsotropic || dc_.mapMode == kMmAnisotropic;
    if (scaled && dc_.extKnown) {
        frame_ = mapRect(dc_.wox, dc_.woy, dc_.wox + dc_.wex, dc_.woy + dc_.wey);
        // The window's size in logical units, kept beside the device frame because finish()
        // reports it as the picture's shape.
        logicalFrame_ = QSizeF(std::abs(double(dc_.wex)), std::abs(double(dc_.wey)));
    } else if (placeable_) {
        // In the fixed-scale modes the bounds may be meant either as logical
        // coordinates or as a size hung from the viewport's corner, the way a
        // y-up file is shown: finish() takes whichever holds the drawing.
        frame_ = mapRect(bbox_.left(), bbox_.top(), bbox_.right(), bbox_.bottom());
        // In a y-up mode the mapped bounds of a box from 0 to 100 lie above the origin, at
        // negative device y. This second box has the same size but extends downwards from the
        // mapped corner.
        const Mapping mp = mapping();
        frameAlt_ = QRectF(map(bbox_.left(), bbox_.top()),
                           QSizeF(bbox_.width() * std::abs(mp.sx), bbox_.height() * std::abs(mp.sy)));
        frameFromBbox_ = true;
    } else {
        // Nothing to go by yet, so the next drawing record tries again: the window extent may
        // still come.
        frameSet_ = false;
    }
}

void Builder::push(OpKind kind, quint8 flags, quint32 a, quint32 b) {
    m_->ops.push_back({kind, flags, a, b});
    // An operation ends the current run of lines, so the line record has to set lineRun_ after its
    // own push().
    lineRun_ = -1;
}

// Brings the replay's state up to the device context before a drawing operation, writing only what
// differs from the last state written. State records themselves write nothing, so changes between
// two shapes cost at most one operation of each kind. It must run before the shape is pushed, or
// the shape would be drawn with the old state.
void Builder::sync() {
    beginDrawing();
    const Mapping mp = mapping();
    if (!synced_ || dc_.clip != lastClip_) {
        lastClip_ = dc_.clip;
        // Shifted by one to fit an unsigned field: 0 stands for no clip, and clip 4 is written as
        // 5.
        push(OpKind::Clip, 0, quint32(dc_.clip + 1));
    }
    if (!synced_ || dc_.bkMode != lastBkMode_ || dc_.bkColor != lastBk_) {
        lastBkMode_ = dc_.bkMode;
        lastBk_ = dc_.bkColor;
        push(OpKind::Bk, quint8(dc_.bkMode), dc_.bkColor);
    }
    if (!synced_ || dc_.rop2 != lastRop_) {
        lastRop_ = dc_.rop2;
        push(OpKind::Rop, 0, quint32(dc_.rop2));
    }
    const PenDef& def = penDefs_[dc_.pen];
    PenStyle pen;
    pen.color = def.color;
    // Scaled with the horizontal factor alone; finish() then brings it to the unit frame by the
    // frame's width.
    pen.width = float(std::abs(def.width * mp.sx));
    pen.style = quint8(def.style & 0x0F);
    if (pen.style > kPsInsideFrame) pen.style = kPsSolid;
    // Dashes are for thin pens only; a wide pen draws solid.
    if (def.width > 1 && pen.style != kPsNull) pen.style = kPsSolid;
    // Cap and join sit in bits 8 to 11 and 12 to 15 of the style: 0x2100 gives cap 1 and join 2.
    // Larger values are held at 2.
    pen.cap = quint8(std::min((def.style >> 8) & 0x0F, 2));
    pen.join = quint8(std::min((def.style >> 12) & 0x0F, 2));
    if (!std::isfinite(pen.width)) pen.width = 0;
    // Compares the finished pen, not its index: a change of mapping alters the width without any
    // new pen being selected.
    if (!synced_ || !(pen == lastPen_)) {
        lastPen_ = pen;
        m_->pens.push_back(pen);
        push(OpKind::Pen, 0, quint32(m_->pens.size() - 1));
    }
    if (!synced_ || dc_.brush != lastBrush_) {
        lastBrush_ = dc_.brush;
        push(OpKind::Brush, 0, quint32(dc_.brush));
    }
    synced_ = true;
}

// Stores count points starting at the given word and sets offset to the first. Points come as x,
// y, unlike the single coordinates of most records, where y is first. Room is checked for the
// whole run beforehand, so a refusal stores nothing and leaves offset unset.
bool Builder::addPoints(const Rec& r, int word, int count, quint32& offset) {
    if (count <= 0 || !roomFor(count)) return false;
    const Mapping mp = mapping();
    offset = quint32(m_->points.size());
    for (int i = 0; i < count; ++i) {
        const QPointF p = mp(r.s(word + 2 * i), r.s(word + 2 * i + 1));
        m_->points.push_back(p);
        grow(p);
    }
    return true;
}

void Builder::drawPath(QPainterPath path, bool fill) {
    // Checked before sync(), so a refused path leaves neither state operations nor a frame behind.
    if (path.isEmpty() || path.elementCount() > pathElements_) return;
    pathElements_ -= path.elementCount();
    // The fill rule is the one in force now; it travels with the path, which is why the path is
    // taken by value.
    path.setFillRule(fillRule());
    sync();
    grow(path.boundingRect());
    m_->paths.push_back(std::move(path));
    push(fill ? OpKind::Path : OpKind::StrokePath, 0, quint32(m_->paths.size() - 1));
}

// For fills without an outline. The brush goes into the operation itself, so filling with black,
// white or a brush named by a record leaves the selected brush alone.
void Builder::fillPath(const QPainterPath& path, int brush, FillMode mode) {
    if (path.isEmpty() || path.elementCount() > pathElements_) return;
    pathElements_ -= path.elementCount();
    sync();
    grow(path.boundingRect());
    m_->paths.push_back(path);
    push(OpKind::FillPath, mode, quint32(m_->paths.size() - 1), quint32(brush));
}

// Meant for opaque black and opaque white only: any colour other than black is kept in the white
// slot. Each is made at its first use and shared afterwards.
int Builder::solidBrush(QRgb color) {
    int& cached = color == 0xFF000000 ? blackBrush_ : whiteBrush_;
    if (cached < 0) {
        BrushStyle b;
        b.color = color;
        m_->brushes.push_back(b);
        cached = int(m_->brushes.size() - 1);
    }
    return cached;
}

void Builder::setClip(const QPainterPath& path) {
    // At the limit the clip in force stays. Clips are added and never changed in place, because
    // saved states may still refer to the earlier ones.
    if (m_->clips.size() >= size_t(kMaxClips)) return;
    m_->clips.push_back(path);
    dc_.clip = int(m_->clips.size() - 1);
}

// Regions are kept in logical units and mapped when used, so one region can give different shapes
// under different mappings. A wrong slot, another kind of object or a spent allowance gives an
// empty path, which the fills skip.
QPainterPath Builder::regionPath(int slot) {
    const Object* o = object(slot);
    if (!o || o->kind != Object::Region || !spend(regions_[o->index].elementCount())) return {};
    const Mapping mp = mapping();
    return QTransform(mp.sx, 0, 0, mp.sy, mp.tx, mp.ty).map(regions_[o->index]);
}

void Builder::arc(const Rec& r, int kind) {
    if (r.words() < 8) return;
    // The parameters are stored last argument first: the box is in words 7 to 4, the start point
    // in 3 and 2, the end point in 1 and 0.
    const QRectF box = mapRect(r.s(7), r.s(6), r.s(5), r.s(4));
    if (box.width() <= 0 || box.height() <= 0) return;
    const QPointF c = box.center();
    const double rx = box.width() / 2, ry = box.height() / 2;
    // Angles as Qt measures them on an ellipse: counter-clockwise on screen.
    auto angle = [&](QPointF p) {
        // Dividing by the radii undoes the ellipse's stretch, and the minus sign turns y upwards.
        // With radii 20 and 10, the offset (20, -10) from the centre gives atan2(1, 1), which is
        // 45 degrees.
        const double a = std::atan2(-(p.y() - c.y()) / ry, (p.x() - c.x()) / rx) * 180 / M_PI;
        return std::isfinite(a) ? a : 0.0;
    };
    const double a0 = angle(map(r.s(3), r.s(2)));
    const double a1 = angle(map(r.s(1), r.s(0)));
    double sweep = std::fmod(a1 - a0, 360.0);
    // From 170 to -170 degrees the difference is -340, which becomes a sweep of 20. Equal angles
    // give 360, the whole ellipse, not an empty arc.
    if (sweep <= 1e-9) sweep += 360;
    QPainterPath path;
    if (kind == kPie) {
        path.moveTo(c);
        path.arcTo(box, a0, sweep);
        path.closeSubpath();
    } else {
        path.arcMoveTo(box, a0);
        path.arcTo(box, a0, sweep);
        if (kind == kChord) path.closeSubpath();
    }
    drawPath(path, kind != kArc);
}

void Builder::text(double x, double y, QString s, quint16 options, QRectF rect, std::vector<float> dx) {
    const Mapping mp = mapping();
    const bool useCp = dc_.textAlign & kTaUpdateCp;
    TextItem t;
    t.pos = useCp ? map(dc_.cp.x(), dc_.cp.y()) : mp(x, y);
    // Only the first text after the current position moved restarts there; see cpMoved_.
    t.restartCp = useCp && cpMoved_;
    if (useCp) cpMoved_ = false;
    t.text = std::move(s);
    t.options = options;
    t.rect = rect;
    t.dx = std::move(dx);
    // Spacing is scaled now, with the mapping of this record. The sign of an advance is kept and
    // only the size of the scale is applied.
    for (float& d : t.dx) d = float(d * std::abs(mp.sx));
    t.extra = float(dc_.textExtra * std::abs(mp.sx));
    t.color = dc_.textColor;
    t.align = dc_.textAlign;
    const FontDef& def = fontDefs_[dc_.font];
    FontStyle f;
    f.face = def.face;
    // The sign is carried along, since a font height means different things above and below zero;
    // finish() preserves it too.
    f.height = float((def.height == 0 ? -12 : def.height) * std::abs(mp.sy));
    f.width = float(std::abs(def.width * mp.sx));
    // Given in tenths of a degree: 450 becomes 45.
    f.escapement = def.escapement / 10.0f;
    f.weight = std::clamp<int>(def.weight == 0 ? 400 : def.weight, 1, 1000);
    f.italic = def.italic;
    f.underline = def.underline;
    f.strikeOut = def.strikeOut;
    // Compared with the last font only, so a run of texts in one font shares one entry.
    if (lastFont_ < 0 || !(m_->fonts[lastFont_] == f)) {
        m_->fonts.push_back(f);
        lastFont_ = int(m_->fonts.size() - 1);
    }
    t.font = lastFont_;
    // Without characters there is still something to draw when the options ask for an opaque
    // rectangle.
    if (t.text.isEmpty() && !(options & kEtoOpaque)) return;
    sync();
    // Only the anchor point counts for the bounds, as the text is not measured here.
    grow(t.pos);
    if (options & (kEtoOpaque | kEtoClipped)) grow(rect);
    m_->texts.push_back(std::move(t));
    push(OpKind::Text, 0, quint32(m_->texts.size() - 1));
}

void Builder::extTextOut(const Rec& r) {
    if (r.words() < 4) return;
    const qint16 y = r.s(0), x = r.s(1);
    qsizetype len = r.u(2);
    const quint16 options = r.u(3);
    // The text is padded to whole words, so 5 bytes take 6.
    const qsizetype pad = (len + 1) & ~qsizetype(1);
    // Some writers store the rectangle whether or not the options ask for it:
    // trust the record's size when only that reading fits.
    bool hasRect = options & (kEtoOpaque | kEtoClipped);
    if (!hasRect) {
        const qsizetype n = r.p.n;
        // Sizes in bytes: 8 for the fixed part, the padded text, and 2 per character if advances
        // follow. For 5 characters that is 14 or 24 without a rectangle and 22 or 32 with one.
        // When both readings fit, the options are believed.
        const bool fitsWithout = n == 8 + pad || n == 8 + pad + 2 * len;
        const bool fitsWith = n == 16 + pad || n == 16 + pad + 2 * len;
        hasRect = fitsWith && !fitsWithout;
    }
    qsizetype off = 8;
    QRectF rect;
    if (hasRect) {
        rect = mapRect(r.p.s16(8), r.p.s16(10), r.p.s16(12), r.p.s16(14));
        off = 16;
    }
    // A length beyond the end of the record is cut to the bytes that are there.
    len = std::clamp<qsizetype>(r.p.n - off, 0, len);
    const QString s = decodeText(r.p.d + off, len);
    std::vector<float> dx;
    const qsizetype dxOff = off + ((len + 1) & ~qsizetype(1));
    // Advances are used only when there is one for every byte; otherwise dx stays empty.
    if (len > 0 && r.p.n - dxOff >= 2 * len) {
        dx.reserve(len);
        for (qsizetype i = 0; i < len; ++i)
            if (r.p.d[off + i] != 0) dx.push_back(r.p.s16(dxOff + 2 * i));
    }
    // Only the two rectangle options are passed on. A rectangle found by size alone was skipped to
    // reach the text but does not fill or clip.
    text(x, y, s, options & (kEtoOpaque | kEtoClipped), rect, std::move(dx));
}

void Builder::blit(quint32 rop, const QImage& img, QRectF src, double x, double y, double w, double h) {
    const BlitOp op = blitOp(rop);
    // Operations that need no source go on as fills, so they work even when the bitmap could not
    // be decoded.
    if (op.kind != BlitOp::Source) {
        patBlt(rop, x, y, w, h);
        return;
    }
    if (img.isNull()) return;
    const QPointF p0 = map(x, y), p1 = map(x + w, y + h);
    // Device extents, so a flipping mapping shows in their sign as a negative width in the record
    // does. A destination of -100 with a source of 50 mirrors the image; if both are negative it
    // stays as it is.
    const double dw = p1.x() - p0.x(), dh = p1.y() - p0.y();
    if (dw == 0 || dh == 0 || src.width() == 0 || src.height() == 0) return;
    // Opposite signs of the source and destination extents mirror the image.
    const bool mirrorX = (dw < 0) != (src.width() < 0), mirrorY = (dh < 0) != (src.height() < 0);
    // Cut to the pixels the image really has; a source rectangle wholly outside it draws nothing.
    const QRect s = src.normalized().toAlignedRect().intersected(img.rect());
    if (s.isEmpty()) return;
    ImageItem item;
    item.image = s == img.rect() ? img : img.copy(s);
    if (mirrorX || mirrorY) item.image = item.image.mirrored(mirrorX, mirrorY);
    item.dest = QRectF(p0, p1).normalized();
    item.mode = op.mode;
    item.rasterOp = op.rasterOp;
    sync();
    grow(item.dest);
    m_->images.push_back(std::move(item));
    push(OpKind::Image, 0, quint32(m_->images.size() - 1));
}

// The rectangle is filled without an outline. Pattern operations and the fallback for unknown
// codes use the selected brush, exclusive-or if the operation asks for it.
void Builder::patBlt(quint32 rop, double x, double y, double w, double h) {
    const BlitOp op = blitOp(rop);
    QPainterPath path;
    path.addRect(mapRect(x, y, x + w, y + h));
    switch (op.kind) {
    case BlitOp::Nothing: return;
    case BlitOp::Black: fillPath(path, solidBrush(0xFF000000), kFillCopy); return;
    case BlitOp::White: fillPath(path, solidBrush(0xFFFFFFFF), kFillCopy); return;
    case BlitOp::InvertDest: fillPath(path, solidBrush(0xFFFFFFFF), kFillInvert); return;
    default: fillPath(path, dc_.brush, op.rasterOp ? kFillXor : kFillCopy);
    }
}

void Builder::createRegion(const Rec& r) {
    // Header: next in chain, type, object count, size, scan count, max scan,
    // bounds; then scans of (count, top, bottom, count/2 left-right pairs, count).
    QPainterPath path;
    // With the winding rule, rectangles that overlap still add up to one area; the odd-even rule
    // would cut holes where they meet.
    path.setFillRule(Qt::WindingFill);
    const int scans = r.u(5);
    int w = 11;
    for (int i = 0; i < scans && w + 3 <= r.words(); ++i) {
        const int count = r.u(w);
        const qint16 top = r.s(w + 1), bottom = r.s(w + 2);
        int k = w + 3;
        // count is the number of coordinates, two for each span, and the second test stops at the
        // end of the data.
        for (int j = 0; j + 1 < count && k + 1 < r.words(); j += 2, k += 2) {
            const qint16 left = r.s(k), right = r.s(k + 1);
            if (right > left && bottom > top) path.addRect(QRectF(left, top, right - left, bottom - top));
        }
        // Steps over count, top, bottom, the pairs and the closing count: with two spans count is
        // 4 and the next scan starts 8 words on.
        w += 4 + (count & ~1);
    }
    regions_.push_back(path);
    // A region that came out empty still takes its slot, so the numbers of later objects stay
    // right.
    newObject(Object::Region, int(regions_.size() - 1));
}

// Applies one record. State records change dc_ only, object records fill tables and slots, and
// drawing records call sync() before they push their operation. Parameters are mostly stored last
// argument first, hence y before x. A record that is too short or has values out of range is
// counted but otherwise ignored.
void Builder::record(const Rec& r) {
    ++m_->records;
    const int n = r.words();
    switch (r.function) {
    // --- the device context
    case kSetMapMode: {
        const int mode = r.u(0);
        // Setting the mode already in force must not reset the extents, so it ends here too.
        if (mode < kMmText || mode > kMmAnisotropic || mode == dc_.mapMode) break;
        dc_.mapMode = mode;
        if (mode == kMmText) {
            dc_.wex = dc_.wey = dc_.vex = dc_.vey = 1;
            dc_.extKnown = false;
        } else if (mode < kMmIsotropic) {
            // Extents that reproduce the metric scale, should the mode become
            // (an)isotropic later.
            const Mapping mp = mapping();
            dc_.wex = dc_.wey = 1;
            dc_.vex = mp.sx;
            dc_.vey = mp.sy;
            dc_.extKnown = false;
        }
        break;
    }
    case kSetWindowOrg:
        if (n < 2) break;
        dc_.woy = r.s(0);
        dc_.wox = r.s(1);
        break;
    case kSetViewportOrg:
        if (n < 2) break;
        dc_.voy = r.s(0);
        dc_.vox = r.s(1);
        break;
    case kOffsetWindowOrg:
        if (n < 2) break;
        dc_.woy += r.s(0);
        dc_.wox += r.s(1);
        break;
    case kOffsetViewportOrg:
        if (n < 2) break;
        dc_.voy += r.s(0);
        dc_.vox += r.s(1);
        break;
    case kSetWindowExt:
    case kSetViewportExt: {
        // Extents count only in the scaled modes; zero would divide by zero.
        if (n < 2 || r.s(0) == 0 || r.s(1) == 0) break;
        if (dc_.mapMode != kMmIsotropic && dc_.mapMode != kMmAnisotropic) break;
        if (r.function == kSetWindowExt) {
            dc_.wey = r.s(0);
            dc_.wex = r.s(1);
            // Only the window extent makes the frame known: a viewport extent says nothing about
            // which part of the logical plane the picture covers.
            dc_.extKnown = true;
        } else {
            dc_.vey = r.s(0);
            dc_.vex = r.s(1);
        }
        break;
    }
    case kScaleWindowExt:
    case kScaleViewportExt: {
        if (n < 4 || dc_.mapMode < kMmIsotropic) break;
        // Each axis is multiplied, then divided: a width of 1000 with 1 over 2 becomes 500.
        const double yDen = r.s(0), yNum = r.s(1), xDen = r.s(2), xNum = r.s(3);
        if (yDen == 0 || xDen == 0) break;
        double& ex = r.function == kScaleWindowExt ? dc_.wex : dc_.vex;
        double& ey = r.function == kScaleWindowExt ? dc_.wey : dc_.vey;
        const double nx = ex * xNum / xDen, ny = ey * yNum / yDen;
        // Keeps repeated scaling from running to zero, which mapping() divides by, or to infinity.
        // Both axes are tested before either is written, so the record applies as a whole or not
        // at all.
        auto sane = [](double v) { return std::abs(v) > 1e-6 && std::abs(v) < 1e9; };
        if (!sane(nx) || !sane(ny)) break;
        ex = nx;
        ey = ny;
        break;
    }
    case kSaveDc:
        if (saved_.size() < size_t(kMaxSavedStates))
            saved_.push_back(dc_);
        else
            ++savedOverflow_;
        break;
    case kRestoreDc: {
        if (n < 1) break;
        const int which = r.s(0);
        const int depth = int(saved_.size()) + savedOverflow_;
        // A negative number counts back from the newest state, a positive one names a state from
        // the oldest. With three saved, -1 pops one, 3 also pops one and 1 pops all three.
        const int pops = which < 0 ? -which : depth - which + 1;
        if (which == 0 || pops < 1 || pops > depth) break;
        // Saves that were only counted go first. If they cover the whole restore, there is no
        // stored state to return to and the current one stays.
        const int fromOverflow = std::min(pops, savedOverflow_);
        savedOverflow_ -= fromOverflow;
        const int fromSaved = pops - fromOverflow;
        if (fromSaved > 0) {
            // The oldest of the popped states is the one restored; those above it are discarded.
            dc_ = saved_[saved_.size() - fromSaved];
            saved_.resize(saved_.size() - fromSaved);
            // The current position came back with the state, so the next text that uses it has to
            // restart there.
            cpMoved_ = true;
        }
        break;
    }
    case kSetBkMode:
        if (n >= 1 && (r.u(0) == kTransparent || r.u(0) == kOpaque)) dc_.bkMode = r.u(0);
        break;
    case kSetBkColor:
        if (n >= 2) dc_.bkColor = colorRef(r.u32(0));
        break;
    case kSetTextColor:
        if (n >= 2) dc_.textColor = colorRef(r.u32(0));
        break;
    case kSetRop2:
        if (n >= 1 && r.u(0) >= 1 && r.u(0) <= 16) dc_.rop2 = r.u(0);
        break;
    case kSetPolyFillMode:
        if (n >= 1 && (r.u(0) == 1 || r.u(0) == 2)) dc_.fillMode = r.u(0);
        break;
    case kSetTextAlign:
        if (n >= 1) dc_.textAlign = r.u(0);
        break;
    case kSetTextCharExtra:
        if (n >= 1) dc_.textExtra = r.s(0);
        break;

    // --- objects
    case kCreatePenIndirect: {
        if (n < 5) break;
        PenDef p;
        p.style = r.u(0);
        p.width = r.s(1);
        // The colour starts at word 3; word 2 is the second half of the width, which is not used.
        // The background and palette may change later, but this colour is fixed now.
        p.color = colorRef(r.u32(3));
        penDefs_.push_back(p);
        newObject(Object::Pen, int(penDefs_.size() - 1));
        break;
    }
    case kCreateBrushIndirect: {
        if (n < 3) break;
        BrushStyle b;
        const quint16 style = r.u(0);
        b.color = colorRef(r.u32(1));
        // Styles other than hollow and hatched are drawn as solid.
        b.style = style == kBsNull ? kBsNull : style == kBsHatched ? kBsHatched : kBsSolid;
        b.hatch = quint8(std::min<int>(r.u(3), 5));
        m_->brushes.push_back(b);
        newObject(Object::Brush, int(m_->brushes.size() - 1));
        break;
    }
    case kDibCreatePatternBrush:
    case kCreatePatternBrush: {
        QImage img;
        if (r.function == kDibCreatePatternBrush) {
            // Word 1 is 1 when the bitmap's colour table holds palette indexes; the bitmap itself
            // starts after these two words.
            img = dib(r.p.from(4), r.u(1) == 1);
        } else {
            // The bits start at byte 32, after the bitmap's description. The text and background
            // colours in force at creation stand for the two values of a one-bit pattern.
            img = ddb(r.p.from(32), r.s(1), r.s(2), r.s(3), r.p.u8(8), r.p.u8(9), dc_.textColor, dc_.bkColor);
        }
        BrushStyle b;
        if (img.isNull()) {
            b.style = kBsSolid;
            b.color = 0xFF808080;  // the pattern's likely average, rather than nothing
        } else {
            b.style = kBsPattern;
            // Kept in a table of its own, with the brush holding the index, so a brush stays
            // small.
            m_->patterns.push_back(img);
            b.pattern = qint32(m_->patterns.size() - 1);
        }
        m_->brushes.push_back(b);
        newObject(Object::Brush, int(m_->brushes.size() - 1));
        break;
    }
    case kCreateFontIndirect: {
        if (n < 9) break;
        FontDef f;
        f.height = r.s(0);
        f.width = r.s(1);
        f.escapement = r.s(2);
        f.weight = r.s(4);
        f.italic = r.p.u8(10);
        f.underline = r.p.u8(11);
        f.strikeOut = r.p.u8(12);
        qsizetype len = 0;
        while (len < 32 && 18 + len < r.p.n && r.p.d[18 + len]) ++len;
        // At most 32 bytes from byte 18 on, ending at a zero byte or at the end of the data; an
        // empty name falls back to the stock face.
        f.face = len > 0 ? decodeText(r.p.d + 18, len) : QStringLiteral("Arial");
        fontDefs_.push_back(f);
        newObject(Object::Font, int(fontDefs_.size() - 1));
        break;
    }
    case kCreatePalette: {
        Palette pal;
        // Each entry takes two words after the two of the header, so 10 words hold at most 4
        // colours whatever the record claims.
        const int count = std::min<int>(r.u(1), std::max(0, (n - 2) / 2));
        pal.colors.reserve(count);
        for (int i = 0; i < count; ++i) {
            const quint32 v = r.u32(2 + 2 * i);
            pal.colors.push_back(rgbOf(v));
        }
        palettes_.push_back(std::move(pal));
        newObject(Object::Palette, int(palettes_.size() - 1));
        break;
    }
    case kSetPalEntries: {
        if (dc_.palette < 0 || n < 2) break;
        Palette& pal = palettes_[dc_.palette];
        const int start = r.u(0);
        const int count = std::min<int>(r.u(1), std::max(0, (n - 2) / 2));
        // Changes existing entries only; the palette does not grow. Colours already looked up stay
        // as they were, later lookups see the new ones.
        for (int i = 0; i < count && size_t(start + i) < pal.colors.size(); ++i) {
            const quint32 v = r.u32(2 + 2 * i);
            pal.colors[start + i] = rgbOf(v);
        }
        break;
    }
    case kCreateRegion: createRegion(r); break;
    case kCreateBrush:
    case kCreateBitmap:
    case kCreateBitmapIndirect:
        // Obsolete objects we do not draw still take their slot.
        newObject(Object::Other, -1);
        break;
    case kSelectObject: {
        const Object* o = n >= 1 ? object(r.u(0)) : nullptr;
        if (!o) break;
        switch (o->kind) {
        case Object::Pen: dc_.pen = o->index; break;
        case Object::Brush: dc_.brush = o->index; break;
        case Object::Font: dc_.font = o->index; break;
        case Object::Region:
            // The limit is tested before the region is mapped, so no path allowance is spent on a
            // clip that could not be stored.
            if (m_->clips.size() < size_t(kMaxClips)) setClip(regionPath(r.u(0)));
            break;
        // Palettes are not selected here but by their own record below.
        default: break;
        }
        break;
    }
    case kSelectPalette: {
        const Object* o = n >= 1 ? object(r.u(0)) : nullptr;
        if (o && o->kind == Object::Palette) dc_.palette = o->index;
        break;
    }
    case kDeleteObject:
        // The selected object stays in use until something else is selected.
        if (n >= 1 && object(r.u(0))) {
            // Only the slot is emptied; the definition stays in its table, so the device context
            // and saved states can go on using its index.
            slots_[r.u(0)] = {};
            freeSlots_.insert(r.u(0));
        }
        break;

    // --- clipping
    case kSelectClipRegion: {
        if (m_->clips.size() >= size_t(kMaxClips)) break;
        // No region, or an empty one, removes the clipping.
        const QPainterPath path = n >= 1 ? regionPath(r.u(0)) : QPainterPath();
        if (path.isEmpty())
            dc_.clip = -1;
        else
            setClip(path);
        break;
    }
    case kIntersectClipRect:
    case kExcludeClipRect: {
        if (n < 4) break;
        QPainterPath rect;
        // Clips are kept in device units, so a later change of mapping does not move them.
        rect.addRect(mapRect(r.s(3), r.s(2), r.s(1), r.s(0)));
        QPainterPath base;
        if (dc_.clip >= 0) {
            base = m_->clips[dc_.clip];
        } else if (r.function == kExcludeClipRect) {
            // Nothing is clipped yet, so the rectangle is cut out of a square large enough to
            // stand for the whole plane; finish() pulls its far corners in.
            base.addRect(QRectF(-1e9, -1e9, 2e9, 2e9));
        } else {
            // With no clip in force, the intersection is the rectangle itself.
            setClip(rect);
            break;
        }
        // Combining paths gets expensive with their size, so a clip that has grown too complex is
        // left unchanged, as it is when the clip limit or the allowance is reached.
        if (base.elementCount() > kMaxClipElements || m_->clips.size() >= size_t(kMaxClips)) break;
        if (!spend(base.elementCount() + rect.elementCount())) break;
        setClip(r.function == kIntersectClipRect ? base.intersected(rect) : base.subtracted(rect));
        break;
    }
    case kOffsetClipRgn: {
        if (n < 2 || dc_.clip < 0 || !spend(m_->clips[dc_.clip].elementCount())) break;
        const Mapping mp = mapping();
        // A distance, so only the scale applies and not the offset. The shifted path becomes a new
        // clip, and states saved earlier keep the old one.
        setClip(m_->clips[dc_.clip].translated(r.s(1) * mp.sx, r.s(0) * mp.sy));
        break;
    }

    // --- lines and shapes
    case kMoveTo:
        if (n < 2) break;
        dc_.cp = QPointF(r.s(1), r.s(0));
        cpMoved_ = true;
        break;
    case kLineTo: {
        if (n < 2) break;
        const QPointF from = map(dc_.cp.x(), dc_.cp.y());
        // Moved even if there is no room left for the line, so that what follows still starts at
        // the right place.
        dc_.cp = QPointF(r.s(1), r.s(0));
        cpMoved_ = true;
        const QPointF to = map(dc_.cp.x(), dc_.cp.y());
        if (!roomFor(2)) break;
        // Must come before the test for a run: a changed pen or clip pushes an operation, which
        // ends the run, so the line gets a polyline of its own in the new state.
        sync();
        grow(from);
        grow(to);
        // A run of LINETO records becomes one polyline.
        if (lineRun_ >= 0 && m_->points.back() == from) {
            m_->points.push_back(to);
            // Here b is the number of points. Extending it in place works because the run's last
            // point is also the last of the shared list.
            ++m_->ops[lineRun_].b;
            break;
        }
        const quint32 offset = quint32(m_->points.size());
        m_->points.push_back(from);
        m_->points.push_back(to);
        push(OpKind::Polyline, 0, offset, 2);
        lineRun_ = int(m_->ops.size() - 1);
        break;
    }
    case kPolyline:
    case kPolygon: {
        // Limited to the pairs that follow the count word: 9 words hold at most 4 points.
        const int count = std::min<int>(r.u(0), (n - 1) / 2);
        if (count < 2) break;
        sync();
        quint32 offset;
        if (!addPoints(r, 1, count, offset)) break;
        if (r.function == kPolyline)
            push(OpKind::Polyline, 0, offset, quint32(count));
        else
            push(OpKind::Polygon, quint8(fillRule()), offset, quint32(count));
        break;
    }
    case kPolyPolygon: {
        if (n < 1) break;
        const int polygons = std::min<int>(r.u(0), n - 1);
        // The points follow the list of counts. With two polygons of 3 and 4 points, the first
        // starts at word 3 and the second at word 9.
        int word = 1 + polygons;
        const Mapping mp = mapping();
        QPainterPath path;
        for (int i = 0; i < polygons; ++i) {
            const int count = std::min<int>(r.u(1 + i), std::max(0, (n - word) / 2));
            if (count >= 2) {
                QPolygonF poly;
                poly.reserve(count + 1);
                for (int k = 0; k < count; ++k) poly.append(mp(r.s(word + 2 * k), r.s(word + 2 * k + 1)));
                path.addPolygon(poly);
                path.closeSubpath();
            }
            // Also steps over a polygon with too few points to draw, so the next one is read from
            // its right place.
            word += 2 * count;
        }
        // One path for all polygons, so that inner ones can cut holes according to the fill rule.
        drawPath(path, true);
        break;
    }
    case kRectangle:
    case kEllipse: {
        if (n < 4 || !roomFor(2)) break;
        const QRectF rect = mapRect(r.s(3), r.s(2), r.s(1), r.s(0));
        sync();
        grow(rect);
        // Two opposite corners are enough; in the shared list they are brought to the unit frame
        // along with all other points.
        const quint32 offset = quint32(m_->points.size());
        m_->points.push_back(rect.topLeft());
        m_->points.push_back(rect.bottomRight());
        push(r.function == kRectangle ? OpKind::Rect : OpKind::Ellipse, 0, offset);
        break;
    }
    case kRoundRect: {
        if (n < 6) break;
        const Mapping mp = mapping();
        QPainterPath path;
        // The record gives the width and height of the whole corner ellipse, while Qt wants radii,
        // hence the halves.
        path.addRoundedRect(mapRect(r.s(5), r.s(4), r.s(3), r.s(2)), std::abs(r.s(1) * mp.sx) / 2,
                            std::abs(r.s(0) * mp.sy) / 2);
        drawPath(path, true);
        break;
    }
    case kArc:
    case kPie:
    case kChord: arc(r, r.function); break;
    case kSetPixel: {
        if (n < 4 || !roomFor(1)) break;
        const QPointF p = map(r.s(3), r.s(2));
        sync();
        grow(p);
        const quint32 offset = quint32(m_->points.size());
        m_->points.push_back(p);
        // The colour travels in the operation, since a pixel uses neither pen nor brush.
        push(OpKind::Pixel, 0, offset, colorRef(r.u32(0)));
        break;
    }

    // --- regions
    case kFillRegion:
    case kPaintRegion:
    case kInvertRegion: {
        const QPainterPath path = n >= 1 ? regionPath(r.u(0)) : QPainterPath();
        if (r.function == kInvertRegion) {
            fillPath(path, solidBrush(0xFFFFFFFF), kFillInvert);
        } else if (r.function == kPaintRegion) {
            // Paints with the selected brush, while the fill record names its own brush in word 1.
            fillPath(path, dc_.brush, kFillCopy);
        } else if (const Object* b = n >= 2 ? object(r.u(1)) : nullptr; b && b->kind == Object::Brush) {
            fillPath(path, b->index, kFillCopy);
        }
        break;
    }
    case kFrameRegion: {
        // A frame of the given width and height inside the region's edge.
        const QPainterPath path = n >= 1 ? regionPath(r.u(0)) : QPainterPath();
        const Object* b = n >= 2 ? object(r.u(1)) : nullptr;
        if (path.isEmpty() || !b || b->kind != Object::Brush || path.elementCount() > kMaxClipElements) break;
        const Mapping mp = mapping();
        const double fw = std::abs(r.s(3) * mp.sx), fh = std::abs(r.s(2) * mp.sy);
        // Four shifted copies and the operations on them are charged up front, since each one
        // works on the whole path.
        if (!spend(8 * path.elementCount())) break;
        // Keeps what still lies in the region after shifts both ways by the frame's width, then by
        // its height. A box of 100 by 50 with a frame of 2 by 1 shrinks to 96 by 48, and
        // subtracting that leaves the border.
        QPainterPath shrunk = path.intersected(path.translated(fw, 0)).intersected(path.translated(-fw, 0));
        shrunk = shrunk.intersected(path.translated(0, fh)).intersected(path.translated(0, -fh));
        fillPath(path.subtracted(shrunk), b->index, kFillCopy);
        break;
    }

    // --- text
    case kTextOut: {
        if (n < 1) break;
        const qsizetype len = r.u(0);
        // The position follows the padded text: 5 characters take 3 words, so y is word 4 and x
        // word 5. The size test after this also guarantees that the text is all there.
        const int word = 1 + int((len + 1) / 2);
        if (n < word + 2) break;
        text(r.s(word + 1), r.s(word), decodeText(r.p.d + 2, len), 0, {}, {});
        break;
    }
    case kExtTextOut: extTextOut(r); break;

    // --- bitmaps
    case kPatBlt:
        if (n >= 6) patBlt(r.u32(0), r.s(5), r.s(4), r.s(3), r.s(2));
        break;
    case kDibBitBlt:
    case kBitBlt: {
        // Without a bitmap the record is 3 words longer than its high byte says
        // and carries one reserved word.
        const bool noBitmap = r.sizeWords == quint32((r.function >> 8) + 3);
        if (noBitmap) {
            // Word 4 is the reserved one, which puts the rectangle one word further on than in a
            // record with a bitmap.
            if (n >= 9) patBlt(r.u32(0), r.s(8), r.s(7), r.s(6), r.s(5));
            break;
        }
        if (n < 8) break;
        const double w = r.s(5), h = r.s(4);
        QImage img;
        if (r.function == kDibBitBlt) {
            // The bitmap follows the 8 parameter words; its colour table holds colours, not
            // palette indexes.
            img = dib(r.p.from(16), false);
        } else {
            const LeBytes bm = r.p.from(16);
            // A device-dependent bitmap begins with 10 bytes of description, and its bits follow
            // directly.
            img = ddb(bm.from(10), bm.s16(2), bm.s16(4), bm.s16(6), bm.u8(8), bm.u8(9), dc_.textColor, dc_.bkColor);
        }
        // Source and destination share one size here; the stretching records carry two.
        blit(r.u32(0), img, QRectF(r.s(3), r.s(2), w, h), r.s(7), r.s(6), w, h);
        break;
    }
    case kDibStretchBlt:
    case kStretchBlt: {
        const bool noBitmap = r.sizeWords == quint32((r.function >> 8) + 3);
        if (noBitmap) {
            if (n >= 11) patBlt(r.u32(0), r.s(10), r.s(9), r.s(8), r.s(7));
            break;
        }
        if (n < 10) break;
        QImage img;
        if (r.function == kDibStretchBlt) {
            img = dib(r.p.from(20), false);
        } else {
            const LeBytes bm = r.p.from(20);
            img = ddb(bm.from(10), bm.s16(2), bm.s16(4), bm.s16(6), bm.u8(8), bm.u8(9), dc_.textColor, dc_.bkColor);
        }
        // Words 2 to 5 give the source rectangle, 6 to 9 the destination, each stored from height
        // back to x.
        blit(r.u32(0), img, QRectF(r.s(5), r.s(4), r.s(3), r.s(2)), r.s(9), r.s(8), r.s(7), r.s(6));
        break;
    }
    case kStretchDib: {
        if (n < 11) break;
        const QImage img = dib(r.p.from(22), r.u(2) == 1);
        // The source rectangle of a bottom-up DIB counts rows from the bottom.
        QRectF src(r.s(6), r.s(5), r.s(4), r.s(3));
        const LeBytes dib = r.p.from(22);
        // The old 12-byte header is taken as bottom-up; in the others a positive height means
        // bottom-up and a negative one top-down.
        const bool bottomUp = dib.u32(0) == 12 || dib.s32(8) > 0;
        // The decoded image has its top row first. In an image 100 high, 30 rows from row 10 of
        // the bottom start at 100 - 10 - 30 = 60 from the top.
        if (!img.isNull() && bottomUp) src.moveTop(img.height() - src.top() - src.height());
        blit(r.u32(0), img, src, r.s(10), r.s(9), r.s(8), r.s(7));
        break;
    }
    case kSetDibToDev: {
        if (n < 9) break;
        const QImage img = dib(r.p.from(18), r.u(0) == 1);
        if (img.isNull()) break;
        const double w = r.s(6), h = r.s(5);
        // This record has no raster operation of its own, so it passes the plain copy. Its source
        // row is counted from the bottom and turned round as above.
        blit(0x00CC0020, img, QRectF(r.s(4), img.height() - r.s(3) - h, w, h), r.s(8), r.s(7), w, h);
        break;
    }
    default:
        // Records that do not draw (palette realisation, escapes, layout and
        // stretch modes) and the few we cannot draw (flood fills).
        break;
    }
}

// Settles the frame, then rewrites every stored coordinate from device units to the frame's unit
// square. It works in place, so it may run only once, after the last record.
std::shared_ptr<Metafile::Impl> Builder::finish() {
    Metafile::Impl& m = *m_;
    // Nothing was drawn: the frame size stays empty and there is nothing to scale.
    if (m.ops.empty()) return m_;
    const QRectF bounds(QPointF(minX_, minY_), QPointF(maxX_, maxY_));
    auto overlaps = [](const QRectF& a, const QRectF& b) {
        return a.left() < b.right() && b.left() < a.right() && a.top() < b.bottom() && b.top() < a.bottom();
    };
    QRectF f = frame_;
    // Placeable bounds that miss the drawing give way to their other reading, and if that misses
    // it too, to the extent of the drawing itself.
    if (frameFromBbox_ && haveBounds_ && !overlaps(f, bounds)) f = overlaps(frameAlt_, bounds) ? frameAlt_ : bounds;
    if (!frameSet_) f = bounds;
    if (!std::isfinite(f.width()) || !std::isfinite(f.height())) f = QRectF(0, 0, 1, 1);
    // A frame without width or height (one line, one point) gets a square one.
    const double eps = 1e-9;
    if (f.width() <= eps && f.height() <= eps)
        f = QRectF(f.center() - QPointF(0.5, 0.5), QSizeF(1, 1));
    else if (f.width() <= eps)
        f = QRectF(f.center().x() - f.height() / 2, f.top(), f.height(), f.height());
    else if (f.height() <= eps)
        f = QRectF(f.left(), f.center().y() - f.width() / 2, f.width(), f.width());

    // The picture's shape: the placeable bounds, else the window in logical
    // units (its viewport is often left at one device unit), else the frame.
    if (placeable_)
        m.frame = bbox_.size();
    else if (frameSet_ && !frameFromBbox_ && logicalFrame_.isValid())
        m.frame = logicalFrame_;
    else
        m.frame = f.size();
    // A size that is empty or not finite falls back to the frame, which has a positive width and
    // height by now.
    if (!(m.frame.width() > 0 && m.frame.height() > 0 && std::isfinite(m.frame.width()) &&
          std::isfinite(m.frame.height())))
        m.frame = f.size();
    const double fx = 1 / f.width(), fy = 1 / f.height();
    const double ox = f.left(), oy = f.top();
    auto clampF = [](double v) { return std::isfinite(v) ? std::clamp(v, -kFar, 1 + kFar) : 0.0; };
    // With a frame from 100, 400 wide, device x 300 becomes 0.5. Points may lie outside 0 to 1 but
    // no further than kFar, and a value that is not finite becomes 0.
    auto pt = [&](const QPointF& p) { return QPointF(clampF((p.x() - ox) * fx), clampF((p.y() - oy) * fy)); };
    auto rect = [&](const QRectF& r) { return QRectF(pt(r.topLeft()), pt(r.bottomRight())); };
    // For sizes without a sign, held to at most 8 times the frame.
    auto len = [](double v, double s) { return float(std::isfinite(v * s) ? std::min(std::abs(v * s), 8.0) : 0.0); };
    auto path = [&](QPainterPath& p) {
        for (int i = 0; i < p.elementCount(); ++i) {
            const QPainterPath::Element e = p.elementAt(i);
            const QPointF q = pt(QPointF(e.x, e.y));
            // Moves the elements of the path where they are, so curves stay curves and the fill
            // rule is kept.
            p.setElementPositionAt(i, q.x(), q.y());
        }
    };
    for (QPointF& p : m.points) p = pt(p);
    for (QPainterPath& p : m.paths) path(p);
    for (QPainterPath& p : m.clips) path(p);
    for (PenStyle& p : m.pens) p.width = len(p.width, fx);
    for (FontStyle& font : m.fonts) {
        // len() drops the sign, which is put back here.
        font.height = std::copysign(len(font.height, fy), font.height);
        font.width = len(font.width, fx);
    }
    for (TextItem& t : m.texts) {
        t.pos = pt(t.pos);
        t.rect = rect(t.rect);
        // Advances may be negative, so they are limited on both sides and not passed through
        // len().
        for (float& d : t.dx) d = float(std::clamp(d * fx, -8.0, 8.0));
        t.extra = float(std::clamp(t.extra * fx, -8.0, 8.0));
    }
    for (ImageItem& i : m.images) i.dest = rect(i.dest);
    m.emPerCell.assign(m.fonts.size(), 0);
    return m_;
}

}  // namespace

// Checks the headers, then feeds the records to a Builder one by one. Null means that this is no
// metafile; once the header is accepted, damage only ends the reading and what was read so far is
// kept.
std::shared_ptr<Metafile::Impl> interpret(LeBytes b) {
    qsizetype pos = 0;
    bool placeable = false;
    QRectF bbox;
    if (b.u32(0) == kPlaceableKey) {
        // 22 bytes of placeable header and 18 of the metafile header behind it.
        if (b.n < 22 + 18) return nullptr;
        placeable = true;
        const double l = b.s16(6), t = b.s16(8), r = b.s16(10), bo = b.s16(12);
        bbox = QRectF(QPointF(std::min(l, r), std::min(t, bo)), QPointF(std::max(l, r), std::max(t, bo)));
        // Bounds without an area are of no use as a frame, but their header is there all the same
        // and is skipped below.
        if (bbox.width() <= 0 || bbox.height() <= 0) placeable = false;
        pos = 22;
    }
    if (b.n - pos < 18) return nullptr;
    if (!isHeaderAt(b, pos)) return nullptr;
    pos += 18;

    Builder builder(placeable, bbox);
    int records = 0;
    // A record needs at least its size and function, 6 bytes. One cut off by the end of the data
    // is still handed on, with the part that exists.
    while (pos + 6 <= b.n && records < kMaxRecords) {
        const quint32 words = b.u32(pos);
        const quint16 function = b.u16(pos + 4);
        // A record shorter than its own header would never move on.
        if (function == kEof || words < 3) break;
        // In 64 bits, since doubling the largest 32-bit size would wrap and could move the
        // position wrongly.
        const qint64 bytes = qint64(words) * 2;
        // At least 6, by the loop's condition and the size test above, so the parameters' length
        // cannot be negative.
        const qsizetype avail = qsizetype(std::min<qint64>(bytes, b.n - pos));
        builder.record(Rec{words, function, LeBytes{b.d + pos + 6, avail - 6}});
        pos += bytes;
        ++records;
    }
    return builder.finish();
}

}  // namespace platform::wmf
