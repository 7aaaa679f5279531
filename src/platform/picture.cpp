#include "platform/picture.h"

#include <QFile>
#include <QPainter>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <thread>

#include "platform/files.h"
#include "platform/metafile.h"
#include "platform/modules.h"

namespace platform {

Picture Picture::fromFile(const QString& path) { return fromData(readWholeFile(path)); }

Picture Picture::fromData(const QByteArray& data) {
    Picture p;
    if (data.isEmpty()) return p;
    if (Metafile::hasSignature(data)) {
        p.wmf_ = Metafile::parse(data);
        return p;
    }
    p.image_.loadFromData(data);
    // A damaged bitmap can decode to an indexed image whose pixels name colours
    // its table does not have; drawing it would read past the table. Every
    // index gets a colour (the missing ones transparent).
    const int needed = p.image_.format() == QImage::Format_Indexed8 ? 256 : p.image_.depth() == 1 ? 2 : 0;
    if (p.image_.colorCount() < needed) p.image_.setColorCount(needed);
    return p;
}

Picture Picture::fromResource(const QString& resourcePath) {
    Picture p;
    if (!QFile::exists(resourcePath)) return p;
    if (resourcePath.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
        if (const SvgModule* m = svgModule()) p.svg_ = m->load(resourcePath);
        return p;
    }
    QFile f(resourcePath);
    if (f.open(QIODevice::ReadOnly)) return fromData(f.readAll());
    return p;
}

Picture Picture::fromImage(const QImage& image) {
    Picture p;
    p.image_ = image;
    return p;
}

QSizeF Picture::naturalSize() const {
    if (wmf_) return wmf_->frameSize();
    if (svg_) return svg_->viewBox().size();
    if (!image_.isNull()) return image_.deviceIndependentSize();
    return QSizeF();
}

QRectF Picture::placeIn(const QRectF& box, Fit fit) const {
    const QSizeF own = naturalSize();
    if (fit == Fit::Stretch || own.isEmpty() || box.isEmpty()) return box;
    const double sx = box.width() / own.width(), sy = box.height() / own.height();
    const double s = fit == Fit::Keep ? std::min(sx, sy) : std::max(sx, sy);
    QSizeF size(own.width() * s, own.height() * s);
    // The side that fits is the box's own, exactly, so a picture of the box's
    // shape is not shifted by rounding.
    if (fit == Fit::Keep ? sx <= sy : sx >= sy)
        size.setWidth(box.width());
    else
        size.setHeight(box.height());
    return QRectF(box.center().x() - size.width() / 2, box.center().y() - size.height() / 2, size.width(),
                  size.height());
}

void Picture::draw(QPainter& painter, const QRectF& box, Fit fit) const {
    if (box.isEmpty() || isNull()) return;
    const QRectF target = placeIn(box, fit);
    // An SVG shows nothing outside its own frame, as in a browser (drawn
    // there, it would spill over a button's edge); a covering picture
    // nothing outside its box. Clipped at whole pixels, as a copy is.
    const bool clip = (fit == Fit::Cover && target != box) || svg_;
    if (clip) {
        painter.save();
        painter.setClipRect(fit == Fit::Cover ? box : QRectF(target.toAlignedRect()), Qt::IntersectClip);
    }
    if (wmf_) {
        wmf_->draw(painter, target);
    } else if (svg_) {
        svg_->render(painter, target);
    } else {
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, image_);
        painter.restore();
    }
    if (clip) painter.restore();
}

QSize devicePixelSize(const QSize& logical, double devicePixelRatio) {
    const double r = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    return QSize(int(std::ceil(logical.width() * r - 1e-9)), int(std::ceil(logical.height() * r - 1e-9)));
}

namespace {

// Runs job(0) .. job(count - 1) spread over the processor's cores.
void onEveryCore(size_t count, const std::function<void(size_t)>& job) {
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i = next++; i < count; i = next++) job(i);
    };
    const size_t threads = std::min<size_t>(std::max(1u, std::thread::hardware_concurrency()), count);
    std::vector<std::thread> pool;
    for (size_t t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    for (std::thread& t : pool) t.join();
}

// Runs job(i) for every picture, spread over the processor's cores; the jobs
// of one picture run one after another on one thread, since the vector
// renderer of a picture keeps its state while it draws and must not draw on
// two threads at once.
void forEachPictureOnEveryCore(const std::vector<const Picture*>& pictures, const std::function<void(size_t)>& job) {
    std::vector<std::vector<size_t>> byPicture;
    for (size_t i = 0; i < pictures.size(); ++i) {
        auto same = std::find_if(byPicture.begin(), byPicture.end(),
                                 [&](const std::vector<size_t>& g) { return *pictures[g.front()] == *pictures[i]; });
        if (same == byPicture.end())
            byPicture.push_back({i});
        else
            same->push_back(i);
    }
    onEveryCore(byPicture.size(), [&](size_t k) {
        for (size_t i : byPicture[k]) job(i);
    });
}

// Draws the part `part` (logical pixels) of the picture, as it lands in a box
// of `box`'s size, into the image (of that part's size), over `back` or, with
// none, over transparency. A metafile is drawn as a box paints it: unsmoothed.
void drawInto(QImage& img, const Picture& picture, const QSizeF& box, const QRect& part, Picture::Fit fit,
              const QColor& back = QColor()) {
    img.fill(back.isValid() ? back : QColor(Qt::transparent));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, !picture.isMetafile());
    p.translate(-part.topLeft());
    picture.draw(p, QRectF(QPointF(0, 0), box), fit);
}

