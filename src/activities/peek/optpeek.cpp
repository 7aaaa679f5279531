/*
 * Edits the word, picture and recorded name of six items through one set of controls, with n
 * telling which item they stand for at the moment. Words and picture names are written to
 * shell::options() as they change, while the sounds live in files named after the item number.
 * Moving the scroll bar runs selectItem(), which stores the word under the old n before it loads
 * the new item. A recording runs from record() to stop(), which plays a saved take back; in
 * between, setEditing(false) holds n still. open() sets the grid units and fills the list.
 */
#include "activities/peek/optpeek.h"

#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScrollBar>

#include <algorithm>
#include <map>

#include "platform/screen.h"
#include "shell/activity.h"
#include "shell/media.h"
#include "shell/options.h"
#include "shell/recording.h"
#include "shell/session.h"

namespace activities {

using platform::FontSpec;
using platform::setTwipsGeometry;
using platform::twipsGeometry;
using platform::whole;

namespace {

// QColor reads these as 0xRRGGBB and ignores the alpha byte, so 0x00FFFF is an opaque cyan and
// 0xFFFF00 a yellow.
const QColor kBack(0x00FFFF);
const QColor kFrame(0x0000FF);
const QColor kCaption(0xFFFF00);
const QColor kGround(128, 128, 255);
constexpr int kLongestWord = 12;

QString caption() { return QStringLiteral("Plinkett - Peek-a-Boo - Edit Pictures/Words"); }

platform::Label* makeLabel(QWidget* parent, const char* name, const QColor& back, const QColor& text) {
    auto* l = new platform::Label(parent);
    l->setObjectName(QLatin1String(name));
    l->setBackColor(back);
    l->setForeColor(text);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

// Only the part after the last dot counts, in any case: "cat.old.PNG" passes as png, while "cat"
// has an empty suffix and fails.
bool isPictureName(const QString& name) {
    static const QStringList kinds = {QStringLiteral("bmp"), QStringLiteral("wmf"), QStringLiteral("png"),
                                      QStringLiteral("jpg"), QStringLiteral("jpeg")};
    if (name.contains(u'"') || name.contains(u'\r') || name.contains(u'\n')) return false;
    return kinds.contains(QFileInfo(name).suffix().toLower());
}

}  // namespace

OptPeek::OptPeek() : platform::Dialog(0, 0, shell::kPeekEditorHelpTopic) {
    setObjectName(QStringLiteral("optPeek"));
    setCaption(caption());
    setBackColor(kBack);

    fraPicture =
        platform::makeFrame(this, QStringLiteral("fraPicture"), QStringLiteral("Picture #1"), kFrame, kCaption);
    hsbPeek = new QScrollBar(Qt::Horizontal, fraPicture);
    hsbPeek->setObjectName(QStringLiteral("hsbPeek"));
    hsbPeek->setRange(1, 6);
    hsbPeek->setPageStep(1);
    lblChoice = makeLabel(fraPicture, "lblChoice", Qt::white, kFrame);
    lblChoice->setBorder(true);
    Shape1[1] = new platform::RectShape(fraPicture);
    Shape1[1]->setObjectName(QStringLiteral("Shape11"));
    imgChoice = new platform::ImageBox(fraPicture);
    imgChoice->setObjectName(QStringLiteral("imgChoice"));
    txtChoice = new QLineEdit(fraPicture);
    txtChoice->setObjectName(QStringLiteral("txtChoice"));
    txtChoice->setMaxLength(kLongestWord);
    // The settings file cannot hold a double quote or a line break in a word.
    txtChoice->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^\"\\r\\n]*")), txtChoice));
    cmdPlay = platform::makeButton(fraPicture, "cmdPlay", QStringLiteral(":/activities/icons/play.svg"));
    cmdRecord = platform::makeButton(fraPicture, "cmdRecord", QStringLiteral(":/activities/icons/record.svg"));
    cmdStop = platform::makeButton(fraPicture, "cmdStop", QStringLiteral(":/activities/icons/stop_rec.svg"));
    cmdStop->hide();
    lblPlay = makeLabel(fraPicture, "lblPlay", kFrame, Qt::white);
    lblPlay->setText(QStringLiteral("Play"));
    lblRecord = makeLabel(fraPicture, "lblRecord", kFrame, Qt::white);
    lblRecord->setText(QStringLiteral("Record"));

    fraDisplay =
        platform::makeFrame(this, QStringLiteral("fraDisplay"), QStringLiteral("Available Pictures"), kFrame, kCaption);
    filDisplay = new QListWidget(fraDisplay);
    filDisplay->setObjectName(QStringLiteral("filDisplay"));
    Shape1[0] = new platform::RectShape(fraDisplay);
    Shape1[0]->setObjectName(QStringLiteral("Shape10"));
    imgDisplay = new platform::ImageBox(fraDisplay);
    imgDisplay->setObjectName(QStringLiteral("imgDisplay"));
    cmdUse = new QPushButton(QStringLiteral("Use This Picture"), fraDisplay);
    cmdUse->setObjectName(QStringLiteral("cmdUse"));
    lblSize = makeLabel(fraDisplay, "lblSize", Qt::white, Qt::black);
    lblSize->setBorder(true);

    fraChoice = platform::makeFrame(this, QStringLiteral("fraChoice"), QString(), kFrame, kCaption);
    cmdHelp = platform::makeButton(fraChoice, "cmdHelp");
    cmdHelp->setCaption(QStringLiteral("&Help"));
    cmdExit = platform::makeButton(fraChoice, "cmdExit");
    cmdExit->setCaption(QStringLiteral("E&xit"));

    for (platform::RectShape* s : Shape1) {
        s->setFill(platform::RectShape::Fill::Solid);
        s->setFillColor(kGround);
    }

    // The take owns the time limit; Timer1 is just another pointer to that timer, not a second
    // one.
    take_ = new shell::RecordingTake(this);
    Timer1 = take_->limit();

    // Signals are connected last on purpose. Setting the range 1..6 above moves the scroll bar
    // from its initial 0 to 1, which emits valueChanged; connected earlier, that would run
    // selectItem() while txtChoice is still null.
    connect(hsbPeek, &QScrollBar::valueChanged, this, [this] { selectItem(); });
    connect(txtChoice, &QLineEdit::textChanged, this, &OptPeek::wordEdited);
    // Both signals are needed: a click on the row that is already current changes no row, and
    // moving with the keyboard makes no click.
    connect(filDisplay, &QListWidget::itemClicked, this, [this] { preview(); });
    connect(filDisplay, &QListWidget::currentRowChanged, this, [this] { preview(); });
    connect(filDisplay, &QListWidget::itemDoubleClicked, this, [this] { usePicture(); });
    connect(cmdUse, &QPushButton::clicked, this, [this] { usePicture(); });
    connect(cmdPlay, &QAbstractButton::clicked, this, [this] { play(); });
    connect(cmdRecord, &QAbstractButton::clicked, this, [this] { record(); });
    connect(cmdStop, &QAbstractButton::clicked, this, [this] { stop(); });
    // A take that ends by itself goes through the same stop() as the button, so the controls are
    // restored in one place.
    connect(take_, &shell::RecordingTake::ended, this, [this] { stop(); });
    connect(cmdHelp, &QAbstractButton::clicked, this, &OptPeek::help);
    connect(cmdExit, &QAbstractButton::clicked, this, [this] { exit(); });
}

