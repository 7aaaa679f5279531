#pragma once
// The Music keyboard without its window: where a press lands, how a note is
// written in a song string, which file sounds it, and where the finger marker
// points at it. The keyboard is 1000 x 1000 units: ten white keys 100 wide,
// seven black keys 50 wide over the top two thirds.
#include <QChar>
#include <QPointF>
#include <QString>

namespace activities::music {

constexpr int kNotes = 17;       // 0..9 white keys left to right, 10..16 black keys
constexpr int kInstruments = 3;  // 0 piano, 1 drum, 2 funny voice
constexpr int kNoNote = -1;
constexpr double kBlackBottom = 666;  // the black keys' lower edge

// The left edge of black key 10 + k (k = 0..6); each is 50 units wide.
constexpr int kBlackLeft[7] = {75, 175, 375, 475, 575, 775, 875};

// The note under (x, y) in keyboard units; kNoNote outside the keyboard.
int noteAt(double x, double y);
// "0".."9" for 0..9, "A".."G" for 10..16.
QChar noteChar(int note);
// The note a song character stands for; kNoNote for a rest (any other character).
int noteOf(QChar c);
// "key" + two digits of (note + 17 * instrument) + ".wav".
QString noteFile(int note, int instrument);
// Top left of the finger marker (50 x 250 units) pointing at a note.
QPointF fingerAt(int note);

}  // namespace activities::music
