#pragma once
#include <QByteArray>
#include <QString>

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

}  // namespace platform
