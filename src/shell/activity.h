#pragma once
// What the menu needs of an activity window, and how windows find each other
// without the shell knowing the activities: each activity registers a factory
// under its window's name (see activities/register.cpp), and so does the
// Peek-a-Boo editor, which the Options window opens.
#include <functional>
#include <optional>

#include "platform/dialog.h"
#include "platform/form.h"

namespace shell {

// Every window of the program by name.
enum class WindowId { Letters = 1, Numbers, Colors, Shapes, Animals, Sounds, PeekABoo, Doodle, Music, Options, SoundEditor, PeekEditor };

// The window behind each of the menu's picture buttons 1..9; none for any other index.
inline std::optional<WindowId> menuButtonWindow(int index) {
    static constexpr WindowId buttons[] = {WindowId::Letters, WindowId::Numbers,  WindowId::Colors,
                                           WindowId::Shapes,  WindowId::Animals,  WindowId::Sounds,
                                           WindowId::PeekABoo, WindowId::Doodle, WindowId::Music};
    if (index < 1 || index > 9) return std::nullopt;
    return buttons[index - 1];
}

// Help topics of the windows.
constexpr int kOptionsHelpTopic = 10;
constexpr int kSoundEditorHelpTopic = 11;
constexpr int kPeekEditorHelpTopic = 12;

class ActivityWindow : public platform::Form {
    Q_OBJECT
public:
    using platform::Form::Form;
    // The window's Open step; it shows the window itself.
    virtual void open() = 0;
    // The window's Exit: unload and show the menu again.
    virtual void exit();

protected:
    // Closed by the window manager: the same as the window's own exit.
    void closeRequested() override { exit(); }
};

using ActivityFactory = std::function<ActivityWindow*()>;
using DialogFactory = std::function<platform::Dialog*()>;

void registerActivity(WindowId id, ActivityFactory factory);
// A new window for the id, or nullptr when none is registered.
ActivityWindow* createActivity(WindowId id);
bool hasActivity(WindowId id);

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
