#pragma once
// Writing the family's files so that a failure never costs the old one.
#include <QByteArray>
#include <QString>

namespace platform {

// Writes `data` to `path` through a temporary file beside it, checking every
// write, the flush and the sync, and renames it over `path` only when all of
// them succeeded. On any failure the temporary file is removed, the old file
// stays whole, false is returned and `error` (when given) says why in words a
// parent can read. When the folder refuses new files but `path` itself exists
// and is writable, the file is rewritten in place (still checked).
bool writeFileSafely(const QString& path, const QByteArray& data, QString* error = nullptr);

}  // namespace platform
