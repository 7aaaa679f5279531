#pragma once
// The program's run: its start, its end, and what it works out for itself and
// never saves.
#include <QObject>
#include <QString>

#include <array>

#include "platform/geometry.h"
#include "platform/sound.h"

namespace shell {

class FrmMenu;

// Values of this run, worked out at start (and by windows that lay out the
// whole screen); none of them is a setting.
struct RunValues {
    int scaleFactor = 1;                                // screen scale factor, from the menu's design size
    platform::Twips clientWidth = 0, clientHeight = 0;  // program-wide client size
    std::array<platform::SoundData, 6> praise;          // the praise sounds, slots 1..5
};

// The run values of the running program.
RunValues& runValues();

// The program's life from start to end around its menu: where the files are,
// the settings read at start and saved at the end, what the parent is told
// then, and every way the run ends (the menu's Exit or its close, a
// termination signal, the desktop session ending).
class Session : public QObject {
    Q_OBJECT
public:
    explicit Session(FrmMenu& menu);

    // The folders (the user's, then the shipped media beside the program in
    // `programDir`), the help file, the settings and the praise sounds; then
    // the menu shown; then, when no shipped folder was found, the parent told
    // where it was looked for.
    void start(const QString& programDir);
    void start();  // from the program's own folder
    // Who ends the run: a parent at the Exit button, who is told when the
    // settings could not be saved, or the desktop (a signal, the desktop
    // session's end), where nobody may be there to read a message: a failed
    // save is written to the log and the program ends at once.
    enum class EndedBy { Parent, Desktop };
    // Saves the settings into the user folder, restores the default pointer,
    // says when the save failed, takes no more input and leaves the event
    // loop. Only the first end saves; the desktop asking again ends any
    // message still shown.
    void end(EndedBy by = EndedBy::Parent);
    bool ended() const { return ended_; }

    // Saves the settings with no message (a failure goes to the log): for
    // when there is no display left to say it on.
    static void saveQuietly();

private:
    FrmMenu& menu_;
    bool ended_ = false;
};

}  // namespace shell
