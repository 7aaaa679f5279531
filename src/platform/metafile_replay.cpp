// The replay: draws a parsed metafile's operation list onto a painter,
// scaled to its target, as often as it is asked.
#include <QFont>
#include <QFontMetricsF>
#include <QPaintEngine>

#include <algorithm>
#include <cmath>

#include "platform/metafile_records.h"

namespace platform::wmf {

namespace {

// ---------------------------------------------------------------------------
// Replaying the ops onto a painter.

class Player {
public:
    // Keeps references to the painter and the picture, so both must outlive the Player. The scales
    // hold placeholders until run() works them out.
    Player(QPainter& p, const Metafile::Impl& m, const QRectF& target) : p_(p), m_(m), target_(target) {}
    void run();

private:
    void applyShapeState();
    QPen makePen(const PenStyle& s) const;
    QBrush makeBrush(const BrushStyle& b) const;
    void text(const TextItem& t);

    QPainter& p_;
    const Metafile::Impl& m_;
    QRectF target_;
    QTransform base_;  // unit frame to device
    // Device length of the whole frame's width and height. Sizes in the picture are fractions of
    // the frame, so a width of 0.01 with sx_ at 800 comes to 8 pixels.
    double sx_ = 1, sy_ = 1;
    double maxPen_ = 1;
    double dpr_ = 1;  // cosmetic pens count device pixels
    bool rasterOps_ = false;
    bool antialias_ = false;

