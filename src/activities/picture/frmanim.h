#pragma once
// Animals and Sounds: one window class, configured twice. Both show eight
// pictures chosen at random from a table of sixteen; a click speaks the
// item's name and/or plays its own sound, and the quiz asks for one of the
// eight. They differ only in their table, options, colours and layout:
// Animals lays two rows of four over a blue pen, Sounds a ring of eight
// around an empty centre cell between two border strips.
#include <array>

#include "activities/board/dealtboard.h"
#include "activities/board/subjects.h"

namespace activities {

class FrmAnim : public DealtBoard {
    Q_OBJECT
public:
    enum class Activity { Animals, Sounds };

    // One row of an item table: its name, spoken name, call (the animal's
    // call, the object's sound) and picture.
    using Item = Subject;
    static constexpr int kItems = 16;                              // rows in each table
    static constexpr int kCells = 8;                               // pictures on the board
    static const std::array<Item, kItems + 1>& table(Activity a);  // rows 1..16

    explicit FrmAnim(Activity activity);

    Activity activity() const { return activity_; }

    void layout() override;

    // Controls besides the cells, their labels and the quiz word.
    std::array<platform::PictureBox*, kCells + 1> picChoice{};  // hidden store of the loaded pictures, by load slot
    platform::RectShape* shpPen = nullptr;                      // Animals only: the pen behind the grid
    platform::RectShape* shpDisplay = nullptr;                  // Animals only: the box behind lblDisplay
    std::array<platform::ImageBox*, 2> imgBorder{};             // Sounds only: the border strips

    // Load slot s (1..8): the s-th item chosen at opening.
    struct Slot {
        int item = 0;
        QString name;
        platform::SoundData nameSound, callSound;
    };
    std::array<Slot, kCells + 1> slot;

    // The sound option this window reads (Animals' or Sounds' own):
    // 0 names only, 1 sounds only, 2 names then sounds.
    int soundChoice() const;

protected:
    void loadItems() override;
    // Items are load slots: cell p shows slot order[p].
    QString itemName(int s) const override;
    // Name and/or sound of load slot s, by the sound choice.
    void sayItem(int s) override;
    void drawItem(int p, int s) override;

private:
    void layoutAnimals();
    void layoutSounds();

    Activity activity_;
};

}  // namespace activities
