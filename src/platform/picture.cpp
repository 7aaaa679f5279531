#include "platform/picture.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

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

}  // namespace platform
