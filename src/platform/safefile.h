#pragma once
// Writing the family's files so that a failure never costs the old one.
#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

namespace platform {

// Writes `data` to `path` through a temporary file beside it, checking every
// write, the flush and the sync, and renames it over `path` only when all of
// them succeeded. A file is never opened for writing in place and no link is
// followed: a symbolic link at `path` is replaced by the new file, the file it
// pointed to stays as it was. On any failure (a folder that takes no new
// files included) the temporary file is removed, the old file stays whole,
// false is returned and `error` (when given) says why in words a parent can
// read.
bool writeFileSafely(const QString& path, const QByteArray& data, QString* error = nullptr);

// The same for files that belong together: every temporary file is written
// completely before the first rename, so a failure up to then changes none of
// them. Should a rename fail after an earlier one succeeded, `error` says
// which files were replaced and which were not.
using FileContent = std::pair<QString, QByteArray>;
bool writeFilesSafely(const std::vector<FileContent>& files, QString* error = nullptr);

// True when `name` has the form of a temporary file the writer above makes:
// "." + the file's name + "." + six letters or digits, for the kinds of file
// the program writes (.ini, .bmp, .wav, .art).
bool isTemporaryFileName(const QString& name);

// Removes the temporary files a writer killed before its rename left in
// `folder` (regular files of the form above only; links and folders are left
// alone). Returns how many were removed.
int removeLeftoverTemporaryFiles(const QString& folder);

}  // namespace platform
