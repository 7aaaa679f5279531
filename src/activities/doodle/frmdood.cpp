#include "activities/doodle/frmdood.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionGroupBox>

#include <algorithm>
#include <tuple>
#include <vector>

#include "activities/doodle/doodlefiles.h"
#include "platform/printer.h"
#include "platform/screen.h"
#include "platform/services.h"
#include "shell/media.h"
#include "shell/options.h"
#include "shell/session.h"

namespace activities {

using platform::setTwipsGeometry;
using platform::whole;

namespace {

// Colours 8..15 of the classic 16-colour palette.
constexpr QRgb kSwatches[FrmDood::kColours] = {0x808080, 0x0000FF, 0x00FF00, 0x00FFFF,
                                               0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
const QColor kWindowBack(255, 255, 128);
const QColor kPanelBack(0, 0, 192);

// Design fonts, before the screen scale.
constexpr double kBoardPoints = 24;
constexpr double kFramePoints = 9;

// The printed page: a scale of 850 x 1100 units (a hundredth of an inch on
// letter paper), the heading at (100, 100), the picture from (100, 200) at
// most 650 wide, keeping a margin of 100 below it.
constexpr double kPageWidth = 850, kPageHeight = 1100;
constexpr double kMargin = 100, kPictureTop = 200, kPictureWidth = 650;

// One side of the board's frame, showing a copy of its part of the hatch.
class HatchStrip : public QWidget {
public:
    explicit HatchStrip(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    QImage copy;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.drawImage(0, 0, copy);
    }
};

// The frame behind the board: a hatch over an opaque back. The board covers
// all of it but a strip on each side, and those strips show copies of the
// hatch made when the frame is laid out (frameAround). A hatch is filled line
// by line, and Qt's raster engine hands a fill of that many lines to its
// thread pool at every paint, where a copy is one blit: painted itself, the
// frame was a quarter of the window's first paint.
class HatchedShape : public platform::RectShape {
public:
    using RectShape::RectShape;
    QColor back;

    // Lays the strips round `inner` (the board, in the frame's coordinates).
    void frameAround(const QRect& inner) {
        const QRect all = rect();
        const QRect sides[] = {
            QRect(QPoint(all.left(), all.top()), QPoint(all.right(), inner.top() - 1)),
            QRect(QPoint(all.left(), inner.bottom() + 1), QPoint(all.right(), all.bottom())),
            QRect(QPoint(all.left(), inner.top()), QPoint(inner.left() - 1, inner.bottom())),
            QRect(QPoint(inner.right() + 1, inner.top()), QPoint(all.right(), inner.bottom())),
        };
        const double dpr = devicePixelRatioF();
        for (size_t i = 0; i < std::size(sides); ++i) {
            if (strips_.size() <= i) strips_.push_back(new HatchStrip(this));
            HatchStrip* strip = strips_[i];
            const QRect side = sides[i] & all;
            strip->setGeometry(side);
            strip->setVisible(!side.isEmpty());
            if (side.isEmpty()) continue;
            strip->copy = QImage(platform::devicePixelSize(side.size(), dpr), QImage::Format_RGB32);
            strip->copy.setDevicePixelRatio(dpr);
            QPainter p(&strip->copy);
            p.translate(-side.topLeft());
            paintWhole(p);
        }
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        paintWhole(p);
    }

private:
    void paintWhole(QPainter& p) const {
        p.fillRect(rect(), back);
        paintShape(p);
    }
    std::vector<HatchStrip*> strips_;
};

// A frame of colour swatches: its caption and a line round it, where the
// style puts them, painted here. The style's own frame is a picture it looks
// up by name and draws in nine scaled pieces at every paint, which made the
// two frames most of the window's first paint.
class SwatchFrame : public QGroupBox {
public:
    using QGroupBox::QGroupBox;

protected:
    void paintEvent(QPaintEvent*) override {
        QStyleOptionGroupBox opt;
        initStyleOption(&opt);
        const QRect label = style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, this);
        QRect frame = style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxFrame, this);
        // The line runs below the caption, not round it.
        if (!title().isEmpty()) frame.setTop(std::max(frame.top(), label.bottom() + 1));
        QPainter p(this);
        p.setPen(palette().color(backgroundRole()).darker(108));
        p.drawRect(frame.adjusted(0, 0, -1, -1));
        QFont bold = font();
        bold.setBold(true);
        p.setFont(bold);
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(label, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, title());
    }
};

QGroupBox* makeFrame(const QString& caption, QWidget* parent) {
    auto* f = new SwatchFrame(caption, parent);
    f->setAutoFillBackground(true);
    return f;
}

}  // namespace

