/*
 * Converts an SVG into a Windows metafile of flat-coloured polygons. convertSvg turns away
 * unsupported input, lets QSvgRenderer draw on a RecordingDevice, and takes the result from the
 * engine behind it. In the engine, drawPath and drawPolygon lead to paintShape, which splits a
 * shape into fill and stroke; emitShape settles the colour, and put writes the polygons, paints
 * them on the preview canvas and records the shape. Later see-through shapes are blended with that
 * record, so shapes must arrive in painting order. Errors and renderer warnings are gathered
 * during drawing and checked after it.
 */
#include "art_svg.h"

#include <QGradient>
#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QRegularExpression>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>
#include <limits>

#include "wmfwriter.h"

namespace mkmedia {

namespace {

// The side of the scratch images that measure a shape's mean colour and what
// lies beneath it. Small shapes still cover a few pixels at this size.
constexpr int kProbeSide = 512;

// Colours are averaged in this form so that transparent pixels add no tint: half opaque red and
// half clear gives r 0.5 and a 0.5, which divides back to pure red.
struct Premul {
    double r = 0, g = 0, b = 0, a = 0;  // premultiplied, 0..1
};

// The mean of a gradient along its own axis: each stretch between two stops
// contributes the mean of its two ends, weighted by its length, and the pads
// beyond the first and last stops take those stops' colours.
Premul gradientStopMean(const QGradient& g) {
    const QGradientStops stops = g.stops();
    Premul m;
    if (stops.isEmpty()) return m;
    const auto add = [&m](const QColor& c, double w) {
        m.r += c.redF() * c.alphaF() * w;
        m.g += c.greenF() * c.alphaF() * w;
        m.b += c.blueF() * c.alphaF() * w;
        m.a += c.alphaF() * w;
    };
    add(stops.first().second, std::clamp(stops.first().first, 0.0, 1.0));
    for (qsizetype i = 1; i < stops.size(); ++i) {
        // The weights add up to 1: stops at 0.2 and 0.6 give pads of 0.2 and 0.4 and a stretch of
        // 0.4, split evenly between its ends.
        const double w = std::max(0.0, std::min(stops[i].first, 1.0) - std::max(stops[i - 1].first, 0.0));
        add(stops[i - 1].second, w / 2);
        add(stops[i].second, w / 2);
    }
    add(stops.last().second, 1.0 - std::clamp(stops.last().first, 0.0, 1.0));
    return m;
}

// Claims every paint feature so that QPainter hands over shapes with their transform, brush and
// opacity instead of emulating them; paintShape reads these from the state at each draw. Device
// units are metafile units, while the scratch images use the smaller probe scale.
class RecordingEngine : public QPaintEngine {
public:
    explicit RecordingEngine(QSize frame)
        : QPaintEngine(QPaintEngine::AllFeatures),
          writer_(frame, kFrameUnits),
          frame_(QRectF(QPointF(0, 0), QSizeF(frame))),
          probeScale_(double(kProbeSide) / std::max(frame.width(), frame.height())),
          canvas_(std::max(1, int(std::ceil(frame.width() * probeScale_))),
                  std::max(1, int(std::ceil(frame.height() * probeScale_))), QImage::Format_ARGB32_Premultiplied),
          mask_(canvas_.size(), QImage::Format_ARGB32_Premultiplied),
          paint_(canvas_.size(), QImage::Format_ARGB32_Premultiplied) {
        canvas_.fill(Qt::transparent);
    }

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    Type type() const override { return QPaintEngine::User; }

    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { refuse(QStringLiteral("a raster image")); }
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {
        refuse(QStringLiteral("a raster image"));
    }
    void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {
        refuse(QStringLiteral("a raster image"));
    }

    void drawPath(const QPainterPath& path) override { paintShape(path, true); }

    // A polyline is left open and can only be stroked; the other modes are closed and may be
    // filled too, with the winding rule for all but OddEvenMode.
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override {
        if (count < 2) return;
        QPainterPath path;
        path.moveTo(points[0]);
        for (int i = 1; i < count; ++i) path.lineTo(points[i]);
        if (mode != PolylineMode) path.closeSubpath();
        path.setFillRule(mode == OddEvenMode ? Qt::OddEvenFill : Qt::WindingFill);
        paintShape(path, mode != PolylineMode);
    }

