#pragma once
// What the menu needs of an activity window, and how windows find each other
// without the menu knowing them: each activity registers a factory under its
// menu index (see activities/register.cpp).
#include <functional>

#include "platform/form.h"

namespace shell {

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

// index 1..9 as on the menu; 10 is the Options window.
constexpr int kOptionsWindow = 10;
void registerActivity(int index, ActivityFactory factory);
// A new window for the index, or nullptr when none is registered.
ActivityWindow* createActivity(int index);
bool hasActivity(int index);
// Drops every registration (tests).
void clearActivities();

// Shows the main menu again (run by every window's Exit).
void showMenu();

}  // namespace shell
