/*
 * Builds and lays out a board whose cells show items in a dealt order. Controls must be made
 * before they are placed, and cells placed before the quiz controls, which measure cell 1's label.
 * The base class's deal() fills order and calls drawCell; questions and answers then go from cell
 * to item through order.
 */
#include "activities/board/dealtboard.h"

#include "activities/board/board_parts.h"
#include "platform/screen.h"

namespace activities {

using platform::setTwipsGeometry;
using platform::twipsGeometry;
using platform::whole;

namespace {
// A null pointer counts as off, and the field is read afresh at every call.
bool isOn(const int* option) { return option && *option == 1; }
}  // namespace

DealtBoard::DealtBoard(const Setup& setup, const Options& options) : PictureActivity(setup), options_(options) {
    picHidden.assign(std::size_t(N) + 1, nullptr);
    lblName.assign(std::size_t(N) + 1, nullptr);
}

bool DealtBoard::showNames() const { return isOn(options_.showNames); }
bool DealtBoard::showNameInQuiz() const { return isOn(options_.showNameInQuiz); }
bool DealtBoard::shuffles() const { return isOn(options_.shuffle); }

void DealtBoard::makeCells(const QColor& cellBack, const QColor& nameText) {
    for (int p = 1; p <= N; ++p) {
        picHidden[p] = makeCell(p, cellBack);
        lblName[p] = makeNameLabel(this, QStringLiteral("lblName%1").arg(p), nameText);
        chooseOnClick(lblName[p], p);
    }
}

void DealtBoard::makeQuestionDisplay(QWidget* parent, std::initializer_list<QWidget*> alsoShown) {
    lblDisplay = makeNameLabel(parent, QStringLiteral("lblDisplay"));
    questionParts_.assign(alsoShown.begin(), alsoShown.end());
    questionParts_.push_back(lblDisplay);
}

// ---------------------------------------------------------------- Layout

void DealtBoard::placeCell(int p, double left, double top, double width, double height, double labelPoints) {
    setTwipsGeometry(picHidden[p], left, top, width, height);
    setTwipsGeometry(lblName[p], left, top + height, twipsGeometry(picHidden[p]).width, 1.5 * V);
    lblName[p]->setFont(platform::FontSpec{QStringLiteral("Arial"), labelPoints, false});
    lblName[p]->setVisible(showNames());
}

void DealtBoard::layoutRing(const Ring& ring) {
    const bool names = showNames();
    double y = ring.top;
    int p = 1;
    // p moves on only when a slot takes a cell: with N = 8 and slot 5 in the centre, slots 1 to 4
    // take cells 1 to 4 and slots 6 to 9 take cells 5 to 8. The loop ends once the cells run out,
    // so a box in a later slot is not placed.
    for (int slot = 1; slot <= 9 && p <= N; ++slot) {
        const int column = (slot - 1) % 3;
        const double x = ring.left + column * ring.width;
        bool skipped = false;
        for (const auto& [at, box] : ring.centre) {
            if (at != slot) continue;
            skipped = true;
            // As wide as the cells before it (the third sets the width).
            if (box) setTwipsGeometry(box, x, y, twipsGeometry(picHidden[std::min(3, N)]).width, 8 * V);
        }
        if (!skipped) placeCell(p++, x, y, ring.width, ring.cellHeight, ring.labelPoints);
        if (column == 2) {
            // p has already moved on, so p - 1 is the latest cell placed: cell 5 after slot 6 in
            // that example. The first row needs a cell, because index 0 holds null.
            const int last = p - 1;
            y = whole(y + twipsGeometry(picHidden[last]).height);
            if (names) y = whole(y + twipsGeometry(lblName[last]).height);
        }
    }
}

void DealtBoard::placeQuizControls(const QWidget* box, const QWidget* display, double displayWidth) {
    const platform::TRect shape = twipsGeometry(box);
    const double panelW = 8 * U, panelH = 3 * V;
    setTwipsGeometry(fraOptions, shape.left + 0.5 * (shape.width - panelW), shape.top + shape.height - panelH - 100,
                     panelW, panelH);
    placePanelButtons();
    const platform::TRect repeat = twipsGeometry(cmdRepeat);
    placeButton(cmdRepeat, shape.left + 0.5 * (shape.width - repeat.width), shape.top + 0.5 * repeat.height);

    const platform::TRect name1 = twipsGeometry(lblName[1]);
    const platform::TRect centre = twipsGeometry(display);
    // No left or top of display is added below, so lblDisplay must be its child. With display 4000
    // wide, a label 2000 and displayWidth 1.5, w is 3000 and the left edge 500.
    const double w = displayWidth * name1.width;
    lblDisplay->setFont(lblName[1]->fontSpec());
    setTwipsGeometry(lblDisplay, 0.5 * (centre.width - w), 0.5 * (centre.height - name1.height), w, name1.height);
}

// ------------------------------------------------------------ Operations

void DealtBoard::drawCell(int p) {
    const int k = order[p];
    drawItem(p, k);
    lblName[p]->setText(itemName(k));
    lblName[p]->repaint();
}

void DealtBoard::setQuestionVisible(bool quiz) { showQuizWord(quiz, showNameInQuiz(), questionParts_); }

// target is a cell number: with target 2 and order[2] = 5, the question is about item 5.
void DealtBoard::writeQuestion() { writeQuizWord(lblDisplay, itemName(order[target]), showNameInQuiz()); }

void DealtBoard::speakQuestion() { sayItem(order[target]); }

void DealtBoard::answer(int p) { sayItem(order[p]); }

}  // namespace activities
