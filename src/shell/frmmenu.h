#pragma once
// The main menu: the program's start-up window and its hub.
#include <array>
#include <functional>

#include "platform/controls.h"
#include "platform/form.h"
#include "platform/timer.h"

namespace shell {

class ActivityWindow;
class HoldToPress;
enum class WindowId;

// Writes a failed settings save to the program's log (the end of a program
// no parent is watching).
void logNotSaved(const QString& why);

class FrmMenu : public platform::Form {
    Q_OBJECT
public:
    // Design size of the menu, the reference for the screen scale factor.
    static constexpr platform::Twips kDesignWidth = 7470;
    static constexpr platform::Twips kDesignHeight = 5625;

    FrmMenu();
    ~FrmMenu() override;
    static FrmMenu* instance();

    // The start-up sequence, in order; ends with the menu shown.
    void load();
    // Lays the menu over the whole screen: the scale factor and grid units
    // for this screen, the title, the picture buttons, the adult's buttons
    // and the tips.
    void layout();
    void openActivity(int index);
    void openOptions();
    // With the child lock on, after a hold: the parent's question; a right
    // answer runs `then`.
    void askParent(std::function<void()> then);
    // Who ends the program: a parent at the Exit button, who is told when the
    // settings could not be saved, or the desktop (a signal, the session's
    // end), where nobody may be there to read a message: a failed save is
    // written to the log and the program ends at once.
    enum class EndedBy { Parent, Desktop };
    // Save, default pointer, end. Safe to run more than once: only the first
    // saves; the desktop asking again ends any message still shown.
    void exitProgram(EndedBy by = EndedBy::Parent);
    // Shown again after an activity or the Options window exits.
    void showMenu();
    // Every time the menu becomes the active window: the finger pointer.
    void activate();

    // Hover tips.
    void buttonMouseMove(int i);
    void backgroundMouseMove();
    void timerTick();

    // The menu's window-level values.
    platform::Twips U = 0, V = 0;
    int tipIndex = 0;

    // Controls, indexed as the menu indexes them (slot 0 unused where it counts from 1).
    std::array<platform::PictureBox*, 10> picButton{};
    std::array<platform::PictureBox*, 3> picShape{};
    std::array<platform::Label*, 10> lblTip{};
    std::array<platform::ImageBox*, 10> imgHead{};
    platform::RectShape* shpBorder = nullptr;
    platform::Timer* Timer1 = nullptr;
    platform::Button3D* cmdParent = nullptr;
    platform::Button3D* cmdExit = nullptr;
    // With the child lock on: the hold that the "?" and Exit buttons need
    // (nullptr without the lock, when a click does it at once).
    HoldToPress* holdParent = nullptr;
    HoldToPress* holdExit = nullptr;

    // The activity window open now (nullptr when none).
    ActivityWindow* current() const { return current_; }
    bool exited() const { return exited_; }

    static const std::array<const char*, 10> kTipCaptions;

protected:
    void closeRequested() override { exitProgram(); }
    void mouseMoveEvent(QMouseEvent*) override;

private:
    void createControls();
    // The tip hidden and its timer stopped.
    void hideTip();
    // The Options window or the parent's question is up.
    bool dialogOpen() const;
    void drawPictures();
    // Opens the registered activity window; the menu hides once the window covers it.
    void openWindow(WindowId id);
    ActivityWindow* current_ = nullptr;
    bool exited_ = false;
};

}  // namespace shell
