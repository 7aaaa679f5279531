#pragma once
// Shapes: seven program-drawn shapes dealt into a three-by-three ring of
// cells around a centre picture, each in a random colour. A click speaks the
// shape's name; the quiz names a shape and the child finds it.
#include <QColor>
#include <QString>

#include <array>

#include "activities/board/dealtboard.h"
#include "activities/picture/shapes.h"

namespace activities {

class FrmShape : public DealtBoard {
    Q_OBJECT
public:
    static constexpr int kCells = 7;
    static constexpr int kColors = 6;

    // Item k (1..7) of the board is shape k - 1.
    static Shape shapeOf(int k) { return shapeFromIndex(k - 1); }
    // The fill colours a dealt shape may take, index 0..5.
    static const std::array<QColor, kColors>& colorTable();

    FrmShape();

    void layout() override;

    platform::PictureBox* piccenter = nullptr;  // the centre picture of the middle row
    platform::RectShape* shpCenter = nullptr;   // bottom centre, behind the buttons

    // Item k's spoken name, read at Open.
    std::array<platform::SoundData, kCells + 1> nameSound;
    // The fill colour each cell was given by the last Deal.
    std::array<QColor, kCells + 1> cellColor;

protected:
    void loadItems() override;
    QString itemName(int k) const override;
    void sayItem(int k) override;
    void drawItem(int p, int k) override;
};

}  // namespace activities
