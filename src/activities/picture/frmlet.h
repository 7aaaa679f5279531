#pragma once
// Letters: the whole alphabet as a fixed board of 26 cells, five columns by
// six rows with the middle column of rows 2 to 5 left free for the buttons.
// Each cell shows its capital letter and, by the picture choice, a picture of
// a word that begins with it and the word itself. A click, or the letter
// typed in either case, enlarges the cell and speaks the letter and the word;
// the quiz speaks a letter and the child finds it.
#include <array>

#include "activities/board/fixedboard.h"

namespace activities {

class FrmLet : public FixedBoard {
    Q_OBJECT
public:
    static constexpr int kLetters = 26;
    // The X row has no picture file: its picture is drawn by the program.
    static constexpr int kXylophone = 24;

    // One row of the item table: the letter is the character 64 + i.
    struct Item {
        QString letter;  // "A"
        QString word;    // "APPLE", the name text
        int scheme = 0;  // 0: red letter box, light blue picture; 1: blue and pink
        platform::SoundData letterSound, wordSound;
    };

    FrmLet();

    void layout() override;

    // Letters picture choice: 0 letters only, 1 with pictures, 2 with pictures and words.
    int P() const;

    // Controls, indexed as the window indexes them (slot 0 unused).
    std::array<platform::PictureBox*, kLetters + 1> picHidden{};  // the cells on view (not hidden)
    std::array<platform::PictureBox*, kLetters + 1> picLetter{};  // the letter part
    std::array<platform::PictureBox*, kLetters + 1> picObject{};  // the picture part
    std::array<platform::Label*, kLetters + 1> lblName{};         // the word part
    platform::PictureBox* picObjectBig = nullptr;                 // the big cell's picture part
    platform::Label* lblNameBig = nullptr;                        // the big cell's word part
    platform::RectShape* shpCenter = nullptr;                     // the free middle column
    platform::PictureBox* picDisplay = nullptr;                   // the written quiz letter

    std::array<Item, kLetters + 1> item;  // rows 1..26

    // Cell height and width, set by layout().
    platform::Twips CH6 = 0, CW5 = 0;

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
    // A letter in either case chooses its cell; every other key is dropped.
    bool keyPress(QChar c) override;

private:
    void layoutCells();
    void layoutCentre();
};

}  // namespace activities
