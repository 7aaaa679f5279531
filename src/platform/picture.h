#pragma once
// A picture a control shows: a metafile, a bitmap or a compiled-in SVG,
// always drawn stretched to fill its box. Cheap to copy (shared data).
#include <QImage>
#include <QRectF>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

class QPainter;
class QSvgRenderer;

namespace platform {

class Metafile;

class Picture {
public:
    Picture() = default;
    // A data file: Windows metafile or bitmap (or anything QImage reads).
    // Missing or unreadable: a null picture, which draws nothing.
    static Picture fromFile(const QString& path);
    static Picture fromData(const QByteArray& data);
    // A compiled-in resource (":/..."), SVG or raster.
    static Picture fromResource(const QString& resourcePath);
    static Picture fromImage(const QImage& image);

    // The bitmap of a picture made from an image (null for the other kinds).
    const QImage& image() const { return image_; }
    bool isNull() const { return !wmf_ && image_.isNull() && !svg_; }
    void draw(QPainter& painter, const QRectF& target) const;
    bool operator==(const Picture& o) const { return wmf_ == o.wmf_ && svg_ == o.svg_ && image_.cacheKey() == o.image_.cacheKey(); }

private:
    std::shared_ptr<const Metafile> wmf_;
    std::shared_ptr<QSvgRenderer> svg_;
    QImage image_;
};

// Draws each picture into an image of the given pixel size, spread over the
// processor's cores. The images draw the same as the pictures at that size
// but cost only a copy when painted, so a window can prepare its art before
// it is first shown.
std::vector<Picture> rasterize(const std::vector<std::pair<Picture, QSize>>& jobs);

}  // namespace platform
