#pragma once
// Sound, printing and SVG drawing each bring a large family of libraries with
// them (Qt Multimedia with the sound server's client and its codecs, and Qt
// Network with Kerberos behind it; Qt Print Support and the print system's
// client; Qt SVG). Loading them all before the first window cost a third of
// the start-up, for services the menu does not need to appear. So each lives
// in a small module of its own (plinkett_sound.so, plinkett_print.so,
// plinkett_svg.so beside the program, or in <prefix>/lib/plinkett/), loaded
// the first time the program needs it.
//
// A module is one C function, plinkett_NAME_module(host), that gives a table
// of its factories. The host carries what a module borrows from the program:
// its waits, which must be the program's own (one nesting depth, the same
// held timers and held input) and not a copy in the module.
//
// A module that is missing or will not load is told once on the log and the
// service behaves as on a computer without it: no sound device, no printer,
// no picture. Test programs link the modules in instead (linkModule()).
#include <QRectF>
#include <QString>

#include <functional>
#include <memory>

#include "platform/sound.h"

class QObject;
class QPainter;

namespace platform {

class Printer;

// Changes whenever a table or the host changes shape: a module from another
// build of the program is refused rather than called wrongly.
inline constexpr int kModuleAbi = 1;

struct ModuleHost {
    int abi = kModuleAbi;
    // True while any of the program's waits runs.
    bool (*waitActive)() = nullptr;
    // A wait of ms milliseconds (the window repaints, input is held).
    void (*waitForMs)(int ms) = nullptr;
    // A wait until done() holds, looked at every pollMs, ended after limitMs.
    void (*waitUntil)(const std::function<bool()>& done, int pollMs, int limitMs) = nullptr;
    // Calls then() each time the outermost wait has ended, while context lives.
    void (*whenWaitsEnd)(QObject* context, std::function<void()> then) = nullptr;
};

// The real sound output as the program's player drives it. The player in
// front of it (audio.h) logs each play and stop; this only sounds them.
class SoundOutput {
public:
    virtual ~SoundOutput() = default;
    virtual void play(const SoundData& data, PlayMode mode) = 0;
    virtual void stop() = 0;
    virtual bool isPlaying() const = 0;
    // Opens the output stream now, from the main event loop, so that the
    // next sound starts at once.
    virtual void prepare() = 0;
};

struct SoundModule {
    int abi = kModuleAbi;
    std::unique_ptr<SoundOutput> (*createOutput)() = nullptr;
    std::unique_ptr<Recorder> (*createRecorder)() = nullptr;
    // Stops every stream and lets their teardown finish (see shutdownAudio()).
    void (*shutdown)() = nullptr;
};

struct PrintModule {
    int abi = kModuleAbi;
    // The printer of createPrinter() (printer.h).
    std::unique_ptr<Printer> (*createPrinter)(const QString& pdfPath) = nullptr;
};

// A vector picture, drawn at any size.
class VectorArt {
public:
    virtual ~VectorArt() = default;
    virtual QRectF viewBox() const = 0;
    virtual void render(QPainter& painter, const QRectF& target) const = 0;
};

struct SvgModule {
    int abi = kModuleAbi;
    // The SVG at `path` (a file or a compiled-in resource); null when it is
    // missing or not a valid SVG.
    std::shared_ptr<const VectorArt> (*load)(const QString& path) = nullptr;
};

using ModuleEntry = const void* (*)(const ModuleHost* host);

// The module's table, loaded at the first call (later calls are cheap);
// null when it cannot be had. From the main thread.
const SoundModule* soundModule();
const PrintModule* printModule();
const SvgModule* svgModule();
// Whether a module has been loaded already (without loading it).
bool moduleLoaded(const char* name);

// A module linked into the program itself, used in place of its file.
bool linkModule(const char* name, ModuleEntry entry);

}  // namespace platform

// Each module's one exported function.
#define PLINKETT_MODULE_EXPORT extern "C" __attribute__((visibility("default")))
