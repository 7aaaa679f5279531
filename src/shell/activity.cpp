#include "shell/activity.h"

#include <map>

#include "platform/wait.h"
#include "shell/frmmenu.h"

namespace shell {

namespace {
std::map<int, ActivityFactory>& registry() {
    static std::map<int, ActivityFactory> r;
    return r;
}
}  // namespace

void ActivityWindow::exit() {
    // The window is left now (input still on its way to it is dropped), and
    // stays on the screen until the menu has been shown over it: no frame
    // without a window between the two.
    unloadBehind(FrmMenu::instance(), [this] {
        // Left while a wait runs (the window manager's close during a sound),
        // the window's own code is still on the stack below the wait, and a
        // deletion posted now would be carried out inside it: the window goes
        // once the outermost wait is over.
        if (platform::Wait::active())
            connect(&platform::WaitNotifier::instance(), &platform::WaitNotifier::waitsEnded, this,
                    &QObject::deleteLater, Qt::SingleShotConnection);
        else
            deleteLater();
    });
    showMenu();
}

void registerActivity(int index, ActivityFactory factory) { registry()[index] = std::move(factory); }

ActivityWindow* createActivity(int index) {
    auto it = registry().find(index);
    return it == registry().end() ? nullptr : it->second();
}

bool hasActivity(int index) { return registry().count(index) > 0; }

void clearActivities() { registry().clear(); }

void showMenu() {
    if (FrmMenu* m = FrmMenu::instance()) m->showMenu();
}

}  // namespace shell
