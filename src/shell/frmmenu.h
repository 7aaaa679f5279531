#pragma once
// The main menu: the program's start-up window and its hub.
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "platform/controls.h"
#include "platform/form.h"
#include "platform/timer.h"

namespace shell {

class ActivityWindow;
class HoldToPress;

class FrmMenu : public platform::Form {
    Q_OBJECT
public:
    // Design size of the menu, the reference for the screen scale factor.
    static constexpr platform::Twips kDesignWidth = 7470;
    static constexpr platform::Twips kDesignHeight = 5625;

    FrmMenu();
    ~FrmMenu() override;
    static FrmMenu* instance();

    // The menu's part of the start: laid out, the opening sound, shown.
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
    // The program is ending: the menu takes no more part (its tip timer stops,
    // a closing Options window or the parent's question does not bring it back).
    void shutDown();
    // Shown again after an activity or the Options window exits.
    void showMenu();
    // Every time the menu becomes the active window: the finger pointer.
    void activate();
    // Builds each activity's window ahead of its visit, one window at a time
    // once the menu is on the screen, so that a click shows a window that is
    // ready; each window serves one visit, as a window built on the click
    // does. Windows built with other settings than the visit's, or before a
    // file in the data folders changed, are not used.
    void setBuildsAhead(bool on);
    // Shows every activity window on one stage, which keeps its backing store
    // from visit to visit, rather than in a window of its own. Set before an
    // activity opens: the windows built ahead are dropped and built again,
    // and turning it off deletes the stage with any window on it.
    void setShowsActivitiesOnStage(bool on);
    // The stage, or nullptr when activities have windows of their own.
    platform::Stage* activityStage() const { return stage_.get(); }

    // Hover tips.
    void buttonMouseMove(int i);
    void backgroundMouseMove();
    void timerTick();

    // The menu's window-level values.
    platform::Twips U = 0, V = 0;
    int tipIndex = 0;

    // Controls. The picture buttons, their bands and tips are one per row of
    // the menu table, indexed from 1 as the rows are; tip 0 is the menu's own
    // hidden label, where no button's tip shows.
    std::vector<platform::PictureBox*> picButton;
    std::vector<std::vector<platform::PictureBox*>> picBand;  // a banded button's bands, top to bottom
    std::vector<platform::Label*> lblTip;
    // The title's ten letter blocks down the strip.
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

    // How many picture buttons the menu shows.
    int buttonCount() const { return int(picButton.size()) - 1; }

signals:
    // The Exit button, or the menu closed another way: the run should end.
    void exitRequested();

protected:
    void closeRequested() override { emit exitRequested(); }
    void mouseMoveEvent(QMouseEvent*) override;

private:
    void createControls();
    // The tip hidden and its timer stopped.
    void hideTip();
    // The box button i's tip sits in: the button, or the bottom of its bands.
    QWidget* tipHost(int i) const;
    // The Options window or the parent's question is up.
    bool dialogOpen() const;
    void drawPictures();
    // Opens the registered activity window; the menu hides once the window covers it.
    void openWindow(int index);
    // The windows built ahead, by button (slot 0 unused), and what they were
    // built with (the settings and the data folders' times).
    static QByteArray aheadKey();
    void scheduleBuildAhead();
    void buildAhead();
    void dropBuiltAhead();
    ActivityWindow* takeBuiltAhead(int index);
    std::vector<ActivityWindow*> ahead_;
    QByteArray aheadKey_;
    bool buildsAhead_ = false;
    bool aheadScheduled_ = false;
    ActivityWindow* current_ = nullptr;
    bool shutDown_ = false;
    // Declared last, so it goes first: the activity windows on it go with it.
    std::unique_ptr<platform::Stage> stage_;
};

}  // namespace shell
