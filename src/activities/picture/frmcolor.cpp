#include "activities/picture/frmcolor.h"

#include "activities/picture/board_parts.h"
#include "platform/screen.h"
#include "shell/media.h"
#include "shell/options.h"

namespace activities {

using platform::setTwipsGeometry;
using platform::twipsGeometry;
using platform::whole;

namespace {

const std::array<FrmColor::Item, FrmColor::kCells + 1> kItems = {{
    {"", "", "", ""},
    {"BLUE", "blue.wav", "sky.wav", ""},
    {"RED", "red.wav", "apple.wav", ":/activities/colors/red.svg"},
    {"YELLOW", "yellow.wav", "sun.wav", ":/activities/colors/yellow.svg"},
    {"GREEN", "green.wav", "tree.wav", ":/activities/colors/green.svg"},
    {"PURPLE", "purple.wav", "grapes.wav", ":/activities/colors/purple.svg"},
    {"WHITE", "white.wav", "igloo.wav", ":/activities/colors/white.svg"},
    {"BLACK", "black.wav", "bat.wav", ":/activities/colors/black.svg"},
}};

const QColor kSkyBlue(0x0000FF);

PictureActivity::Setup setup() {
    PictureActivity::Setup s;
    s.caption = QStringLiteral("Plinkett - Colors");
    s.helpTopic = 3;
    s.backColor = Qt::white;
    s.mode = &shell::options().colMode;
    s.board = PictureActivity::Board::Dealt;
    s.cells = FrmColor::kCells;
    return s;
}

}  // namespace

const std::array<FrmColor::Item, FrmColor::kCells + 1>& FrmColor::table() { return kItems; }

FrmColor::FrmColor() : PictureActivity(setup()) {
    setObjectName(QStringLiteral("frmColor"));
    // Created back to front: the strips and the bottom centre rectangle lie
    // behind everything else.
    imgBorder = makeBorderStrips(this, QStringLiteral(":/activities/colors/border.svg"));

    shpCenter = makeSolidRect(this, QStringLiteral("shpCenter"), QColor(0xFFFF80));

    piccenter = new platform::PictureBox(this);
    piccenter->setObjectName(QStringLiteral("piccenter"));
    piccenter->setBackColor(QColor(0xC0FFFF));
    piccenter->setPicture(platform::Picture::fromResource(QStringLiteral(":/activities/colors/center.svg")));
    lblDisplay = makeNameLabel(piccenter, QStringLiteral("lblDisplay"));

    for (int p = 1; p <= kCells; ++p) {
        picHidden[p] = makeCell(p, QColor(0x00FFFF));
        lblName[p] = makeNameLabel(this, QStringLiteral("lblName%1").arg(p));
        chooseOnClick(lblName[p], p);
    }

    // The picture store. Only the sky box is ever shown, in the cell of the
    // sky; a click anywhere on it means that cell.
    for (int k = 1; k <= kCells; ++k) {
        auto* store = new platform::PictureBox(this);
        store->setObjectName(QStringLiteral("picChoice%1").arg(k));
        store->hide();
        if (k != kSky) store->setPicture(platform::Picture::fromResource(QString::fromLatin1(kItems[k].picture)));
        picChoice[k] = store;
    }
    platform::PictureBox* sky = picChoice[kSky];
    sky->setBackColor(kSkyBlue);
    connect(sky, &platform::PictureBox::clicked, this, [this] { choose(skyPosition); });
    shpSky = makeSolidRect(sky, QStringLiteral("shpSky"), kSkyBlue);
    shpSky->setBorderColor(kSkyBlue);
    const platform::Picture cloud = platform::Picture::fromResource(QStringLiteral(":/activities/colors/cloud.svg"));
    for (int k = 0; k < 2; ++k) {
        picSun[k] = new platform::PictureBox(sky);
        picSun[k]->setObjectName(QStringLiteral("picSun%1").arg(k));
        picSun[k]->setBackColor(kSkyBlue);
        picSun[k]->setPicture(cloud);
        connect(picSun[k], &platform::PictureBox::clicked, this, [this] { choose(skyPosition); });
    }
}

// ---------------------------------------------------------------- Options

bool FrmColor::showNames() const { return shell::options().colShowNames == 1; }
bool FrmColor::showNameInQuiz() const { return shell::options().colShowQuiz == 1; }
bool FrmColor::shuffles() const { return shell::options().colShuffle == 1; }

// ------------------------------------------------------------------- Open

void FrmColor::loadItems() {
    readQuizSounds();
    for (int k = 1; k <= kCells; ++k) {
        colour[k].name = QString::fromLatin1(kItems[k].name);
        colour[k].nameSound = shell::readWhole(QString::fromLatin1(kItems[k].nameSound));
        colour[k].exampleSound = shell::readWhole(QString::fromLatin1(kItems[k].exampleSound));
    }
}

// ----------------------------------------------------------------- Layout

void FrmColor::layout() {
    layoutFrame();
    const bool names = showNames();
    const double labelPoints = 0.95 * shell::options().scaleFactor * kNameLabelPoints;
    double PH = whole(25 * V / 3.0);
    if (names) PH = whole(PH - 1.5 * V);

    setTwipsGeometry(imgBorder[0], 0.5 * U, 0, 4 * U, clientHeight());
    const platform::Twips borderW = twipsGeometry(imgBorder[0]).width;
    setTwipsGeometry(imgBorder[1], clientWidth() - borderW - 0.5 * U, 0, borderW, clientHeight());

    double x = 5 * U, y = 10;
    for (int p = 1; p <= kCells; ++p) {
        setTwipsGeometry(picHidden[p], x, y, 10 * U, PH);
        setTwipsGeometry(lblName[p], x, y + PH, twipsGeometry(picHidden[p]).width, 1.5 * V);
        lblName[p]->setFont(platform::FontSpec{QStringLiteral("Arial"), labelPoints, false});
        lblName[p]->setVisible(names);
        x = x + 10 * U;
        if (p == 4) {
            setTwipsGeometry(piccenter, x, y, twipsGeometry(picHidden[3]).width, 8 * V);
            x = x + 10 * U;
        } else if (p == 6) {
            setTwipsGeometry(shpCenter, x, y, twipsGeometry(picHidden[3]).width, 8 * V);
            x = x + 10 * U;
        }
        if (x > 25 * U) {
            // Three to a row: columns at 5U, 15U and 25U.
            x = 5 * U;
            y = whole(y + twipsGeometry(picHidden[p]).height);
            if (names) y = whole(y + twipsGeometry(lblName[p]).height);
        }
    }

    // The sky box takes a cell's size; Deal moves it into the sky's cell.
    const platform::TRect cell1 = twipsGeometry(picHidden[1]);
    platform::PictureBox* sky = picChoice[kSky];
    const platform::TRect skyAt = twipsGeometry(sky);
    setTwipsGeometry(sky, skyAt.left, skyAt.top, cell1.width, cell1.height);
    setTwipsGeometry(shpSky, 0, 0, cell1.width, cell1.height);
    setTwipsGeometry(picSun[0], 0.5 * cell1.width, 0, 0.4 * cell1.width, 0.5 * whole(0.4 * cell1.width));
    const platform::TRect sun = twipsGeometry(picSun[0]);
    setTwipsGeometry(picSun[1], 0.05 * cell1.width, 0.1 * cell1.height, sun.width, sun.height);

    // The panel sits at the foot of the bottom centre cell, the repeat button
    // near its top.
    const platform::TRect shape = twipsGeometry(shpCenter);
    const double panelW = 8 * U, panelH = 3 * V;
    setTwipsGeometry(fraOptions, shape.left + (shape.width - panelW) / 2, shape.top + shape.height - panelH - 100,
                     panelW, panelH);
    placePanelButtons();
    const platform::TRect repeat = twipsGeometry(cmdRepeat);
    placeButton(cmdRepeat, shape.left + (shape.width - repeat.width) / 2.0, shape.top + 0.5 * repeat.height);

    const platform::TRect name1 = twipsGeometry(lblName[1]);
    const platform::TRect centre = twipsGeometry(piccenter);
    const double displayW = 0.6 * name1.width;
    lblDisplay->setFont(lblName[1]->fontSpec());
    setTwipsGeometry(lblDisplay, (centre.width - displayW) / 2, (centre.height - name1.height) / 2.0, displayW,
                     name1.height);
}

// ------------------------------------------------------------------- Deal

void FrmColor::drawCell(int p) {
    const int k = order[p];
    if (k != kSky) {
        // The cell may have held the sky before this deal.
        picHidden[p]->show();
        picHidden[p]->setPicture(picChoice[k]->picture());
        picHidden[p]->repaint();
    } else {
        skyPosition = p;
        const platform::TRect cell = twipsGeometry(picHidden[p]);
        platform::moveTwips(picChoice[kSky], cell.left, cell.top);
        picHidden[p]->hide();
        picHidden[p]->repaint();
        picChoice[kSky]->show();
        picChoice[kSky]->repaint();
    }
    lblName[p]->setText(colour[k].name);
    lblName[p]->repaint();
}

// ------------------------------------------------------- Quiz and answers

void FrmColor::sayColour(int k) {
    if (k < 1 || k > kCells) return;
    shell::play(colour[k].nameSound);
    shell::pause(0.5);
    shell::play(colour[k].nameSound);
    shell::play(colour[k].exampleSound);
}

void FrmColor::setQuestionVisible(bool quiz) { showQuizWord(quiz, showNameInQuiz(), {lblDisplay}); }

void FrmColor::writeQuestion() { writeQuizWord(lblDisplay, colour[order[target]].name, showNameInQuiz()); }

void FrmColor::speakQuestion() { sayColour(order[target]); }

void FrmColor::answer(int p) { sayColour(order[p]); }

}  // namespace activities