    WmfWriter& writer() { return writer_; }
    const QImage& canvas() const { return canvas_; }
    const QString& error() const { return error_; }

private:
    // Keeps the first reason only. Drawing goes on, and convertSvg looks at the error afterwards.
    void refuse(const QString& what) {
        if (error_.isEmpty()) error_ = QStringLiteral("contains %1, which a metafile cannot hold").arg(what);
    }

    // Fill first, then the pen's outline, as QPainter does.
    void paintShape(const QPainterPath& logical, bool fill) {
        const QTransform t = state->transform();
        const double opacity = state->opacity();
        if (fill && state->brush().style() != Qt::NoBrush) emitShape(logical, t, state->brush(), opacity);
        const QPen pen = state->pen();
        if (pen.style() == Qt::NoPen || pen.brush().style() == Qt::NoBrush) return;
        QPainterPathStroker stroker(pen);
        if (pen.isCosmetic()) {
            // A cosmetic pen's width is in device units: stroke the mapped path.
            stroker.setWidth(pen.widthF() > 0 ? pen.widthF() : 1.0);
            emitShape(stroker.createStroke(t.map(logical)), QTransform(), pen.brush(), opacity);
        } else {
            // Stroked before mapping, so a transform that scales unevenly also thickens the line
            // unevenly.
            emitShape(stroker.createStroke(logical), t, pen.brush(), opacity);
        }
    }

    // The mean premultiplied colour of `image` over the pixels that `mask_`
    // covers, and how many those are.
    static Premul meanUnderMask(const QImage& image, const QImage& mask, qint64* covered) {
        double r = 0, g = 0, b = 0, a = 0;
        qint64 n = 0;
        for (int y = 0; y < mask.height(); ++y) {
            const QRgb* m = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
            const QRgb* s = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < mask.width(); ++x) {
                if (qAlpha(m[x]) < 128) continue;
                ++n;
                r += qRed(s[x]);
                g += qGreen(s[x]);
                b += qBlue(s[x]);
                a += qAlpha(s[x]);
            }
        }
        *covered = n;
        // A shape that covers no pixel has no mean; the caller sees the zero count and falls back
        // to the gradient's stops.
        if (n == 0) return {};
        const double k = 255.0 * double(n);
        return {r / k, g / k, b / k, a / k};
    }

