#include "activities/picture/frmcolor.h"

#include "activities/board/board_parts.h"
#include "platform/screen.h"
#include "shell/media.h"
#include "shell/options.h"
#include "shell/session.h"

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
    return {.caption = QStringLiteral("Plinkett - Colors"),
            .helpTopic = 3,
            .backColor = Qt::white,
            .mode = &shell::options().colMode,
            .board = PictureActivity::Board::Dealt,
            .cells = FrmColor::kCells};
}

DealtBoard::Options options() {
    shell::OptionState& o = shell::options();
    return {&o.colShowNames, &o.colShowQuiz, &o.colShuffle};
}

}  // namespace

const std::array<FrmColor::Item, FrmColor::kCells + 1>& FrmColor::table() { return kItems; }

FrmColor::FrmColor() : DealtBoard(setup(), options()) {
    setObjectName(QStringLiteral("frmColor"));
    // Created back to front: the strips and the bottom centre rectangle lie
    // behind everything else.
    imgBorder = makeBorderStrips(this, QStringLiteral(":/activities/colors/border.svg"));

    shpCenter = makeSolidRect(this, QStringLiteral("shpCenter"), QColor(0xFFFF80));

    piccenter = new platform::PictureBox(this);
    piccenter->setObjectName(QStringLiteral("piccenter"));
    piccenter->setBackColor(QColor(0xC0FFFF));
    piccenter->setPicture(platform::Picture::fromResource(QStringLiteral(":/activities/colors/center.svg")));
    makeQuestionDisplay(piccenter);

    makeCells(QColor(0x00FFFF));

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
    double cellHeight = whole(25 * V / 3.0);
    if (showNames()) cellHeight = whole(cellHeight - 1.5 * V);

    setTwipsGeometry(imgBorder[0], 0.5 * U, 0, 4 * U, clientHeight());
    const platform::Twips borderW = twipsGeometry(imgBorder[0]).width;
    setTwipsGeometry(imgBorder[1], clientWidth() - borderW - 0.5 * U, 0, borderW, clientHeight());

    // Three to a row between the strips: columns at 5U, 15U and 25U, the
    // centre picture in the middle of the second row and the buttons' box in
    // the middle of the third.
    layoutRing({5.0 * U,
                10,
                10.0 * U,
                cellHeight,
                0.95 * shell::runValues().scaleFactor * kNameLabelPoints,
                {{5, piccenter}, {8, shpCenter}}});

    // The sky box takes a cell's size; Deal moves it into the sky's cell.
    const platform::TRect cell1 = twipsGeometry(picHidden[1]);
    platform::PictureBox* sky = picChoice[kSky];
    const platform::TRect skyAt = twipsGeometry(sky);
    setTwipsGeometry(sky, skyAt.left, skyAt.top, cell1.width, cell1.height);
    // The hidden stores take a cell's size too, so that the copies of their
    // pictures made ahead are the cells' own.
    for (int k = 1; k <= kCells; ++k)
        if (k != kSky) setTwipsGeometry(picChoice[k], 0, 0, cell1.width, cell1.height);
    setTwipsGeometry(shpSky, 0, 0, cell1.width, cell1.height);
    setTwipsGeometry(picSun[0], 0.5 * cell1.width, 0, 0.4 * cell1.width, 0.5 * whole(0.4 * cell1.width));
    const platform::TRect sun = twipsGeometry(picSun[0]);
    setTwipsGeometry(picSun[1], 0.05 * cell1.width, 0.1 * cell1.height, sun.width, sun.height);

    placeQuizControls(shpCenter, piccenter, 0.6);
}

// ------------------------------------------------------------------- Deal

void FrmColor::drawItem(int p, int k) {
    if (k != kSky) {
        // The cell may have held the sky before this deal.
        picHidden[p]->show();
        picHidden[p]->setPictureOf(*picChoice[k]);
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
}

// ------------------------------------------------------- Quiz and answers

void FrmColor::sayColour(int k) {
    if (k < 1 || k > kCells) return;
    shell::play(colour[k].nameSound);
    shell::pause(0.5);
    shell::play(colour[k].nameSound);
    shell::play(colour[k].exampleSound);
}

QString FrmColor::itemName(int k) const { return colour[k].name; }

}  // namespace activities
