#include "activities/picture/frmshape.h"

#include <algorithm>

#include "activities/picture/board_parts.h"
#include "activities/picture/shapes_draw.h"
#include "platform/screen.h"
#include "shell/media.h"
#include "shell/options.h"

namespace activities {

using platform::setTwipsGeometry;
using platform::twipsGeometry;
using platform::whole;

namespace {

// "reCTANG.wav" is found whatever the case of the file on disk.
const std::array<FrmShape::Item, FrmShape::kCells + 1> kItems = {{
    {"", ""},
    {"SQUARE", "SQUARE.wav"},
    {"RECTANGLE", "reCTANG.wav"},
    {"CIRCLE", "CIRCLE.wav"},
    {"OVAL", "OVAL.wav"},
    {"TRIANGLE", "TRIANGLE.wav"},
    {"DIAMOND", "DIAMOND.wav"},
    {"STAR", "STAR.wav"},
}};

const std::array<QColor, FrmShape::kColors> kColorTable = {
    QColor(0x0000FF), QColor(0xFF0000), QColor(0xFFFF00), QColor(0x00C000), QColor(0xC000C0), QColor(0xFFFFFF),
};

PictureActivity::Setup setup() {
    PictureActivity::Setup s;
    s.caption = QStringLiteral("Plinkett - Shapes");
    s.helpTopic = 4;
    s.backColor = QColor(0x0000FF);
    s.mode = &shell::options().shaMode;
    s.board = PictureActivity::Board::Dealt;
    s.cells = FrmShape::kCells;
    return s;
}

}  // namespace

const std::array<FrmShape::Item, FrmShape::kCells + 1>& FrmShape::table() { return kItems; }

const std::array<QColor, FrmShape::kColors>& FrmShape::colorTable() { return kColorTable; }

FrmShape::FrmShape() : PictureActivity(setup()) {
    setObjectName(QStringLiteral("frmShape"));
    fraOptions->setBackColor(QColor(0x0000FF));

    // Created back to front: the bottom centre rectangle lies behind the panel.
    shpCenter = makeSolidRect(this, QStringLiteral("shpCenter"), QColor(0xC0C0FF));

    piccenter = new platform::PictureBox(this);
    piccenter->setObjectName(QStringLiteral("piccenter"));
    piccenter->setBackColor(Qt::black);
    piccenter->setPicture(platform::Picture::fromResource(QStringLiteral(":/activities/shapes/center.svg")));
    lblDisplay = makeNameLabel(piccenter, QStringLiteral("lblDisplay"));

    for (int p = 1; p <= kCells; ++p) {
        picHidden[p] = makeCell(p, QColor(0x80FFFF));
        picHidden[p]->setForeColor(Qt::black);
        lblName[p] = makeNameLabel(this, QStringLiteral("lblName%1").arg(p));
        chooseOnClick(lblName[p], p);
    }
}

// ---------------------------------------------------------------- Options

bool FrmShape::showNames() const { return shell::options().shaShowNames == 1; }
bool FrmShape::showNameInQuiz() const { return shell::options().shaShowQuiz == 1; }
bool FrmShape::shuffles() const { return shell::options().shaShuffle == 1; }

// ------------------------------------------------------------------- Open

void FrmShape::loadItems() {
    readQuizSounds();
    for (int k = 1; k <= kCells; ++k) {
        nameText[k] = QString::fromLatin1(kItems[k].name);
        nameSound[k] = shell::readWhole(QString::fromLatin1(kItems[k].nameSound));
    }
}

// ----------------------------------------------------------------- Layout

void FrmShape::layout() {
    layoutFrame();
    const bool names = showNames();
    const double labelPoints = 0.95 * shell::options().scaleFactor * kNameLabelPoints;
    const double CH = names ? whole(6.5 * V) : 8 * V;
    double x = 2 * U, y = whole(0.5 * V);
    for (int i = 1; i <= kCells; ++i) {
        setTwipsGeometry(picHidden[i], x, y, 12 * U, CH);
        // The shapes are drawn in pixels.
        picHidden[i]->setScale(0, 0, picHidden[i]->width(), picHidden[i]->height());
        setTwipsGeometry(lblName[i], x, y + CH, twipsGeometry(picHidden[i]).width, 1.5 * V);
        lblName[i]->setFont(platform::FontSpec{QStringLiteral("Arial"), labelPoints, false});
        lblName[i]->setVisible(names);
        x = x + 12 * U;
        if (i == 4) {
            setTwipsGeometry(piccenter, x, y, twipsGeometry(picHidden[3]).width, 8 * V);
            x = x + 12 * U;
        } else if (i == 6) {
            setTwipsGeometry(shpCenter, x, y, twipsGeometry(picHidden[3]).width, 8 * V);
            x = x + 12 * U;
        }
        if (x > 31 * U) {
            // Three to a row: columns at 2U, 14U and 26U, rows 8V apart.
            x = 2 * U;
            y = whole(y + twipsGeometry(picHidden[i]).height);
            if (names) y = whole(y + twipsGeometry(lblName[i]).height);
        }
    }

    // The panel sits at the foot of the bottom centre cell, the repeat button
    // near its top.
    const platform::TRect shape = twipsGeometry(shpCenter);
    const double panelW = 8 * U, panelH = 3 * V;
    setTwipsGeometry(fraOptions, shape.left + 0.5 * (shape.width - panelW), shape.top + shape.height - panelH - 100,
                     panelW, panelH);
    placePanelButtons();
    const platform::TRect repeat = twipsGeometry(cmdRepeat);
    placeButton(cmdRepeat, shape.left + 0.5 * (shape.width - repeat.width), shape.top + 0.5 * repeat.height);

    const platform::TRect name1 = twipsGeometry(lblName[1]);
    const platform::TRect centre = twipsGeometry(piccenter);
    const double displayW = 0.75 * name1.width;
    lblDisplay->setFont(lblName[1]->fontSpec());
    setTwipsGeometry(lblDisplay, 0.5 * (centre.width - displayW), 0.5 * (centre.height - name1.height), displayW,
                     name1.height);
}

// ------------------------------------------------------------------- Deal

void FrmShape::drawCell(int p) {
    const int k = order[p];
    // A fresh colour for every cell: two cells may share one.
    cellColor[p] = kColorTable[std::clamp(platform::intFloor(shell::rnd() * kColors), 0, kColors - 1)];
    drawShapeCell(*picHidden[p], k, cellColor[p]);
    lblName[p]->setText(nameText[k]);
    lblName[p]->repaint();
}

// ------------------------------------------------------- Quiz and answers

void FrmShape::setQuestionVisible(bool quiz) { showQuizWord(quiz, showNameInQuiz(), {lblDisplay}); }

void FrmShape::writeQuestion() { writeQuizWord(lblDisplay, nameText[order[target]], showNameInQuiz()); }

void FrmShape::speakQuestion() { shell::play(nameSound[order[target]]); }

void FrmShape::answer(int p) { shell::play(nameSound[order[p]]); }

}  // namespace activities
