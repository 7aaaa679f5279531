#pragma once
// Writing the run folder's files: shared by the picture and the sound commands.
#include <QByteArray>
#include <QString>

namespace mkmedia {

// Writes `bytes` to `path` unless the file already holds exactly them, so a
// regenerated but unchanged file keeps its time stamp and nothing downstream
// is rebuilt. False on a write error.
bool writeIfChanged(const QString& path, const QByteArray& bytes);

}  // namespace mkmedia