// A take still running goes with its take: the old recording stays.
OptPeek::~OptPeek() = default;

// The take itself is asked, so there is no separate flag here to keep in step with it.
bool OptPeek::recording() const { return take_->running(); }

// The map gives both the order and the merging: it sorts by lower-case name, and emplace leaves an
// existing key alone. As the user folder is read first, its "Cat.bmp" stays when the shipped
// folder offers "cat.BMP", since both have the key "cat.bmp".
QStringList OptPeek::pictureFiles() {
    std::map<QString, QString> byKey;  // lower-case name -> name as spelled
    for (const QString& folder : {shell::userFolder(), shell::shippedFolder()}) {
        // QDir takes an empty path as the current directory, whose files must not get into the
        // list.
        if (folder.isEmpty()) continue;
        for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Readable))
            if (isPictureName(name)) byKey.emplace(name.toLower(), name);
    }
    QStringList names;
    for (const auto& [key, name] : byKey) names << name;
    return names;
}

// The item number is the only link between an item and its sound: item 3 is always "peek3.wav".
QString OptPeek::recordingName(int item) const { return QStringLiteral("peek%1.wav").arg(item); }

// ------------------------------------------------------------------- Open

void OptPeek::open() {
    // Grid units of the full-screen windows, kept by the menu at start.
    const shell::RunValues& run = shell::runValues();
    const platform::Screen& s = platform::Screen::instance();
    // A client size not yet set is zero or less, and the whole screen is then used instead.
    const double cw = run.clientWidth > 0 ? run.clientWidth : s.width();
    const double ch = run.clientHeight > 0 ? run.clientHeight : s.height();
    std::tie(U, V) = platform::gridUnits(cw, ch);
    setDesignSize(32 * U, 22 * V);
    // Moving the bar back to 1 would otherwise run selectItem() with the old n and the text left
    // from an earlier use.
    selecting_ = true;
    hsbPeek->setValue(1);
    selecting_ = false;
    // n comes before the text because setText() emits textChanged, and wordEdited() stores under
    // n. The text in turn comes before selectItem(), which first saves whatever the box holds as
    // the word of item n; with a stale text there, word 1 would be overwritten.
    n = 1;
    txtChoice->setText(shell::options().customWord[1]);
    selectItem();
    filDisplay->clear();
    filDisplay->addItems(pictureFiles());
    if (filDisplay->count() > 0) filDisplay->setCurrentRow(0);
    // With an empty list no row becomes current, so this call is what blanks the preview.
    preview();
    layout();
}

