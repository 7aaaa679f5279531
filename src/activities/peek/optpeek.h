#pragma once
// The parent's editor of the six custom Peek-a-Boo items: for each a picture
// (chosen from the pictures of the user folder and the shipped folder), a
// word of up to twelve characters and a spoken name recorded from the
// microphone. Words and picture names go into the option state as they are
// set; recordings replace "peek1.wav" .. "peek6.wav" in the user folder, and
// only when a take really captured something.
#include <QString>
#include <QStringList>

#include <array>

#include "platform/controls.h"
#include "platform/dialog.h"

class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QScrollBar;

namespace platform {
class Timer;
}
namespace shell {
class RecordingTake;
}

namespace activities {

class OptPeek : public platform::Dialog {
    Q_OBJECT
public:
    OptPeek();
    ~OptPeek() override;

    // Open: lays the dialog out, shows item 1 and previews the first file.
    void open() override;

    // Operations, named as the dialog names them.
    void selectItem();
    void wordEdited(const QString& text);
    void preview();
    void usePicture();
    void play();
    void record();
    void stop();
    void exit() override;

    // The picture files a parent may choose: metafiles, bitmaps, PNG and JPEG
    // of the user folder and the shipped folder, one entry per name (the user
    // folder's spelling wins), in name order. Names a settings line could not
    // hold (a double quote, a line break) are left out.
    static QStringList pictureFiles();
    // The item being edited, 1..6.
    int item() const { return n; }
    bool recording() const;

    QGroupBox* fraPicture = nullptr;
    QScrollBar* hsbPeek = nullptr;
    platform::Label* lblChoice = nullptr;
    std::array<platform::RectShape*, 2> Shape1{};  // rectangles: 0 behind the preview, 1 behind the item's picture
    platform::ImageBox* imgChoice = nullptr;
    QLineEdit* txtChoice = nullptr;
    platform::Button3D* cmdPlay = nullptr;
    platform::Button3D* cmdRecord = nullptr;
    platform::Button3D* cmdStop = nullptr;
    platform::Label* lblPlay = nullptr;
    platform::Label* lblRecord = nullptr;
    QGroupBox* fraDisplay = nullptr;
    QListWidget* filDisplay = nullptr;
    platform::ImageBox* imgDisplay = nullptr;
    QPushButton* cmdUse = nullptr;
    platform::Label* lblSize = nullptr;
    QGroupBox* fraChoice = nullptr;
    platform::Button3D* cmdHelp = nullptr;
    platform::Button3D* cmdExit = nullptr;
    platform::Timer* Timer1 = nullptr;  // the take's five-second limit
    platform::Twips U = 0, V = 0;       // grid units of the full-screen windows

protected:
    void closeRequested() override;

private:
    void layout();
    void showButtons(bool idle);
    // While a take runs, nothing that would change the item or leave the
    // dialog can be used.
    void setEditing(bool on);
    QString recordingName(int item) const;

    shell::RecordingTake* take_ = nullptr;
    int n = 1;
    bool selecting_ = false;
};

}  // namespace activities
