#include "platform/picture.h"

#include <QFile>
#include <QPainter>

#include <algorithm>
#include <atomic>
#include <cmath>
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
    const bool clip = fit == Fit::Cover && target != box;
    if (clip) {
        painter.save();
        painter.setClipRect(box, Qt::IntersectClip);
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

std::vector<Picture> rasterize(const std::vector<std::pair<Picture, QSize>>& jobs, double devicePixelRatio) {
    const double dpr = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    std::vector<Picture> out(jobs.size());
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i = next++; i < jobs.size(); i = next++) {
            const auto& [picture, size] = jobs[i];
            if (picture.isNull() || size.isEmpty()) continue;
            QImage img(devicePixelSize(size, dpr), QImage::Format_ARGB32_Premultiplied);
            img.setDevicePixelRatio(dpr);
            img.fill(Qt::transparent);
            QPainter p(&img);
            p.setRenderHint(QPainter::Antialiasing);
            picture.draw(p, QRectF(QPointF(0, 0), QSizeF(size)));
            p.end();
            out[i] = Picture::fromImage(img);
        }
    };
    const size_t threads = std::min<size_t>(std::max(1u, std::thread::hardware_concurrency()), jobs.size());
    std::vector<std::thread> pool;
    for (size_t t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    for (std::thread& t : pool) t.join();
    return out;
}

}  // namespace platform
