#pragma once
// The sound editor: the adult replaces any of the program's recordable
// sounds with a recording of their own, at most five seconds long.
#include <QByteArray>
#include <QListWidget>
#include <QString>

#include <vector>

#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/timer.h"

namespace shell {

class RecordingTake;

struct SoundEntry {
    QString file;         // a bare file name, looked up and recorded in the user folder
    QString description;  // shown in the list
};

// The list file "pedit4.ini": one entry per line, two comma-separated values
// in double quotes (file name, description), in file order. Lines of any
// other shape are skipped, and so is a name that may not be recorded over
// (see recordableName(): a path, ".", a file that is not a wave file).
std::vector<SoundEntry> parseSoundList(const QByteArray& text);

class FrmSEdit : public platform::Dialog {
    Q_OBJECT
public:
    static constexpr platform::Twips kDesignWidth = 6690;
    static constexpr platform::Twips kDesignHeight = 3510;
    FrmSEdit();
    ~FrmSEdit() override;

    // List click.
    void select();
    // Plays the selected entry (cmdPlay, or a double click after Select).
    void play();
    void record();
    // cmdStop or the five-second limit.
    void stop();
    // Unloads; a recording still running is stopped and thrown away.
    void exit() override;

    bool recording() const;

    std::vector<SoundEntry> entries;
    int selectedEntry = 0;
    bool loading = false;

    platform::Label* Label1 = nullptr;
    QListWidget* lstFiles = nullptr;
    platform::Button3D* cmdPlay = nullptr;
    platform::Label* lblPlay = nullptr;
    platform::Button3D* cmdRecord = nullptr;
    platform::Button3D* cmdStop = nullptr;
    platform::Label* lblRecord = nullptr;
    platform::Panel3D* fraChoice = nullptr;
    platform::Button3D* cmdHelp = nullptr;
    platform::Button3D* cmdExit = nullptr;
    platform::Timer* Timer1 = nullptr;  // the take's five-second limit

protected:
    void open() override;

private:
    void createControls();
    void playEntry(int i);
    // While recording only Stop (and the window manager's close) is live.
    void setRecordingControls(bool on);
    void dropTake();
    RecordingTake* take_ = nullptr;
};

}  // namespace shell
