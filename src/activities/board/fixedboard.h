#pragma once
// The fixed boards (Letters, Numbers): cell i always shows item i, and an
// answer shows the big cell for a moment, an enlarged copy of the cell over
// it. What they do alike lives here: the big cell and its parts, laid out as
// twice cell 1 part for part (fonts too), placed where the board says and
// then its parts placed again there, filled, raised, shown and hidden again.
//
// A board supplies where the big cell of item i stands (bigCellAt) and what
// it shows (fillBig, and drawBig for what is drawn once it is on view).
#include <QPoint>

#include <functional>
#include <vector>

#include "activities/board/pictureactivity.h"

namespace activities {

class FixedBoard : public PictureActivity {
    Q_OBJECT
public:
    // A fixed board whatever setup.board says.
    explicit FixedBoard(Setup setup);

    // The enlarged copy of cell i (1..N): placed by bigCellAt(i), its parts
    // placed again where it stands, fillBig(i), raised and shown, drawBig(i);
    // painted at the next wait (the sound's, after an answer's sound starts).
    void showBig(int i) override;

    platform::PictureBox* picBig = nullptr;        // the enlarged cell
    platform::PictureBox* picLetterBig = nullptr;  // its letter or number

protected:
    // ---- What each board supplies.

    // The big cell's top-left corner (twips) for item i, given its size: it
    // grows right and down from the cell, but never out of the window.
    virtual QPoint bigCellAt(int i, const platform::TRect& big) const = 0;
    // Item i's colours, letter or number and parts, before the cell is shown.
    virtual void fillBig(int i) = 0;
    // What is drawn into the big cell once it is on view.
    virtual void drawBig(int) {}

    void hideBig() override;

    // ---- Building and laying out the big cell.

    // The big cell "picBig" in `back`, hidden, and its letter or number box
    // "picLetterBig", made on it by `makeBox` like the cells' own, the big
    // copy of `cell1Letter`.
    void makeBigCell(const QColor& back, platform::PictureBox* (*makeBox)(QWidget* parent),
                     const platform::PictureBox* cell1Letter);
    // Names `part` (made on picBig) and makes it the big copy of `cell1Part`.
    template <class Part>
    Part* bigPart(Part* part, const char* name, const Part* cell1Part) {
        part->setObjectName(QString::fromLatin1(name));
        parts_.push_back({part, [part, cell1Part] {
                              enlarge(part, cell1Part);
                              platform::FontSpec f = cell1Part->fontSpec();
                              f.points *= 2;
                              part->setFont(f);
                          }});
        return part;
    }
    // The big cell twice `cell1`, at the window's top left, and each part
    // twice its part of cell 1, from the top of the big cell.
    void layoutBig(const platform::PictureBox* cell1);

private:
    static void enlarge(QWidget* part, const QWidget* cell1Part);

    struct Part {
        QWidget* widget;
        std::function<void()> layout;
    };
    std::vector<Part> parts_;
};

}  // namespace activities