void OptPeek::layout() {
    // The factor never falls below 0.9: a scale factor of 0 or 1 makes the 12-point titles 10.8
    // points, and a factor of 2 makes them 21.6.
    const double scale = 0.9 * std::max(1, shell::runValues().scaleFactor);
    const FontSpec small{QStringLiteral("Arial"), 9.75 * scale, false};
    const FontSpec smallBold{QStringLiteral("Arial"), 9.75 * scale, true};
    for (QGroupBox* f : {fraPicture, fraDisplay, fraChoice})
        f->setFont(platform::makeFont(FontSpec{QStringLiteral("Arial"), 12 * scale, true}));
    lblChoice->setFont(small);
    txtChoice->setFont(platform::makeFont(small));
    lblPlay->setFont(smallBold);
    lblRecord->setFont(smallBold);
    filDisplay->setFont(platform::makeFont(small));
    cmdUse->setFont(platform::makeFont(smallBold));
    lblSize->setFont(small);
    const FontSpec buttons{QStringLiteral("MS Sans Serif"), 8.25 * scale, true};
    cmdHelp->setFont(buttons);
    cmdExit->setFont(buttons);

    // Positions inside a frame count from that frame's own corner, so U, V for the scroll bar is
    // one grid step into fraPicture.
    setTwipsGeometry(fraPicture, U, V, 10 * U, 17 * V);
    setTwipsGeometry(hsbPeek, U, V, 8 * U, V);
    setTwipsGeometry(lblChoice, U, 2 * V, 8 * U, V);
    setTwipsGeometry(Shape1[1], U, 3 * V, 8 * U, 8 * V);
    setTwipsGeometry(imgChoice, U, 3 * V, 8 * U, 8 * V);
    // The picture and its coloured ground share one rectangle, so the picture has to be on top to
    // be seen.
    imgChoice->raise();
    setTwipsGeometry(txtChoice, U, 11 * V, 8 * U, 1.25 * V);
    setTwipsGeometry(cmdPlay, 1.75 * U, 13 * V, 2.5 * U, 2 * V);
    setTwipsGeometry(cmdRecord, 5.75 * U, 13 * V, 2.5 * U, 2 * V);
    // Stop takes exactly the place of Record, which is hidden while a take runs.
    setTwipsGeometry(cmdStop, 5.75 * U, 13 * V, 2.5 * U, 2 * V);
    setTwipsGeometry(lblPlay, U, 15.5 * V, 4 * U, V);
    setTwipsGeometry(lblRecord, 5 * U, 15.5 * V, 4 * U, V);

    setTwipsGeometry(fraDisplay, 12 * U, V, 19 * U, 15.5 * V);
    setTwipsGeometry(filDisplay, U, V, 8 * U, 11 * V);
    setTwipsGeometry(Shape1[0], 10 * U, V, 8 * U, 8 * V);
    setTwipsGeometry(imgDisplay, 10 * U, V, 8 * U, 8 * V);
    imgDisplay->raise();
    setTwipsGeometry(cmdUse, 10 * U, 10 * V, 8 * U, 2 * V);
    const platform::TRect display = twipsGeometry(fraDisplay);
    setTwipsGeometry(lblSize, U, 12.5 * V, display.width - 2 * U, 2 * V);

    // The two buttons side by side in a frame centred under the picture list.
    const double bw = 4 * U, bh = 2 * V, gap = 0.5 * U;
    // Three gaps across, two down: the frame is 8U + 1.5U = 9.5U wide. Centred under the 19U list
    // frame at 12U, it starts at about 12U + 4.75U = 16.75U. The gap is taken from U in both
    // directions, so the margin is equal on all sides.
    const double fw = 2 * bw + 3 * gap, fh = bh + 2 * gap;
    setTwipsGeometry(fraChoice, display.left + 0.5 * (display.width - fw), display.top + display.height + 0.5 * V, fw,
                     fh);
    setTwipsGeometry(cmdHelp, gap, gap, bw, bh);
    setTwipsGeometry(cmdExit, 2 * gap + bw, gap, bw, bh);

    // The size of a Peek-a-Boo cell on this screen, in pixels.
    const platform::Screen& s = platform::Screen::instance();
    // Twips are turned into pixels: with U at 480 twips and 15 twips to a pixel, the width shown
    // is 8 * 480 / 15 = 256.
    const int w = whole(8.0 * U / s.twipsPerPixel()), h = whole(8.0 * V / s.twipsPerPixel());
    lblSize->setText(QStringLiteral("Suggested Bitmap Size (Pixels):\r\n%1 Wide by %2 High").arg(w).arg(h));
}

