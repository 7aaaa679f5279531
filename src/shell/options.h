#pragma once
// The program-wide option state and its settings file "plinkett4.ini".
#include <QByteArray>
#include <QString>

#include <array>

namespace shell {

// Every value the settings file keeps. A new record holds the built-in
// defaults, which are the values of the shipped first-run settings file
// (media/plinkett4.ini, compiled in): one source, so they cannot disagree.
struct SavedOptions {
    SavedOptions();
    // Line 1: Letters
    int letMode = 0;      // 0 browse, 1 quiz
    int letPicture = 0;   // 0 letters only, 1 letters and objects, 2 letters/objects/names
    int letShowQuiz = 0;  // "Show Letter in Quiz"
    // Line 2: Numbers
    int numMode = 0;
    int numShowObjects = 0;  // "Show Objects"
    int numShowNumQuiz = 0;  // "Show Number in Quiz"
    int numShowObjQuiz = 0;  // "Show Objects in Quiz"
    int numLargest = 0;      // "Largest Number", 1..20
    int numSayObjects = 0;   // "Say Objects Name"
    // Line 3: Colors
    int colMode = 0;
    int colShowNames = 0;  // "Show Color Names"
    int colShowQuiz = 0;   // "Show Color Name in Quiz"
    int colShuffle = 0;    // Colors "Shuffle Pictures in Quiz"
    // Line 4: Shapes
    int shaMode = 0;
    int shaShowNames = 0;  // "Show Shape Names"
    int shaShowQuiz = 0;   // "Show Shape Name in Quiz"
    int shaShuffle = 0;    // Shapes "Shuffle Pictures in Quiz"
    // Line 5: Animals
    int aniMode = 0;
    int aniSound = 0;      // 0 names only, 1 sounds only, 2 names and sounds
    int aniShowNames = 0;  // "Show Animal Names"
    int aniShowQuiz = 0;   // "Show Animal Name in Quiz"
    int aniShuffle = 0;    // Animals "Shuffle Pictures in Quiz"
    // Line 6: Sounds
    int souMode = 0;
    int souSound = 0;      // 0 names only, 1 sounds only, 2 names and sounds
    int souShowNames = 0;  // "Show Object Names"
    int souShowQuiz = 0;   // "Show Object Name in Quiz"
    int souShuffle = 0;    // Sounds "Shuffle Pictures in Quiz"
    // Line 7: Doodle
    int doodBack = 0;  // back colour index 0..7
    int doodLine = 0;  // line colour index 0..7
    int doodPen = 0;   // pen width 1..20
    int doodSay = 0;   // "Say Typed Characters"
    // Line 8: Peek-a-Boo
    int peekMode = 0;
    int peekShowNames = 0;  // "Show Names"
    int peekShowQuiz = 0;   // "Show Names in Quiz"
    int peekSayQuiz = 0;    // "Say Names in Quiz"
    int peekShuffle = 0;    // Peek-a-Boo "Shuffle Pictures in Quiz"
    int peekCustom = 0;     // "Custom Pictures"
    // Lines 9..14: custom word i and custom picture file name i, i = 1..6 (slot 0 unused)
    std::array<QString, 7> customWord;
    std::array<QString, 7> customPicture;
    // Line 15, 16, 17
    int instrument = 0;  // 0..2
    QString song;        // the recorded tune
    int peekHide = 0;    // "Hide Pictures in Quiz"

protected:
    struct Blank {};
    // Every value zero or empty, before the defaults are read into it.
    explicit SavedOptions(Blank) {}
};

// The program's settings (its run-time values are shell::RunValues).
struct OptionState : SavedOptions {};

// The one option state of the running program.
OptionState& options();

// How much of a settings file could be used.
struct LoadResult {
    bool fileFound = false;
    bool complete = false;  // all 17 lines present and every value well formed and in range
};

// Reads settings text into `s`. Whatever is missing, malformed or out of
// range keeps the value `s` had (a new record's: the built-in default).
// Each line is read as UTF-8 when it is valid UTF-8, else as Windows-1252
// (files saved by older versions); control characters in strings are
// dropped.
LoadResult parseSettings(const QByteArray& text, OptionState& s);
// The 17 CR LF lines of the file, in UTF-8. Strings lose any double quote
// and control character, which the format cannot hold (a line break becomes a
// space), so the file always reads back.
QByteArray formatSettings(const OptionState& s);

// File versions: load resets the values to the defaults first.
LoadResult loadSettings(const QString& path, OptionState& s);
// Writes the settings safely (the old file stays whole on any failure);
// false with the reason in `error` when it could not.
bool saveSettings(const QString& path, const OptionState& s, QString* error = nullptr);

// The shipped first-run settings file, as compiled in.
QByteArray shippedSettingsText();

// The longest recorded song the file keeps; Music stops recording there.
constexpr int kMaxSongLength = 201;

}  // namespace shell
