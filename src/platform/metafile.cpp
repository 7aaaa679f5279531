#include "platform/metafile.h"

#include <QPainter>

namespace platform {

// Placeholder until the record interpreter lands: recognises the header only.
struct Metafile::Impl {};

std::shared_ptr<const Metafile> Metafile::parse(const QByteArray& data) {
    if (data.size() < 18) return nullptr;
    return std::make_shared<Metafile>(std::make_shared<Impl>());
}

void Metafile::draw(QPainter&, const QRectF&) const {}

}  // namespace platform
