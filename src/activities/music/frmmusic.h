#pragma once
// Music: a keyboard of ten white and seven black keys played with the mouse,
// three instruments (piano, drum, a funny voice), eight picture buttons that
// play a built-in song with a finger marker jumping from key to key, and a
// recorder of the child's own tune of notes and rests. The instrument and the
// recorded tune live in the option state, so they outlast the window and the
// program.
//
// A song is a string of note characters ("0".."9", "A".."G") and rests (any
// other character); the song timer plays one character per 300 ms tick.
#include <array>

#include "activities/music/keymap.h"
#include "platform/controls.h"
#include "platform/geometry.h"
#include "platform/sound.h"
#include "platform/timer.h"
#include "shell/activity.h"

namespace activities {

class FrmMusic : public shell::ActivityWindow {
    Q_OBJECT
public:
    static constexpr int kSongs = 8;
    static constexpr int kInterval = 300;  // ms per song character

    struct Song {
        QString notes;
        QString picture;  // resource path
        QColor back;
    };

    FrmMusic();

    // ---- Operations, each in the order of its steps.

    void open() override;
    void layout();
    // Loads instrument k's notes (nothing happens when k is already loaded).
    void selectInstrument(int k);
    // A press of any mouse button at (x, y) in keyboard units.
    void pressKey(double x, double y);
    void playNote(int n);
    void showFinger(int n);
    void playSong(int i);
    void play();
    void record();
    void rest();
    void stop();
    // One song character; run by Timer1.
    void tick();
    void exit() override;

    // ---- Controls (names as the window names them; slot 0 of picButton unused).

    platform::PictureBox* picKey = nullptr;
    platform::ImageBox* imgFinger = nullptr;
    std::array<platform::PictureBox*, kSongs + 1> picButton{};
    platform::Panel3D* pnlControl = nullptr;
    std::array<platform::Button3D*, music::kInstruments> cmdSound{};
    platform::ImageBox* imgCurrent = nullptr;
    platform::LineShape* Line1 = nullptr;
    platform::Button3D* cmdPlay = nullptr;
    platform::Button3D* cmdRecord = nullptr;
    platform::Button3D* cmdStop = nullptr;
    platform::Button3D* cmdPause = nullptr;
    platform::Button3D* cmdExit = nullptr;
    platform::Timer* Timer1 = nullptr;

    // ---- Window state.

    std::array<platform::SoundData, music::kNotes> noteSound;
    int instrument = -1;                 // the window's loaded instrument; -1 before the first
    std::array<Song, kSongs + 1> songs;  // 1..8
    QString song;                        // the song being played
    int position = 1;                    // 1-based character of `song` the next tick plays
    bool builtIn = false;                // set while a picture button starts its song
    bool recording = false;              // between Record and Stop
    bool playing = false;                // between Play and Stop
    platform::Twips U = 0, V = 0;

protected:
    // Open's steps before the show: the songs and their pictures, the layout,
    // the instrument's sounds and the keyboard drawn.
    void setUp() override;
    // The window gives no typed key a meaning (F1 is help): keys press nothing.
    bool keyPress(QChar) override { return true; }

private:
    void drawKeyboard();
    QSize keyboardSize_;  // the size the keys were last drawn at
    // Adds a note or rest to the recorded tune; a tune past its limit stops.
    void recordCharacter(QChar c);
    // Runs a blocking step of a tick with the song timer held; its interval
    // starts again afterwards, so no tick comes during the step or on its
    // heels (a rest, which pauses one interval, lasts two).
    template <class Step>
    void holdTimer(Step step);
    bool exited_ = false;
};

}  // namespace activities
