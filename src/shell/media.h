#pragma once
// The shared media services every window uses: the whole-file reader, the
// sound player, pause, random numbers and order, the praise sounds, the
// finger pointer and help.
#include <QString>

#include <functional>
#include <vector>

#include "platform/picture.h"
#include "platform/sound.h"

namespace shell {

using platform::PlayMode;
using platform::SoundData;

// What a window asked for by name.
enum class MediaFile { Wave, Picture, Pointer };
// Told of every media file asked for, by kind and by the name as it was asked
// for (before any case matching), whether it was found or not; the tests check
// the run folder against what the windows really read. Empty: nobody is told.
using FileObserver = std::function<void(MediaFile kind, const QString& name)>;
void setFileObserver(FileObserver observer);

// The file `name` in the base path (matched without regard to case), whole.
// Missing or unreadable: empty data.
SoundData readWhole(const QString& name);
// A picture by bare file name from the current directory (without regard to case).
platform::Picture loadPicture(const QString& name);
// Plays sound data: empty data does nothing (and stops nothing); otherwise
// the sound still playing is cut off first.
void play(const SoundData& data, PlayMode mode = PlayMode::Wait);
// d seconds in which the window repaints but takes no input.
void pause(double d);
// RND: the next uniform number in [0, 1).
double rnd();
// Seeds RND from the time of day (every activity's Open).
void seedRandom();
// a(1..n) := a random permutation of 1..n; a(0) and entries past n are kept.
// `a` grows to n + 1 entries when shorter.
void randomOrder(std::vector<int>& a, int n);
// int(RND * n) + 1: a random whole number 1..n.
int randomIndex(int n);
// Reads "praise1.wav" .. "praise5.wav" into the option state's slots 1..5.
void readPraise();
// The praise sound int(RND * 5) + 1, played to its end.
void playPraise();
// Loads base path + "finger.cur" as the screen's custom pointer and shows it
// (the default arrow stays when the file cannot be loaded).
void setFingerPointer();
void setHourglassPointer();
void setDefaultPointer();
// Opens the help file at a topic.
void showHelp(int topic);

constexpr const char* kHelpFileName = "plinkett.hlp";

}  // namespace shell
