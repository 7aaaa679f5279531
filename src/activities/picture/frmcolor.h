#pragma once
// Colors: seven colours, each shown by a thing of that colour (a blue sky, a
// red apple ...), dealt into a ring of cells around a centre picture between
// two border strips. A click says the colour's name twice and then the
// thing's name; the quiz asks for a colour.
//
// The sky is not a stored picture but a box of its own (a blue rectangle with
// two small clouds on it) that stands in the grid in place of the cell it is
// dealt to; that cell is hidden meanwhile.
#include <QString>

#include <array>

#include "activities/picture/pictureactivity.h"

namespace activities {

class FrmColor : public PictureActivity {
    Q_OBJECT
public:
    static constexpr int kCells = 7;
    static constexpr int kSky = 1;  // the colour whose picture is the sky box

    // One row of the colour table.
    struct Item {
        const char* name;          // shown under the picture and in the quiz
        const char* nameSound;     // the spoken colour name
        const char* exampleSound;  // the spoken name of the example thing
        const char* picture;       // compiled-in picture (none for the sky)
    };
    static const std::array<Item, kCells + 1>& table();  // rows 1..7

    FrmColor();

    void layout() override;

    // Controls, indexed as the window indexes them (slot 0 unused).
    std::array<platform::PictureBox*, kCells + 1> picHidden{};  // the visible cells
    std::array<platform::PictureBox*, kCells + 1> picChoice{};  // picture store; 1 is the sky box
    platform::RectShape* shpSky = nullptr;                      // the blue of the sky box
    std::array<platform::PictureBox*, 2> picSun{};              // the small pictures on the sky
    std::array<platform::Label*, kCells + 1> lblName{};         // names under the cells
    platform::PictureBox* piccenter = nullptr;                  // the centre cell
    platform::Label* lblDisplay = nullptr;                      // the written question, in piccenter
    platform::RectShape* shpCenter = nullptr;                   // bottom centre, behind the buttons
    std::array<platform::ImageBox*, 2> imgBorder{};             // left and right border strips

    // Colour k's name text and its two sounds, read at Open.
    struct Colour {
        QString name;
        platform::SoundData nameSound, exampleSound;
    };
    std::array<Colour, kCells + 1> colour;
    // The cell the sky box stands in.
    int skyPosition = 0;

    bool showNames() const;
    bool showNameInQuiz() const;

    // Name, half a second, name again, then the example word.
    void sayColour(int k);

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
