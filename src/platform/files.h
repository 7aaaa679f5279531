#pragma once
#include <QByteArray>
#include <QString>

#include <optional>

namespace platform {

// Whether `name` names a file of a folder itself, as every name read from a
// list file or a setting must: not empty, no path separator, not "." or "..",
// no control characters. ("..a.wav" is a name like any other.)
bool isBareFileName(const QString& name);

// The path of `name` inside `dir`, matched without regard to case (an exact
// match wins). Empty when no such file exists or `name` is not a bare file name.
QString findFile(const QString& dir, const QString& name);

// The whole content of a file; empty when it is missing or unreadable.
QByteArray readWholeFile(const QString& path);

// The longest sound the program plays: far beyond anything it ships or
// records. A longer one would hold a window for its length and its memory.
inline constexpr double kLongestSound = 60.0;

// The whole content of the wave file at `path`, when the sound it holds lasts
// no longer than `maxSeconds`; empty when it is missing or unreadable. Its
// head is read first, so a longer sound is never read: nullopt then, as for
// a file larger than a head that holds no measurable sound.
std::optional<QByteArray> readShortWave(const QString& path, double maxSeconds = kLongestSound);

}  // namespace platform
