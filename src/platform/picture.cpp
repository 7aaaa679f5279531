#include "platform/picture.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <atomic>
#include <thread>

#include "platform/files.h"
#include "platform/metafile.h"

namespace platform {

Picture Picture::fromFile(const QString& path) { return fromData(readWholeFile(path)); }

Picture Picture::fromData(const QByteArray& data) {
    Picture p;
    if (data.isEmpty()) return p;
    const auto u = [&](int i) { return uchar(data.at(i)); };
    const bool placeable = data.size() >= 4 && u(0) == 0xD7 && u(1) == 0xCD && u(2) == 0xC6 && u(3) == 0x9A;
    const bool plain = data.size() >= 4 && (u(0) == 1 || u(0) == 2) && u(1) == 0 && u(2) == 9 && u(3) == 0;
    if (placeable || plain) {
        p.wmf_ = Metafile::parse(data);
        return p;
    }
    p.image_.loadFromData(data);
    return p;
}

Picture Picture::fromResource(const QString& resourcePath) {
    Picture p;
    if (!QFile::exists(resourcePath)) return p;
    if (resourcePath.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
        auto r = std::make_shared<QSvgRenderer>(resourcePath);
        if (r->isValid()) p.svg_ = r;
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

void Picture::draw(QPainter& painter, const QRectF& target) const {
    if (target.isEmpty()) return;
    if (wmf_) {
        wmf_->draw(painter, target);
    } else if (svg_) {
        svg_->render(&painter, target);
    } else if (!image_.isNull()) {
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, image_);
        painter.restore();
    }
}

std::vector<Picture> rasterize(const std::vector<std::pair<Picture, QSize>>& jobs) {
    std::vector<Picture> out(jobs.size());
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i = next++; i < jobs.size(); i = next++) {
            const auto& [picture, size] = jobs[i];
            if (picture.isNull() || size.isEmpty()) continue;
            QImage img(size, QImage::Format_ARGB32_Premultiplied);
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
