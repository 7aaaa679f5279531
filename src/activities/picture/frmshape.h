#pragma once
// Shapes: seven program-drawn shapes dealt into a three-by-three ring of
// cells around a centre picture, each in a random colour. A click speaks the
// shape's name; the quiz names a shape and the child finds it.
#include <QColor>
#include <QString>

#include <array>

#include "activities/picture/pictureactivity.h"

namespace activities {

class FrmShape : public PictureActivity {
    Q_OBJECT
public:
    static constexpr int kCells = 7;
    static constexpr int kColors = 6;

    // One row of the item table; the row number is the shape kind drawn.
    struct Item {
        const char* name;       // shown under the cell and in the quiz
        const char* nameSound;  // the spoken name
    };
    static const std::array<Item, kCells + 1>& table();  // rows 1..7
    // The fill colours a dealt shape may take, index 0..5.
    static const std::array<QColor, kColors>& colorTable();

    FrmShape();

    void layout() override;

    // Controls, indexed as the window indexes them (slot 0 unused).
    std::array<platform::PictureBox*, kCells + 1> picHidden{};  // the cells, drawn in pixels
    std::array<platform::Label*, kCells + 1> lblName{};         // names under the cells
    platform::PictureBox* piccenter = nullptr;                  // centre picture of the middle row
    platform::Label* lblDisplay = nullptr;                      // the written question, in piccenter
    platform::RectShape* shpCenter = nullptr;                   // bottom centre, behind the buttons

    // Item k's name text and spoken name, read at Open.
    std::array<QString, kCells + 1> nameText;
    std::array<platform::SoundData, kCells + 1> nameSound;
    // The fill colour each cell was given by the last Deal.
    std::array<QColor, kCells + 1> cellColor;

    bool showNames() const;
    bool showNameInQuiz() const;

protected:
    void loadItems() override;
    void setQuestionVisible(bool quiz) override;
    void writeQuestion() override;
    void speakQuestion() override;
    void answer(int p) override;
    void drawCell(int p) override;
    bool shuffles() const override;
};

}  // namespace activities
