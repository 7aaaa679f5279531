// Any bytes read as the sound editor's list give entries whose names are
// bare file names: never a path out of the user folder.
#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "shell/frmsedit.h"
#include "shell/media.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const shell::SoundEntry& e : shell::parseSoundList(text)) {
        if (e.file.isEmpty() || e.file.contains(u'/') || e.file.contains(u'\\') || e.file.contains(QLatin1String("..")))
            std::abort();
        if (e.file.contains(u'"') || e.description.contains(u'"') || e.description.contains(u'\n')) std::abort();
    }
    return 0;
}