// ------------------------------------------------------------ The items

void OptPeek::selectItem() {
    // Set while open() moves the scroll bar itself; n and the text box do not belong together yet.
    if (selecting_) return;
    shell::OptionState& o = shell::options();
    // The word of the item being left is kept.
    o.customWord[n] = txtChoice->text();
    // From here on, n is the new item. Going from 2 to 5, the text was saved as word 2 above; the
    // setText() below then makes wordEdited() store word 5 under 5. Loading the text before
    // changing n would put word 5 into item 2.
    n = std::clamp(hsbPeek->value(), 1, 6);
    fraPicture->setTitle(QStringLiteral("Picture #%1").arg(n));
    imgChoice->setPicture(o.customPicture[n].isEmpty() ? platform::Picture() : shell::loadPicture(o.customPicture[n]));
    txtChoice->setText(o.customWord[n]);
    lblChoice->setText(o.customPicture[n]);
    // A disabled or still hidden box is not given the focus; open() comes through here as well.
    if (txtChoice->isEnabled() && isVisible()) txtChoice->setFocus();
}

// Runs for setText() as well as for typing, so n must already name the item whose word is being
// put in the box.
void OptPeek::wordEdited(const QString& text) { shell::options().customWord[n] = text; }

// A missing current row gives an empty picture. Only the preview changes here; the item gets the
// picture in usePicture().
void OptPeek::preview() {
    QListWidgetItem* it = filDisplay->currentItem();
    imgDisplay->setPicture(it ? shell::loadPicture(it->text()) : platform::Picture());
    if (isVisible()) txtChoice->setFocus();
}