    // Clips the mapped shape to the frame, reduces its paint to one premultiplied colour, then
    // writes it whole if opaque or in parts blended with what lies beneath.
    void emitShape(const QPainterPath& logical, const QTransform& t, const QBrush& brush, double opacity) {
        QPainterPath device = t.map(logical);
        if (device.isEmpty()) return;
        // Nothing outside the frame may reach the file; clipping only what
        // sticks out keeps the curves' own points for everything else.
        if (!frame_.contains(device.boundingRect())) {
            QPainterPath frame;
            frame.addRect(frame_);
            const Qt::FillRule rule = device.fillRule();
            device = device.intersected(frame);
            // put chooses the polygon mode from the fill rule, so the clipped path takes on the
            // rule of the path it replaces.
            device.setFillRule(rule);
            if (device.isEmpty()) return;
        }

        const QTransform toProbe = QTransform::fromScale(probeScale_, probeScale_);
        const bool solid = brush.style() == Qt::SolidPattern;

        Premul own;
        qint64 covered = 0;
        if (!solid) {
            mask_.fill(Qt::transparent);
            QPainter m(&mask_);
            m.setTransform(toProbe);
            m.fillPath(device, Qt::white);
        }
        if (solid) {
            const QColor c = brush.color();
            own = {c.redF() * c.alphaF(), c.greenF() * c.alphaF(), c.blueF() * c.alphaF(), c.alphaF()};
        } else if (const QGradient* g = brush.gradient()) {
            // What the eye takes from a gradient is its mean over the shape it
            // fills: paint it and average the covered pixels.
            paint_.fill(Qt::transparent);
            {
                QPainter p(&paint_);
                // A gradient is defined in the shape's own coordinates, so the unmapped path is
                // filled under both transforms, t first and the probe scale second.
                p.setTransform(t * toProbe);
                p.fillPath(logical, brush);
            }
            own = meanUnderMask(paint_, mask_, &covered);
            if (covered == 0) own = gradientStopMean(*g);
        } else {
            refuse(QStringLiteral("a pattern or texture fill"));
            return;
        }
        own.r *= opacity;
        own.g *= opacity;
        own.b *= opacity;
        own.a *= opacity;
        // Also keeps the divisions by own.a below away from zero.
        if (own.a < 1.0 / 255) return;  // invisible

        const double r = own.r / own.a, g = own.g / own.a, b = own.b / own.a;
        // From here on alpha would round to 255 as a byte, so the shape counts as opaque and needs
        // no splitting.
        if (own.a >= 254.5 / 255) {
            put(device, flat(r, g, b));
            return;
        }
        // A see-through shape: each part of it is blended with the flat colour
        // that shows beneath that part, topmost first; where nothing was drawn
        // it keeps its own colour.
        QPainterPath remaining = device;
        // Black at alpha 0.25 over white gives 0 + 0.75 * 1 = 0.75, written as 191.
        const double keep = 1.0 - own.a;
        // put appends to drawn_ during this loop; counting down from the old end never reaches the
        // new parts.
        for (qsizetype i = drawn_.size() - 1; i >= 0 && !remaining.isEmpty(); --i) {
            const Drawn& under = drawn_[i];
            if (!under.bounds.intersects(remaining.boundingRect())) continue;
            const QPainterPath part = remaining.intersected(under.path);
            if (part.isEmpty()) continue;
            // Must come before put: its append may move the list's storage, after which `under` no
            // longer refers to a valid entry.
            remaining = remaining.subtracted(under.path);
            put(part, flat(own.r + keep * qRed(under.colour) / 255.0, own.g + keep * qGreen(under.colour) / 255.0,
                           own.b + keep * qBlue(under.colour) / 255.0));
        }
        if (!remaining.isEmpty()) put(remaining, flat(r, g, b));
    }

    // Rounds to the nearest byte, so 0.5 becomes 128, and clamps sums that drift past 1.
    static QRgb flat(double r, double g, double b) {
        const auto byte = [](double v) { return std::clamp(int(std::lround(v * 255)), 0, 255); };
        return qRgb(byte(r), byte(g), byte(b));
    }

    // Writes one flat-colour shape and remembers it as what later see-through
    // shapes lie on.
    void put(const QPainterPath& device, QRgb colour) {
        {
            QPainter c(&canvas_);
            c.setTransform(QTransform::fromScale(probeScale_, probeScale_));
            c.fillPath(device, QColor(colour));
        }
        // All subpaths go into one fill call, since holes come from how the rings overlap under
        // the fill rule. Curves become polygons in metafile units, and their points are rounded to
        // whole units.
        QList<QList<QPoint>> rings;
        for (const QPolygonF& poly : device.toSubpathPolygons()) {
            QList<QPoint> ring;
            ring.reserve(poly.size());
            for (const QPointF& p : poly) ring.append(QPoint(int(std::lround(p.x())), int(std::lround(p.y()))));
            rings.append(std::move(ring));
        }
        writer_.fill(rings, colour, device.fillRule() == Qt::OddEvenFill ? WmfWriter::Alternate : WmfWriter::Winding);
        drawn_.append({device, device.boundingRect(), colour});
    }

