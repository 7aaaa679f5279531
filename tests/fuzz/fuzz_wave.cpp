// Any bytes given to the wave reader give silence or samples, never a crash,
// and what it reads is well formed: whole frames, in range, written back and
// read again to the same shape.
#include <QByteArray>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/wave.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray file(reinterpret_cast<const char*>(data), qsizetype(size));
    const platform::Pcm pcm = platform::parseWave(file);
    (void)platform::waveFormat(file);
    if (pcm.empty()) return 0;
    if (pcm.channels < 1 || pcm.channels > 2 || pcm.samples.size() % size_t(pcm.channels) != 0) std::abort();
    // Four output bytes per sample at most per input byte: no blow-up.
    if (pcm.samples.size() > size) std::abort();
    for (float s : pcm.samples)
        if (!(s >= -1.0f && s <= 1.0f)) std::abort();
    const platform::Pcm again = platform::parseWave(platform::writeWave(pcm));
    if (again.rate != pcm.rate || again.channels != pcm.channels || again.samples.size() != pcm.samples.size())
        std::abort();
    return 0;
}
