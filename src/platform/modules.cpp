/*
 * Finds the program's optional services when they are first asked for and hands out their function
 * tables. Each typed accessor goes through typed() to table(), which looks in one shared registry,
 * prefers an entry linked into the program and otherwise searches for a library file. The entry
 * receives the host's callbacks and returns its table. The outcome is kept even when it is null,
 * so linkModule() must come before the first request for that name.
 */
#include "platform/modules.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>
#include <QLoggingCategory>
#include <QTimer>

#include <map>
#include <mutex>
#include <string>

#include "platform/wait.h"

Q_LOGGING_CATEGORY(lcModules, "plinkett.modules", QtWarningMsg)

namespace platform {

namespace {

// The lambdas capture nothing, which lets them become the plain function pointers that ModuleHost
// holds.
ModuleHost makeHost() {
    ModuleHost h;
    h.waitActive = [] { return Wait::active(); };
    h.waitForMs = [](int ms) { Wait::forMs(ms); };
    h.waitUntil = [](const std::function<bool()>& done, int pollMs, int limitMs) {
        QTimer poll;
        poll.start(pollMs);
        Wait::until(&poll, &QTimer::timeout, done, limitMs);
    };
    h.whenWaitsEnd = [](QObject* context, std::function<void()> then) {
        QObject::connect(&WaitNotifier::instance(), &WaitNotifier::waitsEnded, context, std::move(then));
    };
    return h;
}

// Modules may keep this pointer, so the host is a static that stays at one address.
const ModuleHost& host() {
    static const ModuleHost h = makeHost();
    return h;
}

struct Registry {
    std::mutex mutex;
    std::map<std::string, ModuleEntry> linked;
    std::map<std::string, const void*> loaded;  // null: tried and failed
};
Registry& registry() {
    static Registry* r = new Registry;  // never destroyed: modules stay loaded to the end
    return *r;
}

// The program's own folder, also without an application object.
QString programFolder() {
    if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
    // Qt needs the application object to give its folder; without one, the system's link to the
    // running executable is followed.
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).absolutePath();
}

// For "svg" this looks for plinkett_svg.so and the symbol plinkett_svg_module. A candidate that
// fails does not end the search, and the warning gives the last failure.
ModuleEntry entryFromFile(const std::string& name) {
    const QString file = QStringLiteral("plinkett_%1.so").arg(QString::fromStdString(name));
    const QString dir = programFolder();
    // Beside the program in the build tree; under lib/plinkett/ installed.
    const QString candidates[] = {dir + QLatin1Char('/') + file, dir + QStringLiteral("/../lib/plinkett/") + file};
    QString why = QStringLiteral("not found");
    for (const QString& path : candidates) {
        if (!QFileInfo::exists(path)) continue;
        // Destroying a QLibrary does not unload the library, so the returned entry stays valid
        // after this object is gone.
        QLibrary lib(path);
        // Every symbol is bound now, so a module that does not fit this
        // system fails here, not with a crash at its first call.
        lib.setLoadHints(QLibrary::ResolveAllSymbolsHint);
        if (!lib.load()) {
            why = lib.errorString();
            continue;
        }
        const QByteArray symbol = QByteArray("plinkett_") + name.c_str() + "_module";
        if (auto entry = reinterpret_cast<ModuleEntry>(lib.resolve(symbol.constData()))) {
            qCDebug(lcModules).noquote() << "loaded" << path;
            return entry;
        }
        why = QStringLiteral("%1 has no %2").arg(path, QString::fromLatin1(symbol));
    }
    qCWarning(lcModules).noquote() << "module" << file << "unavailable:" << why;
    return nullptr;
}

const void* table(const char* name) {
    Registry& r = registry();
    // Held while the module loads and its entry runs. The mutex is not recursive, so an entry must
    // not call back into these functions.
    const std::lock_guard lock(r.mutex);
    const auto known = r.loaded.find(name);
    if (known != r.loaded.end()) return known->second;
    const auto linked = r.linked.find(name);
    const ModuleEntry entry = linked != r.linked.end() ? linked->second : entryFromFile(name);
    const void* t = entry ? entry(&host()) : nullptr;
    if (entry && !t) qCWarning(lcModules).noquote() << "module" << name << "is from another build of the program";
    // A null is stored too, so a failed module is neither searched for nor warned about again.
    r.loaded[name] = t;
    return t;
}

// The version is compared before any function pointer in the table is used; a mismatch gives null.
template <typename Table>
const Table* typed(const char* name) {
    const auto* t = static_cast<const Table*>(table(name));
    return t && t->abi == kModuleAbi ? t : nullptr;
}

}  // namespace

const SoundModule* soundModule() { return typed<SoundModule>("sound"); }
const PrintModule* printModule() { return typed<PrintModule>("print"); }
const SvgModule* svgModule() { return typed<SvgModule>("svg"); }

bool moduleLoaded(const char* name) {
    Registry& r = registry();
    const std::lock_guard lock(r.mutex);
    const auto known = r.loaded.find(name);
    // A module that was tried and failed has a null entry and counts as not loaded.
    return known != r.loaded.end() && known->second;
}

bool linkModule(const char* name, ModuleEntry entry) {
    Registry& r = registry();
    const std::lock_guard lock(r.mutex);
    r.linked[name] = entry;
    return true;
}

}  // namespace platform
