#pragma once
// What the menu needs of an activity window, and how windows find each other
// without the shell knowing the activities: each activity registers its menu
// button with a factory for its window (see activities/register.cpp), and the
// Peek-a-Boo editor, which the Options window opens, registers a factory
// under its window's name.
#include <QColor>
#include <QString>

#include <functional>
#include <utility>
#include <vector>

#include "platform/dialog.h"
#include "platform/form.h"
#include "platform/picture.h"

namespace shell {

// The windows the shell opens by name: its own dialogs, and the Peek-a-Boo
// editor that the Options window opens. The activities are not named here:
// each is a row of the menu (see MenuButton).
enum class WindowId { Options, SoundEditor, PeekEditor };

// Help topics of the windows.
constexpr int kOptionsHelpTopic = 10;
constexpr int kSoundEditorHelpTopic = 11;
constexpr int kPeekEditorHelpTopic = 12;

class ActivityWindow : public platform::Form {
    Q_OBJECT
public:
    // Shown on the menu's stage when it has one, else in a window of its own.
    explicit ActivityWindow(Kind kind);
    // The window's Open step; it shows the window itself.
    virtual void open() = 0;
    // Built ahead of its visit (the menu builds the next visit's window once
    // it is back on the screen): setUp(), then the window made ready to show
    // at the screen's size.
    virtual void prepare();
    // The window's Exit: unload and show the menu again.
    virtual void exit();

protected:
    // Closed by the window manager: the same as the window's own exit.
    void closeRequested() override { exit(); }
    // Copies of pictures the window paints itself, made ahead with those of
    // its controls.
    virtual std::vector<platform::PictureCopyJob> ownCopyJobs() { return {}; }
    // The steps of Open before the window is shown that depend on nothing a
    // visit changes (reading what it shows, its layout).
    virtual void setUp() {}
    // Open's call: setUp() unless prepare() ran it.
    void setUpOnce() {
        if (!std::exchange(setUp_, true)) setUp();
    }

private:
    bool setUp_ = false;
};

using ActivityFactory = std::function<ActivityWindow*()>;
using DialogFactory = std::function<platform::Dialog*()>;

// One picture button of the main menu and the activity it opens. The menu
// shows the registered rows in their order, three to a row of the screen,
// left to right and top to bottom; a row's index (from 1) is its button's.
struct MenuButton {
    const char* tip = "";  // the hover tip's caption
    QColor back;           // the button's back colour, under its picture
    QString picture;       // its picture (SVG), drawn to the button's size
    // Shown as this many stacked bands, each a box of its own with its slice
    // of the picture (the Shapes button's three rows); 1 is a single box.
    int bands = 1;
    QColor bandBack;       // the bands' back colour
    ActivityFactory open;  // builds the activity's window; none: the button does nothing
};

// Appends a button to the menu (the menu reads the rows when it is built).
void addMenuButton(MenuButton button);
const std::vector<MenuButton>& menuButtons();
// The row of menu button `index` (from 1), or nullptr for an index outside them.
const MenuButton* menuButton(int index);
// A new window for menu button `index`, or nullptr when it opens none.
ActivityWindow* createActivity(int index);
bool hasActivity(int index);

// Dialogs: the shell's own (Options, sound editor) are built in; others
// (the Peek-a-Boo editor) are registered by their owners.
void registerDialog(WindowId id, DialogFactory factory);
platform::Dialog* createDialog(WindowId id);
bool hasDialog(WindowId id);
// Opens the dialog for the id modally over `opener`, centred over the
// program-wide client area; nullptr when there is none. It deletes itself
// after its Exit, which `exited` tells the opener.
platform::Dialog* openDialog(WindowId id, QWidget* opener);

// Drops every registration (tests).
void clearActivities();

// Shows the main menu again (run by every window's Exit).
void showMenu();

}  // namespace shell
