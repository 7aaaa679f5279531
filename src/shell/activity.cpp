#include "shell/activity.h"

#include <map>

#include "shell/frmmenu.h"

namespace shell {

namespace {
std::map<int, ActivityFactory>& registry() {
    static std::map<int, ActivityFactory> r;
    return r;
}
}  // namespace

void ActivityWindow::exit() {
    unload();
    deleteLater();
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
