#pragma once
#include <QByteArray>
#include <QString>

namespace platform {

// The path of `name` inside `dir`, matched without regard to case (an exact
// match wins). Empty when no such file exists. `name` must be a bare file
// name: anything with a path separator or ".." is refused.
QString findFile(const QString& dir, const QString& name);

// The whole content of a file; empty when it is missing or unreadable.
QByteArray readWholeFile(const QString& path);

}  // namespace platform
