#include "shell/activity.h"

#include <map>

#include "shell/frmmenu.h"
#include "shell/frmopt.h"
#include "shell/frmsedit.h"
#include "shell/options.h"

namespace shell {

namespace {
std::map<WindowId, ActivityFactory>& activities() {
    static std::map<WindowId, ActivityFactory> r;
    return r;
}
std::map<WindowId, DialogFactory>& dialogs() {
    static std::map<WindowId, DialogFactory> r;
    return r;
}
}  // namespace

void ActivityWindow::exit() {
    unload();
    // Left while a wait runs (the window manager's close during a sound), the
    // window's own code is still on the stack below the wait.
    platform::deleteAfterWaits(this);
    showMenu();
}

void registerActivity(WindowId id, ActivityFactory factory) { activities()[id] = std::move(factory); }

ActivityWindow* createActivity(WindowId id) {
    auto it = activities().find(id);
    return it == activities().end() ? nullptr : it->second();
}

bool hasActivity(WindowId id) { return activities().count(id) > 0; }

void registerDialog(WindowId id, DialogFactory factory) { dialogs()[id] = std::move(factory); }

platform::Dialog* createDialog(WindowId id) {
    if (auto it = dialogs().find(id); it != dialogs().end()) return it->second();
    switch (id) {
    case WindowId::Options: return new FrmOpt;
    case WindowId::SoundEditor: return new FrmSEdit;
    default: return nullptr;
    }
}

bool hasDialog(WindowId id) { return id == WindowId::Options || id == WindowId::SoundEditor || dialogs().count(id) > 0; }

platform::Dialog* openDialog(WindowId id, QWidget* opener) {
    platform::Dialog* d = createDialog(id);
    if (!d) return nullptr;
    const OptionState& o = options();
    d->openOver(opener, platform::TRect{0, 0, o.clientWidth, o.clientHeight});
    return d;
}

void clearActivities() {
    activities().clear();
    dialogs().clear();
}

void showMenu() {
    if (FrmMenu* m = FrmMenu::instance()) m->showMenu();
}

}  // namespace shell
