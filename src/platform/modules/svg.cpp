// The SVG module: vector pictures drawn by Qt SVG.
#include <QSvgRenderer>

#include "platform/modules.h"

namespace platform {

namespace {

class SvgArt : public VectorArt {
public:
    explicit SvgArt(const QString& path) : renderer_(path) {}
    bool valid() const { return renderer_.isValid(); }
    QRectF viewBox() const override { return renderer_.viewBoxF(); }
    void render(QPainter& painter, const QRectF& target) const override { renderer_.render(&painter, target); }

private:
    // Drawing changes nothing a caller sees, but Qt's renderer is not const.
    mutable QSvgRenderer renderer_;
};

const SvgModule kTable = {
    kModuleAbi,
    [](const QString& path) -> std::shared_ptr<const VectorArt> {
        auto art = std::make_shared<SvgArt>(path);
        if (!art->valid()) return nullptr;
        return art;
    },
};

}  // namespace

}  // namespace platform

PLINKETT_MODULE_EXPORT const void* plinkett_svg_module(const platform::ModuleHost* host) {
    if (!host || host->abi != platform::kModuleAbi) return nullptr;
    return &platform::kTable;
}