// Whether a copy of the job's picture paints what the picture itself would.
bool opaque(const QColor& back) { return back.isValid() && back.alpha() == 255; }

bool copiable(const PictureCopyJob& j) { return j.picture.isVector() || (j.picture.isMetafile() && opaque(j.back)); }

double ratioOrOne(double devicePixelRatio) { return devicePixelRatio > 0 ? devicePixelRatio : 1.0; }

}  // namespace

std::vector<Picture> rasterize(const std::vector<std::pair<Picture, QSize>>& jobs, double devicePixelRatio) {
    const double dpr = ratioOrOne(devicePixelRatio);
    std::vector<Picture> out(jobs.size());
    std::vector<const Picture*> pictures;
    for (const auto& j : jobs) pictures.push_back(&j.first);
    forEachPictureOnEveryCore(pictures, [&](size_t i) {
        const auto& [picture, size] = jobs[i];
        if (picture.isNull() || size.isEmpty()) return;
        QImage img(devicePixelSize(size, dpr), QImage::Format_ARGB32_Premultiplied);
        img.setDevicePixelRatio(dpr);
        drawInto(img, picture, QSizeF(size), QRect(QPoint(), size), Picture::Fit::Keep);
        out[i] = Picture::fromImage(img);
    });
    return out;
}

void makeCopies(const std::vector<PictureCopyJob>& jobs, double devicePixelRatio) {
    const double dpr = ratioOrOne(devicePixelRatio);
    // Where each copy goes, and its image, made here on the calling thread:
    // memory taken on a helper thread comes from that thread's own heap, which
    // keeps it once it is freed, and windows are built again and again.
    std::vector<QRect> parts(jobs.size());
    std::vector<QImage> images(jobs.size());
    std::vector<const Picture*> pictures;
    for (size_t i = 0; i < jobs.size(); ++i) {
        const PictureCopyJob& j = jobs[i];
        j.into->clear();
        pictures.push_back(&j.picture);
        const QSize whole = j.box.toSize();
        // A box of fractions of a pixel would land its copy a fraction away
        // from where the picture itself is drawn.
        if (!copiable(j) || whole.isEmpty() || QSizeF(whole) != j.box) continue;
        // Only the pixels the picture covers, from a whole pixel (of the
        // device too), so that the copy lands where the picture would.
        QRect part(QPoint(), whole);
        if (dpr == 1.0) part &= j.picture.placeIn(QRectF(part), j.fit).toAlignedRect();
        if (part.isEmpty()) continue;
        parts[i] = part;
        images[i] = QImage(devicePixelSize(part.size(), dpr),
                           opaque(j.back) ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
        images[i].setDevicePixelRatio(dpr);
    }
    forEachPictureOnEveryCore(pictures, [&](size_t i) {
        if (images[i].isNull()) return;
        const PictureCopyJob& j = jobs[i];
        drawInto(images[i], j.picture, j.box, parts[i], j.fit, opaque(j.back) ? j.back : QColor());
    });
    for (size_t i = 0; i < jobs.size(); ++i) {
        if (images[i].isNull()) continue;
        const PictureCopyJob& j = jobs[i];
        j.into->copy_ = Picture::fromImage(images[i]);
        j.into->at_ = parts[i].topLeft();
        j.into->of_ = j.picture;
        j.into->box_ = j.box;
        j.into->fit_ = j.fit;
        j.into->back_ = opaque(j.back) ? j.back : QColor();
    }
}

bool PictureCopy::fits(const QPainter& painter, const Picture& picture, const QRectF& box, Picture::Fit fit,
                       const QColor& back) const {
    const QImage& img = copy_.image();
    return !img.isNull() && of_ == picture && box.size() == box_ && fit == fit_ &&
           (!back_.isValid() || back_ == back) && img.devicePixelRatio() == painter.device()->devicePixelRatioF();
}

void PictureCopy::draw(QPainter& painter, const Picture& picture, const QRectF& box, Picture::Fit fit,
                       const QColor& back) const {
    if (fits(painter, picture, box, fit, back))
        painter.drawImage(box.topLeft() + QPointF(at_), copy_.image());
    else
        picture.draw(painter, box, fit);
}

bool PictureCopy::drawCopy(QPainter& painter, const Picture& picture, const QRectF& box, Picture::Fit fit,
                           const QColor& back, const QRegion& only) const {
    if (!fits(painter, picture, box, fit, back)) return false;
    const QImage& img = copy_.image();
    const double dpr = img.devicePixelRatio();
    const QPointF at = box.topLeft() + QPointF(at_);
    // The raster engine draws through a clip of many rectangles (a window
    // less its opaque children) span by span, on its thread pool past a few
    // rows; a rectangle unclipped is a copy of rows.
    painter.save();
    painter.setClipping(false);
    for (const QRect& r : only) {
        const QRectF in = QRectF(r) & QRectF(at, img.deviceIndependentSize());
        if (in.isEmpty()) continue;
        const QRectF from((in.topLeft() - at) * dpr, in.size() * dpr);
        painter.drawImage(in, img, from);
    }
    painter.restore();
    return true;
}

}  // namespace platform
