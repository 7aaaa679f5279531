/*
 * Paints the picture from back to front in fractions of the box's width and height, so a later
 * shape covers an earlier one and the order of the calls matters.
 */
#include "activities/board/xylophone.h"

#include <QColor>

#include "platform/controls.h"

namespace activities {

using platform::PictureBox;

void drawXylophone(PictureBox& box) {
    const double W = box.scaleWidth(), H = box.scaleHeight();
    // The pen width in the box's own units, so the bars' black frames are one
    // pen wide whatever the scale.
    const double t = box.drawWidth() / box.toPxW(1.0);
    // The rails come first so that the bars lie across them.
    box.box(0.1 * W, 0.2375 * H, 0.8 * W, 0.2625 * H, Qt::black, true);
    box.box(0.1 * W, 0.5375 * H, 0.8 * W, 0.5625 * H, Qt::black, true);
    for (int k = 0; k <= 5; ++k)
        box.box((0.05 + 0.15 * k) * W, (0.05 + 0.025 * k) * H, (0.15 + 0.15 * k) * W, (0.725 - 0.025 * k) * H,
                Qt::black, true);
    static const QColor bars[6] = {QColor(0x00FF00), QColor(0x0000FF), QColor(0xFF0000),
                                   QColor(0xFF00FF), QColor(0xFFFF00), QColor(0x00FFFF)};
    // Each colour is laid t inside its black bar, which leaves the frame showing. Bar 0 runs from
    // 0.05 to 0.725 of the height, bar 5 from 0.175 to 0.6.
    for (int k = 0; k <= 5; ++k)
        box.box((0.05 + 0.15 * k) * W + t, (0.05 + 0.025 * k) * H + t, (0.15 + 0.15 * k) * W - t,
                (0.725 - 0.025 * k) * H - t, bars[k], true);
    box.setFillColor(QColor(0xFF0000));
    box.setFillStyle(PictureBox::FillStyle::Solid);
    box.circle(0.1 * W, 0.85 * H, 0.06 * W, Qt::black);
    box.box(0.16 * W, 0.825 * H, 0.9 * W, 0.875 * H, QColor(128, 128, 0), true);
}

}  // namespace activities
