#pragma once
// Doodle: a drawing board. The child draws free-hand lines with the left
// button, picks one of eight line colours and a pen width of 1 to 20 pixels,
// clears the board by choosing one of eight back colours, and types letters
// and digits that are printed on the board (and spoken when the parent
// switched that on). The drawing can be saved, opened again and printed.
//
// The back colour, line colour and pen width live in the option state, so
// they are kept from one visit to the next and across runs.
#include <QColor>
#include <QGroupBox>

#include <array>

#include "platform/controls.h"
#include "platform/sound.h"
#include "shell/activity.h"

namespace activities {

class FrmDood : public shell::ActivityWindow {
    Q_OBJECT
public:
    static constexpr int kColours = 8;
    static constexpr int kMinPen = 1;
    static constexpr int kMaxPen = 20;
    // Swatch i, for lines and backgrounds alike.
    static QColor swatch(int i);
    // The line under the heading of a printed drawing.
    static const char* const kHeading;

    FrmDood();

    // ---- Operations, each in the order of its steps.

    void open() override;
    void layout();
    // Shows the back-colour panel in the middle of the window.
    void erase();
    void chooseBackColour(int i);
    void chooseLineColour(int i);
    void thinner();
    void thicker();
    // Mouse on the board (button 1 left, 2 right, 4 middle; x, y in twips).
    void strokeStart(int button, double x, double y);
    void strokeMove(double x, double y);
    void strokeEnd(int button);
    // A typed character (the key's text).
    void typeCharacter(QChar k);
    void hidePanel();
    void saveDrawing();
    void openDrawing();
    void printDrawing();

    // ---- Controls (names as the window names them).

    platform::PictureBox* picBoard = nullptr;
    platform::RectShape* shpBack = nullptr;
    QGroupBox* fraColor = nullptr;
    std::array<platform::Label*, kColours> lblColor{};
    QGroupBox* fraBColor = nullptr;
    std::array<platform::Label*, kColours> lblBColor{};
    platform::Panel3D* pnlChoice = nullptr;
    platform::PictureBox* picChoice = nullptr;
    platform::LineShape* linChoice = nullptr;
    platform::SpinButton* spnChoice = nullptr;
    platform::Panel3D* fraOptions = nullptr;
    platform::Button3D* cmdOpen = nullptr;
    platform::Button3D* cmdSave = nullptr;
    platform::Button3D* cmdErase = nullptr;
    platform::Button3D* cmdExit = nullptr;
    platform::Button3D* cmdPrint = nullptr;

    // ---- State.

    platform::Twips U = 0, V = 0;  // the 40 x 25 grid units
    bool drawing = false;          // a left-button stroke is under way
    platform::SoundData ding;
    std::array<platform::SoundData, 36> charSound;  // A..Z, then 0..9

protected:
    // Open's steps before the show: every sound read, the layout.
    void setUp() override;
    bool keyPress(QChar k) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    bool stroked_ = false;  // the pointer moved while the left button was down
    void penSampleUpdate();
    // The back, line and pen settings, brought into range.
    int backIndex() const;
    int lineIndex() const;
    int penWidth() const;
    void newLine();
};

}  // namespace activities
