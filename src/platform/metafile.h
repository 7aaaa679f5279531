#pragma once
// Windows metafiles (.wmf), with or without the placeable header, replayed
// onto a QPainter.
#include <QByteArray>
#include <QRectF>

#include <memory>

class QPainter;

namespace platform {

class Metafile {
public:
    // nullptr when the data is not a metafile at all. A damaged metafile keeps
    // the records that could be read.
    static std::shared_ptr<const Metafile> parse(const QByteArray& data);

    // Draws the picture scaled to fill `target` (in the painter's coordinates).
    void draw(QPainter& painter, const QRectF& target) const;

    struct Impl;
    explicit Metafile(std::shared_ptr<const Impl> impl) : impl_(std::move(impl)) {}

private:
    std::shared_ptr<const Impl> impl_;
};

}  // namespace platform
