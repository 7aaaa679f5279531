#pragma once
// A picture a control shows: a metafile, a bitmap or a compiled-in SVG.
// It keeps its own shape in a box of any other shape (centred, the box's
// colour around it) unless the window asks for it to be stretched or to
// cover the box. Cheap to copy (shared data).
#include <QColor>
#include <QImage>
#include <QRectF>
#include <QRegion>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

class QPainter;
namespace platform {

class Metafile;
class VectorArt;

class Picture {
public:
    // How a picture goes into a box of another shape.
    enum class Fit {
        Keep,     // as large as fits, its shape kept, centred
        Stretch,  // fills the box exactly, whatever the two shapes
        Cover,    // fills the box, its shape kept; what overhangs is cut off
    };

    Picture() = default;
    // A data file: Windows metafile or bitmap (or anything QImage reads).
    // Missing or unreadable: a null picture, which draws nothing.
    static Picture fromFile(const QString& path);
    static Picture fromData(const QByteArray& data);
    // A compiled-in resource (":/..."), SVG or raster. An SVG loads the SVG
    // module (modules.h) the first time; without it, a null picture.
    static Picture fromResource(const QString& resourcePath);
    static Picture fromImage(const QImage& image);

    // The bitmap of a picture made from an image (null for the other kinds).
    const QImage& image() const { return image_; }
    bool isNull() const { return !wmf_ && image_.isNull() && !svg_; }
    // Drawn by the vector renderer (an SVG), which costs far more than a copy.
    bool isVector() const { return svg_ != nullptr; }
    // A metafile, replayed record by record at every draw.
    bool isMetafile() const { return wmf_ != nullptr; }
    // Its own size in any unit: only the ratio of width to height counts.
    // Empty for a null picture.
    QSizeF naturalSize() const;
    // Where the picture lands in `box` (for Cover, larger than the box).
    QRectF placeIn(const QRectF& box, Fit fit) const;
    // Draws into `box` (painter coordinates); nothing lands outside it.
    void draw(QPainter& painter, const QRectF& box, Fit fit = Fit::Keep) const;
    bool operator==(const Picture& o) const {
        return wmf_ == o.wmf_ && svg_ == o.svg_ && image_.cacheKey() == o.image_.cacheKey();
    }

private:
    std::shared_ptr<const Metafile> wmf_;
    std::shared_ptr<const VectorArt> svg_;
    QImage image_;
};

// Draws each picture (keeping its shape) into an image of the given size in
// logical pixels, made at `devicePixelRatio` device pixels per logical pixel
// so that it stays crisp on a high-density screen; spread over the
// processor's cores (the jobs of one picture on one thread). The images draw the same as the pictures at that size
// but cost only a copy when painted, so a window can prepare its art before
// it is first shown.
std::vector<Picture> rasterize(const std::vector<std::pair<Picture, QSize>>& jobs, double devicePixelRatio = 1.0);

// A vector picture or a metafile drawn once into an image of one box's size,
// ahead of the paint that needs it (a window built before it is shown): that
// paint then costs a copy. A paint of any other picture, box size, fit or
// background draws the picture itself, as does one without a copy.
struct PictureCopyJob;
class PictureCopy {
public:
    // Draws `picture` into `box`, over `back` (a box's own opaque colour, or
    // none): the copy, when it was made of this picture for a box of this
    // size, this fit and this background, else the picture itself.
    void draw(QPainter& painter, const Picture& picture, const QRectF& box, Picture::Fit fit,
              const QColor& back = QColor()) const;
    // The copy alone, when it is there, into `only` (the paint's region;
    // a window's copy over its whole face then goes in one plain copy of
    // pixels per rectangle, not through the region as a clip): whether it drew.
    bool drawCopy(QPainter& painter, const Picture& picture, const QRectF& box, Picture::Fit fit, const QColor& back,
                  const QRegion& only) const;
    void clear() { *this = PictureCopy(); }
    // Drops a copy made for another box size (a box resized); a widget's
    // first show tells it the size it already had, which keeps the copy.
    void keepOnlyFor(const QSizeF& box) {
        if (box != box_) clear();
    }

private:
    friend void makeCopies(const std::vector<PictureCopyJob>& jobs, double devicePixelRatio);
    // Whether the copy is of this picture, box, fit and background, for this device.
    bool fits(const QPainter& painter, const Picture& picture, const QRectF& box, Picture::Fit fit,
              const QColor& back) const;
    Picture of_;
    QSizeF box_;
    Picture::Fit fit_ = Picture::Fit::Keep;
    QColor back_;
    // The copy covers the part of the box the picture covers, from here.
    QPoint at_;
    Picture copy_;
};

// One copy to make: `picture` in a box of `box`'s size, into `into`, over
// `back` when the box is filled with that opaque colour (the copy is then
// opaque). A vector picture is copied over `back` when it is given, a
// metafile only over its box's colour: some of its records act on the
// pixels under them, and its text is smoothed against them.
struct PictureCopyJob {
    PictureCopy* into;
    Picture picture;
    QSizeF box;
    Picture::Fit fit;
    QColor back = QColor();
};
// Makes the copies at that many device pixels per logical pixel, spread over
// the processor's cores (the copies of one picture on one thread); a job whose
// picture is neither a vector picture nor a metafile over an opaque colour, or
// whose box is empty or not of whole pixels, makes none (and clears what it had).
void makeCopies(const std::vector<PictureCopyJob>& jobs, double devicePixelRatio);

// The pixel size of an image of `logical` size at that ratio.
QSize devicePixelSize(const QSize& logical, double devicePixelRatio);

}  // namespace platform