    QPen pen_{Qt::black};
    QBrush brush_{Qt::white};
    int rop_ = kR2CopyPen;
    int bkMode_ = kOpaque;
    QColor bk_{Qt::white};
    // Set whenever the painter's own state may differ from the fields above. Whatever touches the
    // painter directly must set it, or the next shape is drawn with leftover settings.
    bool dirty_ = true;
    // Sum of the advances of earlier text items, in frame units; it is added to the position of
    // items that continue a line.
    QPointF textCp_;
};

// The width scales with sx_ alone, whichever way the line runs: 0.005 at sx_ 800 and dpr_ 1 gives
// 4, and a width of zero gives 1. The cap and join index three-entry tables unchecked, so both
// must be 0 to 2.
QPen Player::makePen(const PenStyle& s) const {
    if (s.style == kPsNull) return Qt::NoPen;
    // Cosmetic, so that a picture stretched unevenly keeps even lines.
    QPen pen(QColor::fromRgb(s.color), s.width > 0 ? std::clamp(s.width * sx_ * dpr_, 1.0, maxPen_) : 1.0);
    pen.setCosmetic(true);
    static constexpr Qt::PenCapStyle kCaps[] = {Qt::RoundCap, Qt::SquareCap, Qt::FlatCap};
    static constexpr Qt::PenJoinStyle kJoins[] = {Qt::RoundJoin, Qt::BevelJoin, Qt::MiterJoin};
    pen.setCapStyle(kCaps[s.cap]);
    pen.setJoinStyle(kJoins[s.join]);
    pen.setMiterLimit(10);
    // Qt counts dash lengths in pen widths, so a dash of 18 and a gap of 6 become 72 and 24 at
    // width 4.
    switch (s.style) {
    case kPsDash: pen.setDashPattern({18, 6}); break;
    case kPsDot: pen.setDashPattern({3, 3}); break;
    case kPsDashDot: pen.setDashPattern({9, 6, 3, 6}); break;
    case kPsDashDotDot: pen.setDashPattern({9, 3, 3, 3, 3, 3}); break;
    default: break;
    }
    // Round and square caps lengthen each dash by half a width at both ends, which would shrink a
    // dot pattern's gap of 3 to 2.
    if (s.style >= kPsDash && s.style <= kPsDashDotDot) pen.setCapStyle(Qt::FlatCap);
    return pen;
}

// Needs sx_ and sy_ already set. The painter's world transform enlarges a brush along with the
// shape, and the inverse scale on hatches and patterns cancels that: at sx_ 800 a pattern pixel is
// 1/800 of the frame wide, which maps back to one pixel.
QBrush Player::makeBrush(const BrushStyle& b) const {
    QBrush brush;
    switch (b.style) {
    case kBsNull: return Qt::NoBrush;
    case kBsHatched: {
        static constexpr Qt::BrushStyle kHatch[] = {Qt::HorPattern,   Qt::VerPattern,   Qt::FDiagPattern,
                                                    Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
        brush = QBrush(QColor::fromRgb(b.color), kHatch[b.hatch]);
        break;
    }
    case kBsPattern: brush = QBrush(m_.patterns[b.pattern]); break;
    default: return QBrush(QColor::fromRgb(b.color));
    }
    // Hatches and patterns are in device pixels, whatever the picture's size.
    brush.setTransform(QTransform::fromScale(1 / sx_, 1 / sy_));
    return brush;
}

// Passes the collected pen, brush, mode and background to the painter, and only when something
// changed, so a run of shapes in one style costs nothing extra.
void Player::applyShapeState() {
    if (!dirty_) return;
    dirty_ = false;
    QPen pen = pen_;
    QBrush brush = brush_;
    QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
    // Black and white ignore the source color, so they are painted as plain solid colors and work
    // on engines without raster operations. A missing pen or brush stays missing. The other modes
    // fall back to a plain copy on such engines.
    if (rop_ == kR2Black || rop_ == kR2White) {
        const QColor c = rop_ == kR2Black ? Qt::black : Qt::white;
        if (pen.style() != Qt::NoPen) pen.setColor(c);
        if (brush.style() != Qt::NoBrush) brush = QBrush(c);
    } else if (rasterOps_) {
        // Indexed directly by the operation number, 1 to 16; slot 0 is filler. Number 7, for
        // example, is xor pen. The black, white and nop slots are never read, since the first two
        // are handled above and run() skips nop.
        static constexpr QPainter::CompositionMode kModes[17] = {
            QPainter::CompositionMode_SourceOver,
            QPainter::CompositionMode_SourceOver,           // black
            QPainter::RasterOp_NotSourceAndNotDestination,  // not merge pen
            QPainter::RasterOp_NotSourceAndDestination,     // mask not pen
            QPainter::RasterOp_NotSource,                   // not copy pen
            QPainter::RasterOp_SourceAndNotDestination,     // mask pen not
            QPainter::RasterOp_NotDestination,              // not
            QPainter::RasterOp_SourceXorDestination,        // xor pen
            QPainter::RasterOp_NotSourceOrNotDestination,   // not mask pen
            QPainter::RasterOp_SourceAndDestination,        // mask pen
            QPainter::RasterOp_NotSourceXorDestination,     // not xor pen
            QPainter::CompositionMode_SourceOver,           // nop
            QPainter::RasterOp_NotSourceOrDestination,      // merge not pen
            QPainter::CompositionMode_SourceOver,           // copy pen
            QPainter::RasterOp_SourceOrNotDestination,      // merge pen not
            QPainter::RasterOp_SourceOrDestination,         // merge pen
            QPainter::CompositionMode_SourceOver,           // white
        };
        mode = kModes[rop_];
    }
    p_.setPen(pen);
    p_.setBrush(brush);
    p_.setCompositionMode(mode);
    // Blending edges would spoil the raster operations.
    p_.setRenderHint(QPainter::Antialiasing, antialias_ && mode == QPainter::CompositionMode_SourceOver);
    p_.setBackgroundMode(bkMode_ == kOpaque ? Qt::OpaqueMode : Qt::TransparentMode);
    p_.setBackground(bk_);
}

// Works out the font in device pixels and draws without the frame's scaling, so an unevenly
// stretched picture does not distort its letters. The advance is turned back into frame units at
// the end.
void Player::text(const TextItem& t) {
    const FontStyle& f = m_.fonts[t.font];
    double px = std::abs(f.height) * sy_;
    if (f.height > 0) {
        // A positive height measures the whole line cell, while Qt wants the em size. If the 200
        // pixel probe has a cell of 250, the ratio is 0.8 and a 20 pixel cell gives a 16 pixel
        // font. The ratio is stored with the picture, 0 meaning not yet measured, so later replays
        // skip the probe.
        float& ratio = m_.emPerCell[t.font];
        if (ratio == 0) {
            QFont probe(f.face);
            probe.setPixelSize(200);
            probe.setWeight(QFont::Weight(f.weight));
            probe.setItalic(f.italic);
            const double cell = QFontMetricsF(probe).height();
            ratio = cell > 0 ? float(200 / cell) : 1.0f;
        }
        px *= ratio;
    }
    const double maxPx = 8 * std::max(target_.width() * sx_, target_.height() * sy_) + 1;
    // An infinite or undefined size must go before the rounding to int, which has no valid result
    // for it.
    if (!std::isfinite(px)) return;
    px = std::min(px, maxPx);

    const bool useCp = t.align & kTaUpdateCp;
    if (useCp && t.restartCp) textCp_ = QPointF();
    const QPointF pos = useCp ? t.pos + textCp_ : t.pos;
    p_.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p_.setBackgroundMode(bkMode_ == kOpaque ? Qt::OpaqueMode : Qt::TransparentMode);
    p_.setBackground(bk_);
    dirty_ = true;
    // Filled before the early return, so an item with an empty string can still paint its
    // background box.
    if (t.options & kEtoOpaque) p_.fillRect(t.rect, bk_);
    if (t.text.isEmpty() || px < 0.5) return;

    QFont font(f.face);
    font.setPixelSize(std::max(1, int(std::lround(px))));
    font.setWeight(QFont::Weight(f.weight));
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    font.setStrikeOut(f.strikeOut);
    // Stretch is a percentage of the natural width: 8 pixels wanted against an average of 10 gives
    // 80. The metrics used for alignment are taken only after stretch and spacing are set, so that
    // they include both.
    if (f.width > 0) {
        const double avg = QFontMetricsF(font).averageCharWidth();
        if (avg > 0) font.setStretch(std::clamp(int(std::lround(100 * f.width * sx_ / avg)), 1, 4000));
    }
    if (t.extra != 0) font.setLetterSpacing(QFont::AbsoluteSpacing, t.extra * sx_);
    const QFontMetricsF fm(font);

    // Each entry of at is a character's left edge and width ends as the total. Steps of 0.01 and
    // 0.02 at sx_ 800 give edges 0 and 8 and a width of 24.
    double width = 0;
    std::vector<double> at;
    if (!t.dx.empty()) {
        at.reserve(t.dx.size());
        for (float d : t.dx) {
            at.push_back(width);
            width += d * sx_;
        }
    } else {
        width = fm.horizontalAdvance(t.text);
    }
    // Offset of the baseline's start from the reference point, before rotation. Center contains
    // the right bit and baseline the bottom bit, so those two are compared whole and tested first.
    double x = 0, y = 0;
    if ((t.align & kTaCenter) == kTaCenter)
        x = -width / 2;
    else if (t.align & kTaRight)
        x = -width;
    if ((t.align & kTaBaseline) == kTaBaseline)
        y = 0;
    else if (t.align & kTaBottom)
        y = -fm.descent();
    else
        y = fm.ascent();

    p_.save();
    // The rectangle is in frame units, so it must be set before the world transform is replaced
    // below.
    if (t.options & kEtoClipped) p_.setClipRect(t.rect, Qt::IntersectClip);
    const QPointF origin = base_.map(pos);
    QTransform local = QTransform::fromTranslate(origin.x(), origin.y());
    // Escapement is in degrees counterclockwise, while Qt turns clockwise on a y-down surface,
    // hence the minus sign.
    if (f.escapement != 0) local.rotate(-f.escapement);
    p_.setWorldTransform(local);
    p_.setPen(QColor::fromRgb(t.color));
    p_.setFont(font);
    if (at.empty()) {
        p_.drawText(QPointF(x, y), t.text);
    } else {
        // Stops at the shorter of the text and its list of edges.
        for (qsizetype i = 0; i < t.text.size() && size_t(i) < at.size(); ++i)
            p_.drawText(QPointF(x + at[i], y), QString(t.text.at(i)));
    }
    p_.restore();
    // Turns the advance along the text's direction and divides it back to frame units. A width of
    // 80 at 90 degrees with sy_ 400 moves the position by -0.2 in y, which is upward.
    if (useCp) {
        const double a = -f.escapement * M_PI / 180;
        textCp_ += QPointF(width * std::cos(a) / sx_, width * std::sin(a) / sy_);
    }
}

// Each operation passes through two switches. The first handles state changes and the items that
// set up the painter themselves, and leaves with continue; plain shapes drop through to the
// second, which relies on applyShapeState().
void Player::run() {
    p_.save();
    p_.setClipRect(target_, Qt::IntersectClip);
    antialias_ = p_.testRenderHint(QPainter::Antialiasing);
    rasterOps_ = p_.paintEngine() && p_.paintEngine()->hasFeature(QPaintEngine::RasterOpModes);
    // Maps the unit square onto the target, on top of the caller's transform: with a 200 by 100
    // target at (10, 20), the point (0.5, 0.5) lands on (110, 70).
    p_.setWorldTransform(QTransform(target_.width(), 0, 0, target_.height(), target_.x(), target_.y()), true);
    base_ = p_.worldTransform();
    // Lengths of the transformed axes, which stay right when the caller has rotated the painter.
    sx_ = std::hypot(base_.m11(), base_.m12());
    sy_ = std::hypot(base_.m21(), base_.m22());
    dpr_ = p_.device() ? std::max(1.0, p_.device()->devicePixelRatioF()) : 1.0;
    // The added 1 keeps this limit from falling below the lower bound of makePen()'s clamp,
    // however small the target.
    maxPen_ = 4 * std::max(sx_, sy_) * dpr_ + 1;
    // This second level holds the state with only the target clip, to which every Clip operation
    // returns.
    p_.save();

    const QPointF* pts = m_.points.data();
    for (const Op& op : m_.ops) {
        switch (op.kind) {
        case OpKind::Pen:
            pen_ = makePen(m_.pens[op.a]);
            dirty_ = true;
            continue;
        case OpKind::Brush:
            brush_ = makeBrush(m_.brushes[op.a]);
            dirty_ = true;
            continue;
        case OpKind::Bk:
            bkMode_ = op.flags;
            bk_ = QColor::fromRgb(op.a);
            dirty_ = true;
            continue;
        case OpKind::Rop:
            rop_ = int(op.a);
            dirty_ = true;
            continue;
        case OpKind::Clip:
            // A clip can only be narrowed, so the old one is dropped by going back to the saved
            // level, which is saved again for the next change. An index of 0 leaves just the
            // target clip, and 1 means the first path. The restore also undoes pen and brush,
            // hence dirty_.
            p_.restore();
            p_.save();
            if (op.a > 0) p_.setClipPath(m_.clips[op.a - 1], Qt::IntersectClip);
            dirty_ = true;
            continue;
        case OpKind::Text: text(m_.texts[op.a]); continue;
        case OpKind::Image: {
            const ImageItem& item = m_.images[op.a];
            p_.setCompositionMode(item.rasterOp && !rasterOps_ ? QPainter::CompositionMode_SourceOver : item.mode);
            // Smooth when shrinking; an enlarged bitmap keeps its pixels sharp,
            // as a blit would.
            const bool shrinking =
                item.dest.width() * sx_ < item.image.width() || item.dest.height() * sy_ < item.image.height();
            p_.setRenderHint(QPainter::SmoothPixmapTransform, shrinking);
            p_.drawImage(item.dest, item.image);
            dirty_ = true;
            continue;
        }
        case OpKind::FillPath: {
            QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
            if (rasterOps_ && op.flags == kFillXor) mode = QPainter::RasterOp_SourceXorDestination;
            if (rasterOps_ && op.flags == kFillInvert) mode = QPainter::RasterOp_NotDestination;
            // Without raster operations an inversion would cover the picture with the brush, so it
            // is left out; an xor fill is painted normally instead.
            if (op.flags == kFillInvert && !rasterOps_) continue;
            p_.setCompositionMode(mode);
            p_.setRenderHint(QPainter::Antialiasing, antialias_ && mode == QPainter::CompositionMode_SourceOver);
            p_.setBackgroundMode(bkMode_ == kOpaque ? Qt::OpaqueMode : Qt::TransparentMode);
            p_.setBackground(bk_);
            p_.fillPath(m_.paths[op.a], makeBrush(m_.brushes[op.b]));
            dirty_ = true;
            continue;
        }
        case OpKind::Pixel: {
            p_.setCompositionMode(QPainter::CompositionMode_SourceOver);
            QPen dot(QColor::fromRgb(op.b), 1);
            dot.setCosmetic(true);
            p_.setPen(dot);
            p_.drawPoint(pts[op.a]);
            dirty_ = true;
            continue;
        }
        default: break;
        }
        // Tested after the first switch, so nop silences shapes but not text, images, path fills
        // or single pixels.
        if (rop_ == kR2Nop) continue;
        applyShapeState();
        switch (op.kind) {
        case OpKind::Polyline: p_.drawPolyline(pts + op.a, int(op.b)); break;
        case OpKind::Polygon: p_.drawPolygon(pts + op.a, int(op.b), Qt::FillRule(op.flags)); break;
        case OpKind::Path: p_.drawPath(m_.paths[op.a]); break;
        // Takes the pen from the painter, not pen_, so that the black or white override applies.
        case OpKind::StrokePath: p_.strokePath(m_.paths[op.a], p_.pen()); break;
        case OpKind::Rect: p_.drawRect(QRectF(pts[op.a], pts[op.a + 1])); break;
        case OpKind::Ellipse: p_.drawEllipse(QRectF(pts[op.a], pts[op.a + 1])); break;
        default: break;
        }
    }
    // Undoes the clip level first, then the caller's level.
    p_.restore();
    p_.restore();
}

}  // namespace

void replay(QPainter& painter, const Metafile::Impl& picture, const QRectF& target) {
    Player(painter, picture, target).run();
}

}  // namespace platform::wmf
