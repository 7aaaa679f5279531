#pragma once
// The dealt boards (Shapes, Colors, Animals, Sounds): N cells, each with its
// name label under it, that a Deal fills in a new random order, and a quiz
// word that writes the question. What they do alike lives here: the cells
// and labels, the three display options (chosen once in the activity's
// setup, as its mode is), the three-by-three ring of cells round a centre,
// the panel and repeat button at the foot of a centre box, and the question
// written, spoken and answered through the item a cell shows.
//
// A board supplies its items: itemName(k), sayItem(k) and drawItem(p, k),
// plus its own controls, its layout and whatever else its window alone does.
#include <QColor>
#include <QString>

#include <initializer_list>
#include <utility>
#include <vector>

#include "activities/board/pictureactivity.h"

namespace activities {

class DealtBoard : public PictureActivity {
    Q_OBJECT
public:
    // The board's options: fields of shell::options(), 0 or 1.
    struct Options {
        int* showNames = nullptr;       // a name label under every cell
        int* showNameInQuiz = nullptr;  // the quiz word writes the question
        int* shuffle = nullptr;         // a right answer deals anew
    };

    DealtBoard(const Setup& setup, const Options& options);

    // Controls, indexed from 1 as the windows index them (slot 0 unused).
    std::vector<platform::PictureBox*> picHidden;  // the cells on view, which the child clicks (not hidden)
    std::vector<platform::Label*> lblName;         // the name under each cell
    platform::Label* lblDisplay = nullptr;         // the quiz word

    bool showNames() const;
    bool showNameInQuiz() const;

protected:
    // ---- What each board supplies.

    // Item k's written name (labels and quiz word).
    virtual QString itemName(int k) const = 0;
    // What a click on item k says in browse mode, and how the quiz asks for it.
    virtual void sayItem(int k) = 0;
    // Cell p now shows item k (its picture or drawing); the label follows.
    virtual void drawItem(int p, int k) = 0;

    // ---- Building the board, in the order the board stacks its controls.

    // Cells 1..N in `cellBack`, each followed by its name label in
    // `nameText`; a click on either chooses the cell.
    void makeCells(const QColor& cellBack, const QColor& nameText = Qt::black);
    // The quiz word, a name label on `parent`, shown with `alsoShown` (a box
    // behind it) in quiz mode.
    void makeQuestionDisplay(QWidget* parent, std::initializer_list<QWidget*> alsoShown = {});

    // ---- Layout.

    // Cell p at (left, top), width x height, its label under it (1.5V high,
    // Arial at labelPoints), shown when names are.
    void placeCell(int p, double left, double top, double width, double height, double labelPoints);
    // The cells in a three-by-three ring in reading order from (left, top),
    // columns `width` apart, rows a cell (and a label, with names) apart.
    // `centre` names the ring's slots (1..9) the cells skip, each with the
    // box that stands there (null: left empty), as wide as a cell and 8V high.
    struct Ring {
        double left = 0, top = 0, width = 0, cellHeight = 0, labelPoints = 0;
        std::vector<std::pair<int, QWidget*>> centre;
    };
    void layoutRing(const Ring& ring);
    // The panel at the foot of `box`, the repeat button near its top, and the
    // quiz word centred in `display`, `displayWidth` times a label wide.
    void placeQuizControls(const QWidget* box, const QWidget* display, double displayWidth);

    // ---- The operations every dealt board does alike.

    void setQuestionVisible(bool quiz) override;
    void writeQuestion() override;
    void speakQuestion() override;
    void answer(int p) override;
    void drawCell(int p) override;
    bool shuffles() const override;

private:
    Options options_;
    std::vector<QWidget*> questionParts_;
};

}  // namespace activities
