#pragma once
// Writes Windows metafiles made of filled polygons: a placeable header, an
// anisotropic window of the picture's frame, one null pen, and one solid brush
// per run of polygons of the same colour. That is all the converted art needs,
// and every reader of metafiles understands it.
#include <QByteArray>
#include <QColor>
#include <QList>
#include <QPoint>
#include <QSize>

namespace mkmedia {

class WmfWriter {
public:
    enum FillMode { Alternate = 1, Winding = 2 };

    // `frame` is the picture's size in metafile units; `unitsPerInch` goes
    // into the placeable header and sets the picture's natural size.
    WmfWriter(QSize frame, int unitsPerInch);

    // One filled shape: several closed polygons filled together with one rule
    // (a letter's counter, a ring). Degenerate rings are dropped; a shape that
    // is left with nothing writes nothing.
    void fill(const QList<QList<QPoint>>& rings, QRgb colour, FillMode mode);

    int shapeCount() const { return shapes_; }
    QByteArray finish() const;

private:
    void record(quint16 function, const QList<qint16>& params);

    QSize frame_;
    int unitsPerInch_;
    QByteArray body_;
    quint32 maxRecordWords_ = 0;
    int shapes_ = 0;
    bool haveBrush_ = false;
    int brushSlot_ = 0;
    QRgb brushColour_ = 0;
    FillMode fillMode_ = Alternate;
};

}  // namespace mkmedia