const char* const FrmDood::kHeading = "My Doodle - Plinkett, Version " PLINKETT_VERSION;

QColor FrmDood::swatch(int i) { return QColor(kSwatches[std::clamp(i, 0, kColours - 1)]); }

FrmDood::FrmDood() : shell::ActivityWindow(Kind::FullScreen) {
    setObjectName(QStringLiteral("frmDood"));
    setCaption(QStringLiteral("Plinkett - Doodle"));
    setHelpTopic(8);
    setBackColor(kWindowBack);

    auto* back = new HatchedShape(this);
    back->back = QColor(0, 0, 255);
    back->setBorderColor(QColor(255, 255, 0));
    back->setFill(platform::RectShape::Fill::DiagonalCross);
    back->setFillColor(QColor(255, 255, 0));
    shpBack = back;
    shpBack->setObjectName(QStringLiteral("shpBack"));

    picBoard = new platform::PictureBox(this);
    picBoard->setObjectName(QStringLiteral("picBoard"));
    connect(picBoard, &platform::PictureBox::mouseDown, this,
            [this](int b, int, double x, double y) { strokeStart(b, x, y); });
    connect(picBoard, &platform::PictureBox::mouseMove, this,
            [this](int, int, double x, double y) { strokeMove(x, y); });
    connect(picBoard, &platform::PictureBox::mouseUp, this, [this](int b, int, double, double) { strokeEnd(b); });
    connect(picBoard, &platform::PictureBox::clicked, this, [this] {
        // A press and release that drew a stroke is not a click on the board.
        if (stroked_) return;
        hidePanel();
        picBoard->setFocus();
    });

    pnlChoice = new platform::Panel3D(this);
    pnlChoice->setObjectName(QStringLiteral("pnlChoice"));
    pnlChoice->setBackColor(kPanelBack);
    picChoice = new platform::PictureBox(pnlChoice);
    picChoice->setObjectName(QStringLiteral("picChoice"));
    linChoice = new platform::LineShape(picChoice);
    linChoice->setObjectName(QStringLiteral("linChoice"));
    spnChoice = new platform::SpinButton(pnlChoice);
    spnChoice->setObjectName(QStringLiteral("spnChoice"));
    connect(spnChoice, &platform::SpinButton::spinUp, this, [this] { thicker(); });
    connect(spnChoice, &platform::SpinButton::spinDown, this, [this] { thinner(); });

    fraColor = makeFrame(QStringLiteral("Line Colors"), this);
    fraColor->setObjectName(QStringLiteral("fraColor"));
    QPalette pal = fraColor->palette();
    pal.setColor(QPalette::Window, QColor(192, 192, 192));
    pal.setColor(QPalette::WindowText, Qt::black);
    fraColor->setPalette(pal);
    fraBColor = makeFrame(QStringLiteral("Back Colors"), this);
    fraBColor->setObjectName(QStringLiteral("fraBColor"));
    fraBColor->hide();
    for (int i = 0; i < kColours; ++i) {
        for (auto [frame, swatches, name] :
             {std::tuple{fraColor, &lblColor, "lblColor"}, std::tuple{fraBColor, &lblBColor, "lblBColor"}}) {
            auto* l = new platform::Label(frame);
            l->setObjectName(QLatin1String(name) + QString::number(i));
            l->setBackColor(swatch(i));
            l->setBorder(true);
            (*swatches)[size_t(i)] = l;
        }
        connect(lblColor[size_t(i)], &platform::Label::clicked, this, [this, i] { chooseLineColour(i); });
        connect(lblBColor[size_t(i)], &platform::Label::clicked, this, [this, i] { chooseBackColour(i); });
    }

    fraOptions = new platform::Panel3D(this);
    fraOptions->setObjectName(QStringLiteral("fraOptions"));
    fraOptions->setBackColor(kPanelBack);
    cmdOpen = platform::makeButton(fraOptions, "cmdOpen", QStringLiteral(":/activities/doodle/open.svg"));
    cmdSave = platform::makeButton(fraOptions, "cmdSave", QStringLiteral(":/activities/doodle/save.svg"));
    cmdErase = platform::makeButton(fraOptions, "cmdErase", QStringLiteral(":/activities/doodle/erase.svg"));
    cmdExit = platform::makeButton(fraOptions, "cmdExit", QStringLiteral(":/activities/icons/exit.svg"));
    cmdPrint = platform::makeButton(this, "cmdPrint", QStringLiteral(":/activities/doodle/print.svg"));
    connect(cmdOpen, &QAbstractButton::clicked, this, [this] { openDrawing(); });
    connect(cmdSave, &QAbstractButton::clicked, this, [this] { saveDrawing(); });
    connect(cmdErase, &QAbstractButton::clicked, this, [this] { erase(); });
    connect(cmdExit, &QAbstractButton::clicked, this, [this] { exit(); });
    connect(cmdPrint, &QAbstractButton::clicked, this, [this] { printDrawing(); });
}

