/*
 * Draws a pointing hand with QPainter and turns an image into the bytes of a Windows cursor file.
 * drawFingerCursor merges rounded rectangles into one outline, paints it and pairs the image with
 * a hot spot; cursorFile takes such a pair and appends headers, colour rows and mask rows in the
 * order the format fixes. The sizes in the headers are worked out before the first byte is
 * written.
 */
#include "art_cursor.h"

#include <QPainter>
#include <QPainterPath>

#include "output.h"

namespace mkmedia {

namespace {

QPainterPath roundedRect(double x0, double y0, double x1, double y1, double r) {
    QPainterPath p;
    p.addRoundedRect(QRectF(QPointF(x0, y0), QPointF(x1, y1)), r, r);
    return p;
}

}  // namespace

FingerCursor drawFingerCursor() {
    // Laid out on the cursor's 32-pixel grid: the index finger stands up from
    // the palm, three folded fingers sit to its right and the thumb to its left.
    QPainterPath hand = roundedRect(9.5, 1, 15, 19, 2.75);
    hand = hand.united(roundedRect(14, 10.5, 19.5, 19, 2.5));
    hand = hand.united(roundedRect(18.5, 11.5, 24, 20, 2.5));
    hand = hand.united(roundedRect(23, 13, 28.5, 21, 2.5));
    hand = hand.united(roundedRect(9.5, 15.5, 28.5, 30, 4.5));
    // Built around the origin so that the rotation turns the thumb about its own centre; the move
    // to (8.5, 19.5) applies after the rotation.
    QPainterPath thumb = roundedRect(-3.5, -2.5, 3.5, 2.5, 2.5);
    thumb = QTransform().translate(8.5, 19.5).rotate(50).map(thumb);
    hand = hand.united(thumb).simplified();

    FingerCursor c;
    c.image = QImage(kCursorSide, kCursorSide, QImage::Format_ARGB32);
    c.image.fill(Qt::transparent);
    QPainter p(&c.image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::white);
    p.drawPath(hand);
    // Creases between the folded fingers.
    p.setPen(QPen(Qt::black, 1.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(19, 13.5), QPointF(19, 17.5));
    p.drawLine(QPointF(23.5, 14.5), QPointF(23.5, 18.5));
    p.drawLine(QPointF(15, 12.5), QPointF(15, 17));
    p.end();
    c.hotSpot = QPoint(12, 1);
    return c;
}

QByteArray cursorFile(const QImage& source, QPoint hotSpot) {
    // Gives the pixels the QRgb layout with straight alpha that the row casts below rely on.
    const QImage img = source.convertToFormat(QImage::Format_ARGB32);
    const int w = img.width(), h = img.height();
    // Mask rows hold one bit per pixel, padded to 4 bytes: 32 pixels take 4 bytes, 33 take 8.
    const int andStride = ((w + 31) / 32) * 4;
    const quint32 xorBytes = quint32(w) * quint32(h) * 4;
    const quint32 andBytes = quint32(andStride) * quint32(h);
    const quint32 dibBytes = 40 + xorBytes + andBytes;

    QByteArray out;
    put16(out, 0);  // reserved
    put16(out, 2);  // cursor
    put16(out, 1);  // one image
    // One byte cannot hold 256, which the format writes as 0.
    out.append(char(w >= 256 ? 0 : w));
    out.append(char(h >= 256 ? 0 : h));
    out.append(char(0));  // colour count
    out.append(char(0));
    // In a cursor these two words hold the hot spot, where an icon has planes and bit count.
    put16(out, quint16(hotSpot.x()));
    put16(out, quint16(hotSpot.y()));
    put32(out, dibBytes);
    put32(out, 6 + 16);

    put32(out, 40);
    put32(out, quint32(w));
    put32(out, quint32(2 * h));  // the colour image and the mask, stacked
    put16(out, 1);
    put16(out, 32);
    put32(out, 0);  // no compression
    put32(out, xorBytes + andBytes);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    for (int y = h - 1; y >= 0; --y) {  // bottom-up
        const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            out.append(char(qBlue(row[x])));
            out.append(char(qGreen(row[x])));
            out.append(char(qRed(row[x])));
            out.append(char(qAlpha(row[x])));
        }
    }
    for (int y = h - 1; y >= 0; --y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        QByteArray bits(andStride, '\0');
        // A set bit lets the screen show through; pixel 10 is bit 0x20 of byte 1.
        for (int x = 0; x < w; ++x)
            if (qAlpha(row[x]) < 128) bits[x / 8] = char(uchar(bits[x / 8]) | (0x80 >> (x % 8)));
        out += bits;
    }
    return out;
}

}  // namespace mkmedia
