#pragma once
// SVG art into Windows metafiles: the SVG is drawn through QSvgRenderer into
// a recording paint engine that turns every fill and stroke into polygons of
// one flat colour.
#include <QByteArray>
#include <QImage>
#include <QString>

namespace mkmedia {

struct SvgConversion {
    QByteArray wmf;  // empty on failure
    QString error;   // why the SVG was refused
    int shapes = 0;
    QImage flat;  // the shapes as written, at a small size, for review
};

// The metafile's frame: the longer side of the SVG's view box becomes this
// many units, which is also the header's units per inch (a picture one inch
// across). Fine enough that curves flattened to half a unit look smooth at
// any size a window shows them.
constexpr int kFrameUnits = 1440;

// The first construct in `svg` that QSvgRenderer would silently drop or that
// cannot become polygons (clip paths, masks, filters, patterns, raster images),
// or an empty string.
QString unsupportedSvgFeature(const QByteArray& svg);

SvgConversion convertSvg(const QByteArray& svg);

}  // namespace mkmedia