int FrmDood::backIndex() const { return std::clamp(shell::options().doodBack, 0, kColours - 1); }
int FrmDood::lineIndex() const { return std::clamp(shell::options().doodLine, 0, kColours - 1); }
int FrmDood::penWidth() const { return std::clamp(shell::options().doodPen, kMinPen, kMaxPen); }

// ------------------------------------------------------------------ Open

void FrmDood::open() {
    setUpOnce();
    drawing = false;
    picChoice->setBackColor(swatch(backIndex()));
    picBoard->setBackColor(swatch(backIndex()));
    penSampleUpdate();
    picBoard->setForeColor(swatch(lineIndex()));
    showForm();
    picBoard->setFocus();
    // The child starts by choosing a background.
    erase();
    shell::setFingerPointer();
}

void FrmDood::setUp() {
    // Every sound is read now, so a key never waits for the disk.
    ding = shell::readWhole(QStringLiteral("ding.wav"));
    for (int i = 0; i < 26; ++i)
        charSound[size_t(i)] = shell::readWhole(QString(QChar('A' + i)) + QStringLiteral(".wav"));
    for (int d = 0; d < 10; ++d) charSound[size_t(26 + d)] = shell::readWhole(QStringLiteral("n%1.wav").arg(d));
    makeFullScreen();
    std::tie(U, V) = platform::gridUnits(clientWidth(), clientHeight());
    layout();
}

void FrmDood::layout() {
    const int scale = std::max(1, shell::runValues().scaleFactor);
    setTwipsGeometry(shpBack, 0, 0, 32 * U, 25 * V);
    setTwipsGeometry(picBoard, 0.5 * U, 0.5 * V, 31 * U, 24 * V);
    // The window made shpBack a HatchedShape.
    static_cast<HatchedShape*>(shpBack)->frameAround(picBoard->geometry().translated(-shpBack->pos()));
    picBoard->setFont(platform::FontSpec{QStringLiteral("Arial"), kBoardPoints * scale, false});

    setTwipsGeometry(pnlChoice, 32.5 * U, 0.5 * V, 7 * U, 3 * V);
    setTwipsGeometry(picChoice, U, 0.5 * V, 4 * U, 2 * V);
    setTwipsGeometry(spnChoice, 5 * U, 0.5 * V, U, 2 * V);

    setTwipsGeometry(fraColor, 32.5 * U, 4.5 * V, 7 * U, 11 * V);
    setTwipsGeometry(fraBColor, 0, 0, 7 * U, 11 * V);
    const QFont frameFont = platform::makeFont(platform::FontSpec{QStringLiteral("Arial"), kFramePoints * scale, true});
    fraColor->setFont(frameFont);
    fraBColor->setFont(frameFont);
    // Two columns (U and 4U) and four rows.
    double x = U, y = V;
    for (int i = 0; i < kColours; ++i) {
        setTwipsGeometry(lblColor[size_t(i)], x, y, 2 * U, 2 * V);
        setTwipsGeometry(lblBColor[size_t(i)], x, y, 2 * U, 2 * V);
        x += 3 * U;
        if (x > 4 * U) {
            x = U;
            y = whole(y + 2.5 * V);
        }
    }

    const double panelW = 7 * U, panelH = 6 * V;
    setTwipsGeometry(fraOptions, 36 * U - panelW / 2, clientHeight() - panelH - 100, panelW, panelH);
    setTwipsGeometry(cmdOpen, 0.5 * U, 0.5 * V, 3 * U, 2.5 * V);
    setTwipsGeometry(cmdSave, 3.75 * U, 0.5 * V, 3 * U, 2.5 * V);
    setTwipsGeometry(cmdErase, 0.5 * U, 3.25 * V, 3 * U, 2.5 * V);
    setTwipsGeometry(cmdExit, 3.75 * U, 3.25 * V, 3 * U, 2.5 * V);
    setTwipsGeometry(cmdPrint, 34.5 * U, 16 * V, 3 * U, 2.5 * V);
}

