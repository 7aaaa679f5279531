// Any bytes read as a settings file give a record whose file, written and
// read again, is complete and writes back byte for byte the same.
#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "shell/options.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    shell::OptionState s;
    shell::parseSettings(text, s);
    const QByteArray written = shell::formatSettings(s);
    shell::OptionState back;
    if (!shell::parseSettings(written, back).complete) std::abort();
    if (shell::formatSettings(back) != written) std::abort();
    return 0;
}