void OptPeek::usePicture() {
    // With nothing to choose, the item keeps its picture.
    QListWidgetItem* it = filDisplay->currentItem();
    if (!it || recording()) return;
    shell::OptionState& o = shell::options();
    // Only the file name is stored, without its folder, and the same name is passed to
    // loadPicture() when the item is shown again.
    o.customPicture[n] = it->text();
    imgChoice->setPicture(shell::loadPicture(o.customPicture[n]));
    lblChoice->setText(o.customPicture[n]);
    if (isVisible()) txtChoice->setFocus();
}

// ------------------------------------------------------ Play and record

void OptPeek::showButtons(bool idle) {
    // The Stop button is not included, because record(), stop() and closeRequested() switch it
    // separately.
    for (QWidget* w : std::initializer_list<QWidget*>{lblPlay, cmdPlay, lblRecord, cmdRecord}) w->setVisible(idle);
}

void OptPeek::setEditing(bool on) {
    // The scroll bar matters most here: stop() plays recordingName(n), which is the file just
    // recorded only if n has not moved since record(). Stop is left out, being the way to end the
    // take.
    for (QWidget* w : std::initializer_list<QWidget*>{hsbPeek, txtChoice, filDisplay, cmdUse, cmdHelp, cmdExit})
        w->setEnabled(on);
}

void OptPeek::play() {
    // With both buttons hidden until the sound is over, a click can start neither a second
    // playback nor a recording over it.
    showButtons(false);
    // Read now, so a recording made a moment ago is the one heard.
    shell::play(shell::readWhole(recordingName(n)), platform::PlayMode::Wait);
    showButtons(true);
}

void OptPeek::record() {
    // The old recording stays until a new take has really been captured.
    if (recording() || !take_->start(recordingName(n))) return;
    showButtons(false);
    setEditing(false);
    cmdStop->show();
}

void OptPeek::stop() {
    // A click on Stop and the take's own ending can both lead here; the later one finds no take
    // running and does nothing.
    if (!recording()) return;
    // Hidden before the microphone closes: that may deliver held clicks,
    // which must find nothing to stop twice.
    cmdStop->hide();
    const platform::RecordResult result = take_->stop();
    setEditing(true);
    lblPlay->show();
    lblRecord->show();
    if (result == platform::RecordResult::Saved) {
        // play() shows the buttons again when the sound is over, which is why this branch can
        // return without doing so.
        play();
        return;
    }
    showButtons(true);
    take_->explain(result);
}

// ------------------------------------------------------------------- Exit

void OptPeek::exit() {
    // Leaving this way is refused during a take, whereas closeRequested() drops the take and goes
    // on.
    if (recording()) return;
    shell::options().customWord[n] = txtChoice->text();
    platform::Dialog::exit();
}

void OptPeek::closeRequested() {
    // Closed while a take runs: the take is dropped and the old recording kept.
    if (recording()) {
        // After the cancel, the controls are put back as stop() would leave them, so the dialog is
        // usable if it is opened again.
        take_->cancel();
        cmdStop->hide();
        setEditing(true);
        showButtons(true);
    }
    shell::options().customWord[n] = txtChoice->text();
    platform::Dialog::exit();
}

}  // namespace activities