void FrmDood::penSampleUpdate() {
    const platform::TRect box = platform::twipsGeometry(picChoice);
    linChoice->setWidth(penWidth());
    linChoice->setColor(swatch(lineIndex()));
    // Centred in the box whatever the pen width.
    linChoice->setLine(0, box.height / 2, box.width, box.height / 2);
    picChoice->repaint();
}

// ------------------------------------------------------------ The panel

void FrmDood::erase() {
    fraBColor->hide();
    const platform::TRect r = platform::twipsGeometry(fraBColor);
    platform::moveTwips(fraBColor, 0.5 * (clientWidth() - r.width), 0.5 * (clientHeight() - r.height));
    fraBColor->raise();
    fraBColor->show();
}

void FrmDood::hidePanel() { fraBColor->hide(); }

void FrmDood::mousePressEvent(QMouseEvent* e) {
    // A click on the window beside the board: the child is done with the panel.
    hidePanel();
    picBoard->setFocus();
    e->accept();
}

// ----------------------------------------------------------- The colours

void FrmDood::chooseBackColour(int i) {
    shell::options().doodBack = std::clamp(i, 0, kColours - 1);
    hidePanel();
    picChoice->setBackColor(swatch(i));
    penSampleUpdate();
    // The whole board goes, an opened picture too.
    picBoard->setPicture(platform::Picture());
    picBoard->setBackColor(swatch(i));
    // The back colour also sent the text position to the top left.
    picBoard->currentX = 0;
    picBoard->currentY = 0;
    picBoard->setFocus();
}

void FrmDood::chooseLineColour(int i) {
    hidePanel();
    shell::play(ding, platform::PlayMode::NoWait);
    shell::options().doodLine = std::clamp(i, 0, kColours - 1);
    picBoard->setForeColor(swatch(i));
    penSampleUpdate();
    picBoard->setFocus();
}

void FrmDood::thinner() {
    hidePanel();
    if (penWidth() > kMinPen) {
        shell::options().doodPen = penWidth() - 1;
        penSampleUpdate();
    }
    picBoard->setFocus();
}

void FrmDood::thicker() {
    hidePanel();
    if (penWidth() < kMaxPen) {
        shell::options().doodPen = penWidth() + 1;
        penSampleUpdate();
    }
    picBoard->setFocus();
}

// --------------------------------------------------------------- Strokes

void FrmDood::strokeStart(int button, double x, double y) {
    // Only the left button draws.
    if (button != 1) return;
    drawing = true;
    stroked_ = false;
    picBoard->setDrawWidth(penWidth());
    picBoard->currentX = x;
    picBoard->currentY = y;
}

void FrmDood::strokeMove(double x, double y) {
    if (!drawing) return;
    stroked_ = true;
    // Fast movement gives straight segments between the reported positions.
    picBoard->line(picBoard->currentX, picBoard->currentY, x, y, swatch(lineIndex()));
}

void FrmDood::strokeEnd(int button) {
    if (button != 1) return;
    drawing = false;
}

// ---------------------------------------------------------------- Typing

bool FrmDood::keyPress(QChar k) {
    typeCharacter(k);
    return true;
}

void FrmDood::newLine() {
    picBoard->currentX = 0;
    const double line = picBoard->textHeight(QStringLiteral("A"));
    picBoard->currentY += line;
    // Text that reaches the bottom goes on at the top.
    if (picBoard->currentY + line > picBoard->scaleHeight()) picBoard->currentY = 0;
}

void FrmDood::typeCharacter(QChar k) {
    hidePanel();
    // Enter starts a new line; the other control keys print nothing.
    if (k == QLatin1Char('\r') || k == QLatin1Char('\n')) {
        newLine();
        return;
    }
    if (k.unicode() < 0x20 || k.unicode() == 0x7F || !k.isPrint()) return;
    if (k >= QLatin1Char('a') && k <= QLatin1Char('z')) k = k.toUpper();
    // A stroke may have left the position anywhere, even off the board;
    // a glyph that would not fit goes to the next line before it is printed.
    const QString glyph(k);
    const double width = picBoard->textWidth(glyph);
    const double boardW = picBoard->scaleWidth(), boardH = picBoard->scaleHeight();
    const double lineH = picBoard->textHeight(glyph);
    picBoard->currentX = std::clamp(picBoard->currentX, 0.0, boardW);
    picBoard->currentY = std::max(picBoard->currentY, 0.0);
    if (picBoard->currentX > 0 && picBoard->currentX + width > boardW) newLine();
    if (picBoard->currentY + lineH > boardH) picBoard->currentY = 0;
    const double x = picBoard->currentX, y = picBoard->currentY;
    picBoard->print(glyph);
    picBoard->currentX = x + width;
    picBoard->currentY = y;
    if (picBoard->currentX >= boardW) newLine();
    // Painted by the letter's sound once it has started (or when the key is
    // handled, with no sound): heard first, then seen.
    picBoard->update();
    if (shell::options().doodSay == 1) {
        if (k >= QLatin1Char('A') && k <= QLatin1Char('Z'))
            shell::play(charSound[size_t(k.unicode() - 'A')], platform::PlayMode::Wait);
        else if (k >= QLatin1Char('0') && k <= QLatin1Char('9'))
            shell::play(charSound[size_t(26 + k.unicode() - '0')], platform::PlayMode::Wait);
    }
}

