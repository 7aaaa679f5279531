#pragma once
// The shared media services every window uses: the whole-file reader, the
// sound player, pause, random numbers and order, the praise sounds, the
// finger pointer and help.
#include <QString>
#include <QStringList>

#include <array>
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

// The two folders the program's data lives in: the user folder, where
// everything the program writes goes (settings, recordings, drawings, a
// parent's own pictures), and the shipped folder of pristine media, never
// written. A file is looked up in the user folder first.
// Both end with a separator; the shipped folder is empty when none was found.
QString userFolder();
QString shippedFolder();
// Both, in the order data is looked up in: the user's own file first.
std::array<QString, 2> dataFolders();

// The user folder the environment names: $XDG_DATA_HOME/plinkett/, or
// ~/.local/share/plinkett/ when the variable is unset or not an absolute path.
QString defaultUserFolder();
// Where a program in `programDir` looks for its shipped folder, in order: the
// build tree's run/ beside the program, then the installed share/plinkett/.
QStringList shippedFolderCandidates(const QString& programDir);
// The first candidate that holds the shipped settings file; empty when none does.
QString locateShippedFolder(const QString& programDir);

// What start-up found.
struct FolderSearch {
    bool userFolderMade = true;   // false: the user folder could not be created
    QStringList shippedLookedIn;  // every candidate, when none held the media
};
// Picks both folders for the program in `programDir` (the user folder from the
// environment, created when missing) unless they were set with setFolders,
// and clears the user folder of temporary files a killed save left behind.
FolderSearch startFolders(const QString& programDir);
// Fixes both folders (tests; a start-up that must not look around).
void setFolders(const QString& user, const QString& shipped);
// Forgets folders set with setFolders, so the next start-up looks again.
void clearFolders();
// The data file `name` (a bare file name), from the user folder, else the
// shipped folder, matched without regard to case; empty when neither has it.
QString findData(const QString& name);
// Where to write the data file `name` in the user folder: the path of an
// existing file there of that name in another case, so that what is written
// is what the lookup finds; else the user folder + `name`. Empty when `name`
// is not a bare file name.
QString userFilePath(const QString& name);

// The sound file `name` (see findData), whole. Missing or unreadable: empty
// data. A sound longer than platform::kLongestSound counts as damaged: the
// shipped file of that name stands in for the user's, else empty data.
SoundData readWhole(const QString& name);
// A picture by bare file name (see findData).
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
// Reads "praise1.wav" .. "praise5.wav" into the run values' slots 1..5.
void readPraise();
// The praise sound int(RND * 5) + 1, played to its end.
void playPraise();
// Loads "finger.cur" (the user folder's, else the shipped one) once as the
// screen's custom pointer and shows it (the default arrow stays when the file
// cannot be loaded).
void setFingerPointer();
void setHourglassPointer();
void setDefaultPointer();

constexpr const char* kHelpFileName = "plinkett.hlp";
constexpr const char* kSettingsFileName = "plinkett4.ini";

}  // namespace shell
