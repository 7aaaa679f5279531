/*
 * Looks up data files by name, first in the user folder and then in the shipped one, and turns
 * them into sounds, pictures and the finger pointer. Both folder paths sit in one value shared by
 * the whole process; until startFolders or setFolders fills it, lookups find nothing. Sound data
 * goes from readWhole to play, and the praise sounds stay in the run values between readPraise and
 * playPraise. Playback, pauses and random numbers go through platform services, each checked for
 * null before use.
 */
#include "shell/media.h"

#include <QCursor>
#include <QDir>
#include <QPixmap>

#include <array>

#include "platform/cursorfile.h"
#include "platform/files.h"
#include "platform/form.h"
#include "platform/safefile.h"
#include "platform/screen.h"
#include "platform/services.h"
#include "shell/options.h"
#include "shell/session.h"

namespace shell {

using platform::services;

namespace {
FileObserver& observer() {
    static FileObserver o;
    return o;
}

// An empty std::function tests false here; calling it would throw.
void told(MediaFile kind, const QString& name) {
    if (const FileObserver& o = observer()) o(kind, name);
}
}  // namespace

void setFileObserver(FileObserver o) { observer() = std::move(o); }

namespace {
struct Folders {
    QString user, shipped;
    bool fixed = false;  // set with setFolders: start-up keeps them
};
Folders& folders() {
    static Folders f;
    return f;
}

// An empty path stays empty: adding the separator would turn an unknown folder into the root
// directory.
QString withSeparator(const QString& dir) {
    if (dir.isEmpty()) return dir;
    const QString clean = QDir::cleanPath(dir);
    return clean.endsWith(u'/') ? clean : clean + u'/';
}
}  // namespace

QString userFolder() { return folders().user; }
QString shippedFolder() { return folders().shipped; }

QString defaultUserFolder() {
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is invalid by the desktop convention and is ignored.
    if (base.isEmpty() || QDir::isRelativePath(base)) base = QDir::homePath() + QStringLiteral("/.local/share");
    return withSeparator(base + QStringLiteral("/plinkett"));
}

QStringList shippedFolderCandidates(const QString& programDir) {
    // The joined path may still contain "..", which withSeparator resolves: /usr/bin gives
    // /usr/bin/run/ and /usr/share/plinkett/.
    const QDir d(programDir);
    return {withSeparator(d.absoluteFilePath(QStringLiteral("run"))),
            withSeparator(d.absoluteFilePath(QStringLiteral("../share/plinkett")))};
}

QString locateShippedFolder(const QString& programDir) {
    for (const QString& c : shippedFolderCandidates(programDir))
        if (!platform::findFile(c, QString::fromLatin1(kSettingsFileName)).isEmpty()) return c;
    return {};
}

FolderSearch startFolders(const QString& programDir) {
    FolderSearch r;
    Folders& f = folders();
    if (!f.fixed) {
        f.user = defaultUserFolder();
        f.shipped = locateShippedFolder(programDir);
        if (f.shipped.isEmpty()) r.shippedLookedIn = shippedFolderCandidates(programDir);
    }
    // Done for fixed folders too. mkpath also succeeds when the directory already exists.
    r.userFolderMade = QDir().mkpath(f.user);
    // A save killed between writing and renaming leaves its temporary file.
    platform::removeLeftoverTemporaryFiles(f.user);
    return r;
}

void setFolders(const QString& user, const QString& shipped) {
    folders() = Folders{withSeparator(user), withSeparator(shipped), true};
}

// Both paths become empty as well, so findData finds nothing until folders are set again.
void clearFolders() { folders() = Folders{}; }

namespace {
// An unknown folder holds nothing (findFile would look in the current directory).
QString findIn(const QString& folder, const QString& name) {
    return folder.isEmpty() ? QString() : platform::findFile(folder, name);
}
}  // namespace

std::array<QString, 2> dataFolders() { return {userFolder(), shippedFolder()}; }

QString findData(const QString& name) {
    for (const QString& folder : dataFolders())
        if (QString path = findIn(folder, name); !path.isEmpty()) return path;
    return {};
}

QString userFilePath(const QString& name) {
    // An empty folder must stop here, because QDir takes an empty path as the current directory.
    if (userFolder().isEmpty() || !platform::isBareFileName(name)) return {};
    const QString existing = findIn(userFolder(), name);
    return existing.isEmpty() ? QDir(userFolder()).filePath(name) : existing;
}

SoundData readWhole(const QString& name) {
    told(MediaFile::Wave, name);
    SoundData d;
    d.name = name;
    // A sound longer than any the program plays is taken for a damaged one:
    // the shipped sound plays in its place, or nothing. It is never read whole.
    for (const QString& folder : dataFolders()) {
        const QString path = findIn(folder, name);
        if (path.isEmpty()) continue;
        // A file that is found but refused does not end the search, which is why this loop does
        // not use findData. If both folders fail, only the name is set.
        if (const std::optional<QByteArray> bytes = platform::readShortWave(path)) {
            d.bytes = *bytes;
            break;
        }
    }
    return d;
}

platform::Picture loadPicture(const QString& name) {
    told(MediaFile::Picture, name);
    return platform::Picture::fromFile(findData(name));
}

void play(const SoundData& data, PlayMode mode) {
    if (data.isEmpty()) return;
    if (auto* s = services().sound) s->play(data, mode);
}

void pause(double d) {
    // A window left in the middle of its steps runs the rest of them at once:
    // its pauses only paced sounds that are silent now.
    if (auto* s = services().sound; s && s->silenced()) return;
    if (auto* c = services().clock) c->pause(d);
}

// Without a random service the result is 0, so randomIndex gives 1.
double rnd() { return services().random ? services().random->next() : 0.0; }

void seedRandom() {
    if (auto* r = services().random) r->seedFromTime();
}

// As rnd() stays below 1, the result never passes n: for n = 5, 0.99 gives 4.95, then 4, then 5.
int randomIndex(int n) { return platform::intFloor(rnd() * n) + 1; }

void randomOrder(std::vector<int>& a, int n) {
    if (n < 1) return;
    if (int(a.size()) < n + 1) a.resize(n + 1, 0);
    for (int i = 1; i <= n; ++i) a[i] = i;
    // Each slot swaps with one at or below it, possibly itself; drawing from 1..n every time would
    // favour some orders. For n = 3, draws of 0.5 and 0 turn 1,2,3 into 1,3,2 and then 3,1,2.
    for (int i = n; i >= 2; --i) std::swap(a[i], a[randomIndex(i)]);
}

void readPraise() {
    // The sound editor calls this again after a praise sound is recorded, since playPraise uses
    // only these copies.
    for (int k = 1; k <= 5; ++k) runValues().praise[k] = readWhole(QStringLiteral("praise%1.wav").arg(k));
}

void playPraise() { play(runValues().praise[randomIndex(5)], PlayMode::Wait); }

void setFingerPointer() {
    platform::Screen& screen = platform::Screen::instance();
    // After a failed load no custom cursor is set, so the next call tries the file again.
    if (!screen.hasCustomCursor()) {
        const QString name = QStringLiteral("finger.cur");
        told(MediaFile::Pointer, name);
        const QByteArray data = platform::readWholeFile(findData(name));
        if (auto c = platform::parseCursorFile(data))
            screen.setCustomCursor(QCursor(QPixmap::fromImage(c->image), c->hotSpot.x(), c->hotSpot.y()));
    }
    screen.setPointer(platform::Screen::Pointer::Custom);
}

void setHourglassPointer() { platform::Screen::instance().setPointer(platform::Screen::Pointer::Hourglass); }
void setDefaultPointer() { platform::Screen::instance().setPointer(platform::Screen::Pointer::Default); }

}  // namespace shell