// ----------------------------------------------------------------- Files

void FrmDood::saveDrawing() {
    hidePanel();
    // The bitmap first: a failure there leaves both old files whole.
    QString error;
    shell::setHourglassPointer();
    const bool saved = doodle::writeDrawing(picBoard->snapshot(), backIndex(), &error);
    shell::setFingerPointer();
    if (!saved) platform::tellParent(error, QStringLiteral("Error Saving Doodle"));
    picBoard->setFocus();
}

void FrmDood::openDrawing() {
    hidePanel();
    // Both files are read and checked before the board is touched, so a
    // bad file never costs the child the drawing on the board.
    QString error;
    const std::optional<doodle::Drawing> saved = doodle::readDrawing(&error);
    if (!saved) {
        platform::tellParent(error, QStringLiteral("Error Opening Doodle"));
        picBoard->setFocus();
        return;
    }
    chooseBackColour(saved->backIndex);
    penSampleUpdate();
    // The saved picture from the top left corner at its own size; one
    // saved on a larger screen is made smaller to fit, keeping its shape.
    const QSize board = picBoard->size();
    QImage shown(board.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    shown.fill(swatch(saved->backIndex));
    {
        QPainter p(&shown);
        QSizeF size = saved->picture.size();
        if (size.width() > board.width() || size.height() > board.height())
            size = size.scaled(QSizeF(board), Qt::KeepAspectRatio);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRectF(QPointF(0, 0), size), saved->picture);
    }
    picBoard->setPicture(platform::Picture::fromImage(shown));
    picBoard->setFocus();
}

// -------------------------------------------------------------- Printing

void FrmDood::printDrawing() {
    // The child must choose a background first.
    if (fraBColor->isVisible()) return;
    platform::MessageBox* ask = platform::services().messages;
    if (ask && ask->show(QStringLiteral("Make sure printer is on-line and ready."), QStringLiteral("Print Doodle"),
                         platform::MessageBox::OkCancel) != platform::MessageBox::ResultOk) {
        picBoard->setFocus();
        return;
    }
    platform::Printer* printer = platform::services().printer;
    if (!printer) {
        platform::tellParent(QStringLiteral("No printer is installed."), QStringLiteral("Error Printing Doodle"));
        picBoard->setFocus();
        return;
    }
    // Sending a page to the printer takes a moment.
    shell::setHourglassPointer();
    // One unit is the same length across and down on any paper.
    printer->setFont(QStringLiteral("Courier New"), 12);
    printer->setScale(kPageWidth, kPageHeight);
    printer->setPosition(kMargin, kMargin);
    printer->print(QString::fromLatin1(kHeading));
    printer->print(QString());
    // The picture keeps the board's proportions: 650 wide, or less
    // when a tall board would otherwise run off the page.
    const QImage picture = picBoard->snapshot();
    const double w = std::max(1, picture.width()), h = std::max(1, picture.height());
    double width = kPictureWidth, height = kPictureWidth * h / w;
    const double room = kPageHeight - kPictureTop - kMargin;
    if (height > room) {
        height = room;
        width = room * w / h;
    }
    const double left = kMargin + (kPictureWidth - width) / 2;
    printer->setDrawWidth(1);
    printer->paintPicture(picture, left, kPictureTop, width, height);
    // The outline last, so the picture does not cover its inner half.
    printer->setDrawWidth(2);
    printer->box(left, kPictureTop, left + width, kPictureTop + height);
    const bool printed = printer->endDoc();
    shell::setFingerPointer();
    if (!printed) {
        const QString why = printer->errorString();
        platform::tellParent(why.isEmpty() ? QStringLiteral("The drawing could not be printed.") : why,
                             QStringLiteral("Error Printing Doodle"));
    }
    picBoard->setFocus();
}

}  // namespace activities
