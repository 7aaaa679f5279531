/*
 * Hands the file's bytes to the record interpreter once and keeps the operation list it returns,
 * which drawing then scales to the target.
 */
#include "platform/metafile.h"

#include <QPainter>

#include "platform/metafile_records.h"

namespace platform {

std::shared_ptr<const Metafile> Metafile::parse(const QByteArray& data) {
    std::shared_ptr<Impl> impl = wmf::interpret(LeBytes::of(data));
    if (!impl) return nullptr;
    return std::make_shared<Metafile>(std::move(impl));
}

bool Metafile::hasSignature(const QByteArray& data) {
    const LeBytes b = LeBytes::of(data);
    // The placeable key alone is enough here; parse() also needs a metafile header behind it, so
    // it can still return nullptr.
    return (b.has(0, 4) && b.u32(0) == wmf::kPlaceableKey) || wmf::isHeaderAt(b, 0);
}

void Metafile::draw(QPainter& painter, const QRectF& target) const {
    if (!impl_ || impl_->ops.empty() || !painter.isActive() || !target.isValid() || target.isEmpty()) return;
    wmf::replay(painter, *impl_, target);
}

int Metafile::recordCount() const { return impl_ ? impl_->records : 0; }

QSizeF Metafile::frameSize() const { return impl_ ? impl_->frame : QSizeF(); }

}  // namespace platform
