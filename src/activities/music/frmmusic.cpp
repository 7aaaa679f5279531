/*
 * Ties mouse presses, a song timer and the stored options together around notes numbered 0 to 16.
 * A press becomes a note through noteAt, is sounded from the buffers selectInstrument has filled
 * and, while recording, is appended as a character to the tune in the options. Playback goes the
 * other way: play picks a string and starts Timer1, and tick turns one character at a time back
 * into a marker position and a sound. Some sounds and pauses block, and the window may be closed
 * meanwhile, so code that resumes after them checks exited_ first. stop is the common way back to
 * the idle state, and exit, instrument changes and a full tune go through it.
 */
#include "activities/music/frmmusic.h"

#include <QEvent>
#include <QMouseEvent>

#include <algorithm>
#include <functional>

#include "activities/music/keymap.h"
#include "platform/screen.h"
#include "shell/media.h"
#include "shell/options.h"
#include "shell/session.h"

namespace activities {

using namespace activities::music;
using platform::setTwipsGeometry;
using platform::twipsGeometry;
using platform::whole;

namespace {

const QColor kBack(192, 192, 255);
const QColor kPanel(0, 0, 255);
const QColor kLine(255, 255, 0);

// Builds the resource path from a folder and bare name: "icons/play" gives
// ":/activities/icons/play.svg".
QString res(const char* name) { return QStringLiteral(":/activities/%1.svg").arg(QLatin1String(name)); }

platform::Picture picture(const QString& resourcePath) { return platform::Picture::fromResource(resourcePath); }

// The keyboard's picture box, redrawn whenever its size changes, so the keys
// stay sharp.
class KeyboardBox : public platform::PictureBox {
public:
    using platform::PictureBox::PictureBox;
    // Empty until the constructor assigns it, hence the test before the call.
    std::function<void()> resized;

protected:
    // The base class handles the new size first, so the callback draws on a box that is already up
    // to date.
    void resizeEvent(QResizeEvent* e) override {
        platform::PictureBox::resizeEvent(e);
        if (resized) resized();
    }
};

}  // namespace

FrmMusic::FrmMusic() : shell::ActivityWindow(Kind::FullScreen) {
    setObjectName(QStringLiteral("frmMusic"));
    setCaption(QStringLiteral("Plinkett - Music"));
    setHelpTopic(9);
    setBackColor(kBack);

    auto* keys = new KeyboardBox(this);
    // Every press plays its key, the second of a double click too.
    connect(keys, &platform::PictureBox::mouseDown, this, [this](int, int, double x, double y) { pressKey(x, y); });
    // Shown for the first time, the box is told the size it was drawn at
    // already: only a new size draws the keys again.
    keys->resized = [this] {
        if (isVisible() && picKey->size() != keyboardSize_) drawKeyboard();
    };
    picKey = keys;
    picKey->setObjectName(QStringLiteral("picKey"));
    picKey->setBackColor(Qt::white);

    // A child of the keyboard box, so the marker's position is measured from the keyboard's corner
    // and not the window's.
    imgFinger = new platform::ImageBox(picKey);
    imgFinger->setObjectName(QStringLiteral("imgFinger"));
    imgFinger->setPicture(picture(res("music/finger")));
    // A press on the marker is a press on the key below it.
    imgFinger->setAttribute(Qt::WA_TransparentForMouseEvents);
    imgFinger->hide();

    // Starts at 1 to match the songs array; slot 0 stays null, so loops over picButton must skip
    // it.
    for (int i = 1; i <= kSongs; ++i) {
        auto* b = new platform::PictureBox(this);
        b->setObjectName(QStringLiteral("picButton%1").arg(i));
        connect(b, &platform::PictureBox::clicked, this, [this, i] { playSong(i); });
        picButton[i] = b;
    }

    pnlControl = new platform::Panel3D(this);
    pnlControl->setObjectName(QStringLiteral("pnlControl"));
    pnlControl->setBackColor(kPanel);

    // The instrument buttons pass an empty name because theirs carries an index and is set right
    // afterwards.
    auto button = [this](const char* name, const QString& pic) { return platform::makeButton(pnlControl, name, pic); };
    for (int k = 0; k < kInstruments; ++k) {
        cmdSound[k] = button("", res(k == 0 ? "music/sound0" : k == 1 ? "music/sound1" : "music/sound2"));
        cmdSound[k]->setObjectName(QStringLiteral("cmdSound%1").arg(k));
        connect(cmdSound[k], &QAbstractButton::clicked, this, [this, k] { selectInstrument(k); });
    }
    imgCurrent = new platform::ImageBox(pnlControl);
    imgCurrent->setObjectName(QStringLiteral("imgCurrent"));
    Line1 = new platform::LineShape(pnlControl);
    Line1->setObjectName(QStringLiteral("Line1"));
    Line1->setColor(kLine);
    Line1->setWidth(2);
    cmdPlay = button("cmdPlay", res("icons/play"));
    cmdRecord = button("cmdRecord", res("icons/record"));
    cmdStop = button("cmdStop", res("icons/stop_rec"));  // a black square
    cmdPause = button("cmdPause", res("music/pause"));
    cmdExit = button("cmdExit", res("icons/stop"));  // a stop sign
    cmdStop->hide();
    cmdPause->hide();
    connect(cmdPlay, &QAbstractButton::clicked, this, [this] { play(); });
    connect(cmdRecord, &QAbstractButton::clicked, this, [this] { record(); });
    connect(cmdStop, &QAbstractButton::clicked, this, [this] { stop(); });
    connect(cmdPause, &QAbstractButton::clicked, this, [this] { rest(); });
    connect(cmdExit, &QAbstractButton::clicked, this, [this] { exit(); });

    Timer1 = new platform::Timer(this);
    Timer1->setInterval(kInterval);
    connect(Timer1, &platform::Timer::tick, this, [this] { tick(); });
}

// ------------------------------------------------------------------ Open

void FrmMusic::open() {
    // setUp makes the window full screen, so it has to have run before the client size is read
    // below.
    setUpOnce();
    // The Peek-a-Boo editor takes its grid from the full-screen size.
    shell::RunValues& run = shell::runValues();
    run.clientWidth = clientWidth();
    run.clientHeight = clientHeight();
    showForm();
    repaintNow();
    shell::setFingerPointer();
}

void FrmMusic::setUp() {
    // -1 matches no instrument, so the selectInstrument call below cannot return early as "already
    // loaded" and the notes do get read.
    instrument = -1;
    // Slot 0 is a filler that keeps the numbering in step with the buttons. In song 1, "0044554P"
    // is seven notes on white keys 0, 4 and 5, then a rest.
    songs = {{
        {},
        {QStringLiteral("0044554P3322110P4433221P4433221P0044554P3322110"), res("music/song1"), QColor(192, 0, 0)},
        {QStringLiteral("001032P001043P007P5321PEE5343"), res("music/song2"), QColor(0, 0, 255)},
        {QStringLiteral("4543234P123P234P4543234P14P20"), res("music/song3"), QColor(0, 255, 255)},
        {QStringLiteral("222P222P24012P3333322P2221121P4"), res("music/song4"), QColor(0, 255, 0)},
        {QStringLiteral("33445753P033P4453P033445753P8P4E53"), res("music/song5"), QColor(255, 255, 255)},
        {QStringLiteral("3345354P334530P3345E543201233"), res("music/song6"), QColor(255, 255, 0)},
        {QStringLiteral("00012P21234P777444222000P43210"), res("music/song7"), QColor(255, 255, 255)},
        {QStringLiteral("0P12P0202P1P233213P2P34P2424P3P455435P4P012345P5P123456P6P234567P7653P64P7421"),
         res("music/song8"), QColor(255, 0, 0)},
    }};
    for (int i = 1; i <= kSongs; ++i) {
        picButton[i]->setBackColor(songs[i].back);
        picButton[i]->setPicture(picture(songs[i].picture));
    }
    // The order matters from here: the grid units come from the full-screen size, layout needs the
    // units, and drawKeyboard needs both the laid-out box and its 1000 x 1000 scale.
    makeFullScreen();
    std::tie(U, V) = platform::gridUnits(clientWidth(), clientHeight());
    layout();
    picKey->setScale(0, 0, 1000, 1000);
    // An instrument the program does not have is the piano.
    const int instrument = shell::options().instrument;
    // A stored 7 becomes 0, and selectInstrument writes that 0 back to the options.
    selectInstrument(instrument >= 0 && instrument < kInstruments ? instrument : 0);
    drawKeyboard();
}

void FrmMusic::layout() {
    // Four buttons to a row: song 6 has column 5 % 4 = 1 and row 5 / 4 = 1, so it sits at 10 U, 8
    // V.
    for (int i = 1; i <= kSongs; ++i)
        setTwipsGeometry(picButton[i], 10 * U * ((i - 1) % 4), 8 * V * ((i - 1) / 4), 10 * U, 8 * V);

    setTwipsGeometry(pnlControl, 0, 16 * V, 9 * U, 11 * V);
    for (int k = 0; k < kInstruments; ++k)
        setTwipsGeometry(cmdSound[k], 0.75 * V, whole(0.25 * V) + 2 * V * k, 3 * U, 2 * V);
    const platform::TRect sound0 = twipsGeometry(cmdSound[0]);
    setTwipsGeometry(cmdExit, sound0.left, 6.5 * V, 3 * U, 2.5 * V);
    setTwipsGeometry(imgCurrent, 5.25 * U, sound0.top, sound0.width, sound0.height);
    const double playTop = twipsGeometry(cmdSound[1]).top + 0.5 * V;
    const double recordTop = twipsGeometry(cmdSound[2]).top + 0.5 * V;
    // Play and Stop share one place, Record and Pause the other; showing one of a pair therefore
    // goes with hiding its partner.
    for (platform::Button3D* b : {cmdPlay, cmdStop}) setTwipsGeometry(b, 5.25 * U, playTop, 3 * U, 2 * V);
    for (platform::Button3D* b : {cmdRecord, cmdPause}) setTwipsGeometry(b, 5.25 * U, recordTop, 3 * U, 2 * V);
    Line1->setLine(whole(4.5 * U), whole(0.25 * V), whole(4.5 * U), whole(10.75 * V));

    setTwipsGeometry(picKey, 9 * U, 16 * V, 31 * U, 9 * V);
    const platform::TRect key = twipsGeometry(picKey);
    // A twentieth of the width and a quarter of the height are the 50 x 250 units fingerAt reckons
    // with. Note 3 puts the marker at x 325 to 375, the middle of the key from 300 to 400.
    setTwipsGeometry(imgFinger, 0, 0, key.width / 20.0, key.height / 4.0);
}

void FrmMusic::drawKeyboard() {
    // Remembered so the resize callback can tell a real change of size from a repeat of this one.
    keyboardSize_ = picKey->size();
    picKey->cls();
    // The outlines are 2 pixels wide on a 1024 x 768 screen, and as much
    // thicker as the keyboard is taller on a larger one.
    const int pen = std::max(2, whole(picKey->height() / 138.0));
    picKey->setDrawWidth(pen);
    for (int i = 0; i <= 9; ++i) picKey->box(100 * i, 0, 100 * (i + 1), 1000, Qt::black);
    picKey->setDrawWidth(1);
    // Drawn after the white keys to cover their outlines: the first black key, 75 to 125, hides
    // the top of the line at 100. These edges are the ones noteAt tests, so picture and presses
    // agree.
    for (int left : kBlackLeft) picKey->box(left, 0, left + 50, kBlackBottom, Qt::black, true);
}

// ------------------------------------------------------ Select instrument

void FrmMusic::selectInstrument(int k) {
    // Choosing the loaded instrument again returns before stop, so a song or recording under way
    // carries on.
    if (k == instrument || k < 0 || k >= kInstruments) return;
    stop();
    shell::options().instrument = k;
    instrument = k;
    // Read now, so a key plays at once without the disk.
    for (int n = 0; n < kNotes; ++n) noteSound[n] = shell::readWhole(noteFile(n, k));
    imgCurrent->setPicture(cmdSound[k]->picture());
    imgCurrent->repaint();
}

// -------------------------------------------------------------- Key press

void FrmMusic::pressKey(double x, double y) {
    // At x = 110 a press at y = 500 hits black key 10, recorded as "A"; at y = 700 it is white key
    // 1, recorded as "1".
    const int n = noteAt(x, y);
    if (n == kNoNote) return;
    // The finger marker follows songs only.
    playNote(n);
    // The funny voice blocks until its note ends, and the window may be closed by then. The
    // recording flag is likewise read only after the sound.
    if (exited_) return;
    if (recording) recordCharacter(noteChar(n));
}

void FrmMusic::playNote(int n) {
    // The funny voice plays each note to its end; the others are cut off by
    // the next note.
    shell::play(noteSound[n], instrument == 2 ? platform::PlayMode::Wait : platform::PlayMode::NoWait);
}

void FrmMusic::showFinger(int n) {
    const platform::TRect key = twipsGeometry(picKey);
    const QPointF at = fingerAt(n);
    // Converts keyboard units to twips, so the marker fits any keyboard size.
    platform::moveTwips(imgFinger, at.x() * key.width / 1000.0, at.y() * key.height / 1000.0);
    imgFinger->show();
    imgFinger->raise();
    // Painted at once, because tick sounds the note next and that may block.
    imgFinger->repaint();
}

// ------------------------------------------------------------------ Songs

void FrmMusic::playSong(int i) {
    if (i < 1 || i > kSongs) return;
    // Must come before builtIn is set: a change of instrument calls stop, which clears the flag,
    // and play would then take the recorded tune instead.
    selectInstrument(0);
    builtIn = true;
    song = songs[i].notes;
    play();
    // play only starts the timer, so the flag is needed no longer than that call; a later press of
    // Play gets the recorded tune.
    builtIn = false;
}

void FrmMusic::play() {
    cmdPlay->hide();
    cmdRecord->hide();
    cmdStop->show();
    // A copy, so recording a new tune does not alter the one being played.
    if (!builtIn) song = shell::options().song;
    // A song already playing keeps its timer's rhythm.
    position = 1;
    playing = true;
    Timer1->setEnabled(true);
}

template <class Step>
void FrmMusic::holdTimer(Step step) {
    Timer1->setEnabled(false);
    step();
    // If the step ended with the song stopped or the window closed, restarting would bring the
    // timer back to life.
    if (playing && !exited_) Timer1->restart();
}

void FrmMusic::tick() {
    if (!playing || exited_) return;
    // Catches an empty tune: position 1 is already past size 0, so the first tick stops.
    if (position > song.size()) {
        stop();
        return;
    }
    const int n = noteOf(song.at(position - 1));
    if (n != kNoNote) {
        showFinger(n);
        if (instrument == 2)
            holdTimer([&] { playNote(n); });
        else
            playNote(n);
    } else {
        imgFinger->hide();
        // A rest pauses 300 / 1000 = 0.3 s here, then waits a fresh interval before the next
        // character.
        holdTimer([&] { shell::pause(Timer1->interval() / 1000.0); });
    }
    // The window may have been closed during a wait: nothing more runs on it.
    if (exited_ || !playing) return;
    ++position;
    // After the last character the timer is switched off before the pause, so no further tick
    // comes while the last note and its marker linger for 0.3 s.
    if (position > song.size()) {
        Timer1->setEnabled(false);
        shell::pause(0.3);
        if (!exited_) stop();
    }
}

// --------------------------------------------------------------- Recorder

void FrmMusic::record() {
    cmdPlay->hide();
    cmdRecord->hide();
    cmdStop->show();
    cmdPause->show();
    recording = true;
    // Replaces the previous tune at once. The new one opens with a rest, so it is never empty.
    shell::options().song = QStringLiteral("P");
}

void FrmMusic::rest() {
    if (recording) recordCharacter(u'P');
}

void FrmMusic::recordCharacter(QChar c) {
    // A reference into the options, so each character is stored there as it is added.
    QString& tune = shell::options().song;
    tune += c;
    // Recording stops with the longest tune the settings file keeps.
    if (tune.size() >= shell::kMaxSongLength) stop();
}

// Sets every flag and button outright instead of toggling, so it may be called in any state, even
// when nothing is running. The recorded tune is left alone.
void FrmMusic::stop() {
    recording = false;
    playing = false;
    imgFinger->hide();
    Timer1->setEnabled(false);
    cmdPause->hide();
    cmdStop->hide();
    cmdPlay->show();
    cmdRecord->show();
    builtIn = false;
}

// ------------------------------------------------------------------ Exit

void FrmMusic::exit() {
    if (exited_) return;
    // The song timer stops first: no tick runs on a closed window.
    stop();
    // Set before the base class closes the window, so a tick or key press still waiting on a sound
    // finds it and returns.
    exited_ = true;
    shell::ActivityWindow::exit();
}

}  // namespace activities
