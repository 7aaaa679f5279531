#pragma once
// Numbers: a fixed board of the numbers 1 to N ("Largest Number", 1..20) in
// rows of five. Each cell shows its number and, with "Show Objects", that
// many small shapes of one random kind and colour. A click enlarges the cell
// and speaks the number (and, with "Say Objects Name", the number again with
// the shapes' name: "three", "three squares"); the quiz asks for a number,
// which it may also write and draw.
#include <array>

#include "activities/board/fixedboard.h"
#include "activities/picture/draw_fixed.h"

namespace activities {

class FrmNum : public FixedBoard {
    Q_OBJECT
public:
    static constexpr int kMaxCells = 20;
    // Object box indexes beside the cells 1..20.
    static constexpr int kQuizBox = 0;
    static constexpr int kBigBox = 21;

    FrmNum();

    void layout() override;
    // Draw objects(k): k = 0 the quiz box, 1..20 a cell, 21 the big cell.
    void drawObjects(int k);

    // Controls, indexed as the window indexes them (slot 0 unused in the cells).
    std::array<platform::PictureBox*, kMaxCells + 1> picHidden{};  // the cells on view (not hidden)
    std::array<platform::PictureBox*, kMaxCells + 1> picLetter{};  // each cell's number, named as Letters' letter part
    std::array<platform::PictureBox*, kBigBox + 1> picObject{};    // 0 quiz, 1..20 cells, 21 big
    platform::PictureBox* picdisplay = nullptr;                    // the written quiz number (Letters: picDisplay)

    // Per object box: its shape and colour number (7, 9..13).
    std::array<Shape, kBigBox + 1> objectKind{};
    std::array<int, kBigBox + 1> objectColour{};

    // Sounds: number k (1..N); singular and plural names of each shape, by Shape.
    std::array<platform::SoundData, kMaxCells + 1> numberSound;
    std::array<platform::SoundData, kShapeCount> objectSound, objectsSound;

    // Cell width and height, set by layout().
    platform::Twips CW = 0, CH = 0;

protected:
    void loadItems() override;
    void loadSounds() override;
    void setQuestionVisible(bool quiz) override;
    void writeQuestion() override;
    void speakQuestion() override;
    void answer(int i) override;
    QPoint bigCellAt(int i, const platform::TRect& big) const override;
    void fillBig(int i) override;
    void drawBig(int i) override;

private:
    // The number i again, then the singular (i = 1) or plural name of shape s.
    void sayObjects(int i, Shape s);
    bool showObjects() const;
};

}  // namespace activities
