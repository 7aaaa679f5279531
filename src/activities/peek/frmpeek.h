#pragma once
// Peek-a-Boo: a house front with six framed pictures and a front door. In
// browse mode a picture (or its name) says its name. In quiz mode someone is
// at the door: a click on the door opens it for a moment to show a picture
// and say its name, and the child finds the same picture among the six, which
// may sit behind closed windows that open when clicked.
//
// The board is a dealt board of the picture framework (cell p shows item
// order[p]); the game's own forms: nothing is asked aloud at Open or after a
// right answer (the child peeks to learn the question), every sound waits,
// and there is no repeat button.
#include <array>

#include "activities/board/pictureactivity.h"
#include "activities/board/subjects.h"

namespace activities {

class FrmPeek : public PictureActivity {
    Q_OBJECT
public:
    static constexpr int kCells = 6;
    // The built-in objects are the boards' subjects, by their numbers.
    static constexpr int kObjects = kSubjects;
    using Object = Subject;
    static const std::array<Object, kObjects + 1>& objects() { return subjects(); }
    static constexpr int kXylophoneObject = subject::Xylophone;

    FrmPeek();

    void open() override;
    void layout() override;
    void rightAnswer(int p) override;
    void wrongAnswer(int p) override;
    void sayTarget(double d) override;
    void toggleMode() override;
    // A click on the door: a peek at the target.
    void peek();
    // A click on a closed window: it opens, then the cell is chosen.
    void openWindow(int p);

    // Controls, indexed as the window indexes them (slot 0 unused).
    std::array<platform::ImageBox*, kCells + 1> imgHidden{};    // the six cells, clicked
    std::array<platform::Label*, kCells + 1> lblName{};         // names under the cells
    std::array<platform::RectShape*, kCells + 1> shpBack{};     // blue frame round each cell
    std::array<platform::RectShape*, kCells + 1> Shape1{};      // cyan ground of each cell (not a Shape)
    std::array<platform::PictureBox*, kCells + 1> picWindow{};  // closed windows over the cells
    std::array<platform::Picture, kCells + 1> imgChoice;        // the six items' pictures
    platform::PictureBox* picDoor = nullptr;                    // the front door
    platform::ImageBox* imgDisplay = nullptr;                   // the target's picture behind the door
    platform::Label* lblDisplay = nullptr;                      // the target's name behind the door
    platform::RectShape* shpDisplay = nullptr;                  // the frame behind the target
    std::array<platform::ImageBox*, 2> imgWindow{};             // windows beside the door
    platform::PictureBox* picXylo = nullptr;                    // where the xylophone is drawn

    // Items 1..6, filled once at Open.
    struct Item {
        int object = 0;  // 1..53, or 0 for a custom item
        QString word;
        platform::SoundData name;
    };
    std::array<Item, kCells + 1> item;
    platform::SoundData peekSound;  // the door
    int xyloSlot = 0;               // the item slot holding the xylophone, or 0

protected:
    void loadItems() override;
    void setUp() override;
    void setQuestionVisible(bool quiz) override;
    void writeQuestion() override {}
    void speakQuestion() override;
    void answer(int p) override;
    void drawCell(int p) override;
    bool shuffles() const override;

private:
    // The xylophone's picture, drawn at a cell's size when it is one of the
    // objects.
    void drawXylophoneChoice();
    // In quiz mode with "Hide Pictures in Quiz" on: cell p's window closes.
    void closeWindow(int p);
    bool hides() const;
};

}  // namespace activities
