#pragma once
// Windows metafiles (.wmf), with or without the placeable header, replayed
// onto a QPainter.
//
// parse() interprets the records once: it follows the device context (mapping
// mode, window and viewport, selected objects, saved states, clipping) and
// keeps a compact list of drawing operations in the picture's own unit frame.
// draw() only replays that list, so a picture is cheap to draw again at any
// size.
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
    // Whether the data starts as a metafile does (a placeable header or a
    // metafile header): such data is a metafile or nothing, never an image.
    static bool hasSignature(const QByteArray& data);

    // Draws the picture scaled to fill `target` (in the painter's coordinates).
    // Nothing is drawn outside `target`.
    void draw(QPainter& painter, const QRectF& target) const;

    // The number of records read before the end record, the end of the data
    // or the first record that could not be read.
    int recordCount() const;

    // The size of the picture's box in the file's own units (empty for a
    // metafile that draws nothing): what draw() stretches over its target.
    QSizeF frameSize() const;

    struct Impl;
    explicit Metafile(std::shared_ptr<const Impl> impl) : impl_(std::move(impl)) {}

private:
    std::shared_ptr<const Impl> impl_;
};

}  // namespace platform
