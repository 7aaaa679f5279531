// Any bytes read as the sound editor's list give entries whose names are
// bare, visible wave file names: never a path out of the user folder, never
// "." or "..", never one of the program's own files.
#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "shell/frmsedit.h"
#include "shell/media.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const shell::SoundEntry& e : shell::parseSoundList(text)) {
        if (e.file.isEmpty() || e.file.contains(u'/') || e.file.contains(u'\\') || e.file.startsWith(u'.') ||
            !e.file.endsWith(QLatin1String(".wav"), Qt::CaseInsensitive))
            std::abort();
        if (e.file.contains(u'"') || e.description.contains(u'"') || e.description.contains(u'\n')) std::abort();
    }
    return 0;
}
