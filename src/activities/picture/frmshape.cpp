#include "activities/picture/frmshape.h"

#include <algorithm>

#include "activities/board/board_parts.h"
#include "activities/picture/shapes_draw.h"
#include "platform/screen.h"
#include "shell/media.h"
#include "shell/options.h"
#include "shell/session.h"

namespace activities {

using platform::whole;

namespace {

const std::array<QColor, FrmShape::kColors> kColorTable = {
    QColor(0x0000FF), QColor(0xFF0000), QColor(0xFFFF00), QColor(0x00C000), QColor(0xC000C0), QColor(0xFFFFFF),
};

PictureActivity::Setup setup() {
    return {.caption = QStringLiteral("Plinkett - Shapes"),
            .helpTopic = 4,
            .backColor = QColor(0x0000FF),
            .mode = &shell::options().shaMode,
            .board = PictureActivity::Board::Dealt,
            .cells = FrmShape::kCells};
}

DealtBoard::Options options() {
    shell::OptionState& o = shell::options();
    return {&o.shaShowNames, &o.shaShowQuiz, &o.shaShuffle};
}

}  // namespace

const std::array<QColor, FrmShape::kColors>& FrmShape::colorTable() { return kColorTable; }

FrmShape::FrmShape() : DealtBoard(setup(), options()) {
    setObjectName(QStringLiteral("frmShape"));
    fraOptions->setBackColor(QColor(0x0000FF));

    // Created back to front: the bottom centre rectangle lies behind the panel.
    shpCenter = makeSolidRect(this, QStringLiteral("shpCenter"), QColor(0xC0C0FF));

    piccenter = new platform::PictureBox(this);
    piccenter->setObjectName(QStringLiteral("piccenter"));
    piccenter->setBackColor(Qt::black);
    piccenter->setPicture(platform::Picture::fromResource(QStringLiteral(":/activities/shapes/center.svg")));
    makeQuestionDisplay(piccenter);

    makeCells(QColor(0x80FFFF));
    for (int p = 1; p <= kCells; ++p) picHidden[p]->setForeColor(Qt::black);
}

// ------------------------------------------------------------------- Open

void FrmShape::loadItems() {
    readQuizSounds();
    for (int k = 1; k <= kCells; ++k) nameSound[k] = shell::readWhole(QString::fromLatin1(shapeName(shapeOf(k)).sound));
}

// ----------------------------------------------------------------- Layout

void FrmShape::layout() {
    layoutFrame();
    // Three to a row: columns at 2U, 14U and 26U, the centre picture in the
    // middle of the second row and the buttons' box in the middle of the third.
    const double cellHeight = showNames() ? whole(6.5 * V) : 8 * V;
    layoutRing({2.0 * U,
                double(whole(0.5 * V)),
                12.0 * U,
                cellHeight,
                0.95 * shell::runValues().scaleFactor * kNameLabelPoints,
                {{5, piccenter}, {8, shpCenter}}});
    // The shapes are drawn in pixels.
    for (int p = 1; p <= kCells; ++p) picHidden[p]->setScale(0, 0, picHidden[p]->width(), picHidden[p]->height());
    platform::PictureBox::readyDrawings({picHidden.begin() + 1, picHidden.end()});
    placeQuizControls(shpCenter, piccenter, 0.75);
}

// ------------------------------------------------------------------- Deal

void FrmShape::drawItem(int p, int k) {
    // A fresh colour for every cell: two cells may share one.
    cellColor[p] = kColorTable[std::clamp(platform::intFloor(shell::rnd() * kColors), 0, kColors - 1)];
    drawShapeCell(*picHidden[p], shapeOf(k), cellColor[p]);
}

// ------------------------------------------------------- Quiz and answers

QString FrmShape::itemName(int k) const { return QString::fromLatin1(shapeName(shapeOf(k)).word); }

void FrmShape::sayItem(int k) {
    if (k >= 1 && k <= kCells) shell::play(nameSound[k]);
}

}  // namespace activities
