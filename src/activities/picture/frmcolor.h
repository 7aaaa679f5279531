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

#include "activities/board/dealtboard.h"

namespace activities {

class FrmColor : public DealtBoard {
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

    // Controls besides the cells, their labels and the quiz word.
    std::array<platform::PictureBox*, kCells + 1> picChoice{};  // picture store, by colour; 1 is the sky box
    platform::RectShape* shpSky = nullptr;                      // the blue of the sky box
    std::array<platform::PictureBox*, 2> picSun{};              // the two clouds on the sky
    platform::PictureBox* piccenter = nullptr;                  // the centre picture of the middle row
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

    // Name, half a second, name again, then the example word.
    void sayColour(int k);

protected:
    void loadItems() override;
    QString itemName(int k) const override;
    void sayItem(int k) override { sayColour(k); }
    void drawItem(int p, int k) override;
};

}  // namespace activities