    // Kept in painting order, the last entry on top. The colour already includes whatever showed
    // through when it was written, so blending with the topmost entry is enough.
    struct Drawn {
        QPainterPath path;
        QRectF bounds;
        QRgb colour;
    };
    QList<Drawn> drawn_;
    WmfWriter writer_;
    QRectF frame_;
    // Declared before the images because members are initialised in this order and canvas_ is
    // sized from it.
    double probeScale_;
    QImage canvas_;  // everything drawn so far, in flat colours
    QImage mask_;    // the current shape's coverage
    QImage paint_;   // the current shape's own paint
    QString error_;
};

// Reports the frame's size at kFrameUnits dots per inch, so 1440 units measure 1440 * 25.4 / 1440
// = 25.4 mm, returned as 25. It owns the engine, so the results can still be read after the
// painter has ended.
class RecordingDevice : public QPaintDevice {
public:
    explicit RecordingDevice(QSize frame) : frame_(frame), engine_(frame) {}
    QPaintEngine* paintEngine() const override { return const_cast<RecordingEngine*>(&engine_); }
    RecordingEngine& engine() { return engine_; }

protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth: return frame_.width();
        case PdmHeight: return frame_.height();
        case PdmWidthMM: return int(std::lround(frame_.width() * 25.4 / kFrameUnits));
        case PdmHeightMM: return int(std::lround(frame_.height() * 25.4 / kFrameUnits));
        case PdmNumColors: return std::numeric_limits<int>::max();
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return kFrameUnits;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    QSize frame_;
    mutable RecordingEngine engine_;
};

// Global because a Qt message handler is a plain function with no place for user data. It keeps
// the first warning from parsing or rendering until convertSvg clears it.
QString g_svgWarning;

void captureSvgWarnings(QtMsgType type, const QMessageLogContext& ctx, const QString& msg) {
    if (type != QtDebugMsg && type != QtInfoMsg && g_svgWarning.isEmpty()) {
        Q_UNUSED(ctx);
        g_svgWarning = msg;
    }
}

}  // namespace

QString unsupportedSvgFeature(const QByteArray& svg) {
    static const QRegularExpression element(
        QStringLiteral("<\\s*(clipPath|mask|filter|pattern|image|foreignObject)\\b"));
    static const QRegularExpression property(QStringLiteral("\\b(clip-path|mask|filter)\\s*[=:]"));
    const QString text = QString::fromUtf8(svg);
    if (const auto m = element.match(text); m.hasMatch()) return QStringLiteral("<%1>").arg(m.captured(1));
    if (const auto m = property.match(text); m.hasMatch()) return QStringLiteral("the %1 property").arg(m.captured(1));
    return {};
}

SvgConversion convertSvg(const QByteArray& svg) {
    SvgConversion out;
    if (const QString f = unsupportedSvgFeature(svg); !f.isEmpty()) {
        out.error = QStringLiteral("uses %1, which the SVG renderer ignores").arg(f);
        return out;
    }
    // The renderer reports what it does not understand as warnings and then
    // draws without it: such a picture would come out wrong, so it is refused.
    g_svgWarning.clear();
    // The handler is process-wide, so it is swapped in only around parsing and rendering and put
    // back before any return.
    const QtMessageHandler previous = qInstallMessageHandler(captureSvgWarnings);
    QSvgRenderer renderer(svg);
    qInstallMessageHandler(previous);
    if (!renderer.isValid()) {
        out.error = QStringLiteral("is not a valid SVG file");
        return out;
    }
    QRectF box = renderer.viewBoxF();
    if (box.isEmpty()) box = QRectF(QPointF(0, 0), QSizeF(renderer.defaultSize()));
    if (box.isEmpty()) {
        out.error = QStringLiteral("has an empty view box");
        return out;
    }
    const double longSide = std::max(box.width(), box.height());
    // A 200 by 100 box becomes 1440 by 720. The lower bound of 1 keeps a very narrow picture from
    // rounding to a zero side: 1 by 5000 gives 0.288.
    const QSize frame(std::max(1, int(std::lround(kFrameUnits * box.width() / longSide))),
                      std::max(1, int(std::lround(kFrameUnits * box.height() / longSide))));
    RecordingDevice device(frame);
    qInstallMessageHandler(captureSvgWarnings);
    {
        // The painter must end before the results are read; it ends with this block.
        QPainter p(&device);
        renderer.render(&p, QRectF(QPointF(0, 0), QSizeF(frame)));
    }
    qInstallMessageHandler(previous);
    if (!g_svgWarning.isEmpty()) {
        out.error = QStringLiteral("is not fully understood by the SVG renderer: %1").arg(g_svgWarning);
        return out;
    }
    if (!device.engine().error().isEmpty()) {
        out.error = device.engine().error();
        return out;
    }
    out.shapes = device.engine().writer().shapeCount();
    if (out.shapes == 0) {
        out.error = QStringLiteral("draws nothing");
        return out;
    }
    // Reached only when every check has passed, so wmf stays empty on failure.
    out.wmf = device.engine().writer().finish();
    out.flat = device.engine().canvas();
    return out;
}

}  // namespace mkmedia
