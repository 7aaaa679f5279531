#include "shell/activity.h"

#include <map>

#include "platform/controls.h"

#include "shell/frmmenu.h"
#include "shell/frmopt.h"
#include "shell/frmsedit.h"
#include "shell/session.h"

namespace shell {

namespace {
std::vector<MenuButton>& buttons() {
    static std::vector<MenuButton> r;
    return r;
}
std::map<WindowId, DialogFactory>& dialogs() {
    static std::map<WindowId, DialogFactory> r;
    return r;
}
}  // namespace

ActivityWindow::ActivityWindow(Kind kind)
    : platform::Form(kind, FrmMenu::instance() ? FrmMenu::instance()->activityStage() : nullptr) {}

void ActivityWindow::prepare() {
    setUpOnce();
    makeFullScreen();
    prepareToShow();
    // Its vector pictures, drawn now, cost a copy on the first paint.
    platform::copyPicturesAhead(this, ownCopyJobs());
    platform::makeGlyphsAhead(this);
}

void ActivityWindow::exit() {
    // The window is left now (input still on its way to it is dropped), and
    // stays on the screen until the menu has been shown over it: no frame
    // without a window between the two. Left while a wait runs (the window
    // manager's close during a sound), the window's own code is still on the
    // stack below the wait.
    unloadBehind(FrmMenu::instance(), [this] { platform::deleteAfterWaits(this); });
    showMenu();
}

void addMenuButton(MenuButton button) { buttons().push_back(std::move(button)); }

const std::vector<MenuButton>& menuButtons() { return buttons(); }

const MenuButton* menuButton(int index) {
    if (index < 1 || index > int(buttons().size())) return nullptr;
    return &buttons()[size_t(index - 1)];
}

ActivityWindow* createActivity(int index) { return hasActivity(index) ? menuButton(index)->open() : nullptr; }

bool hasActivity(int index) {
    const MenuButton* b = menuButton(index);
    return b && b->open;
}

void registerDialog(WindowId id, DialogFactory factory) { dialogs()[id] = std::move(factory); }

platform::Dialog* createDialog(WindowId id) {
    if (auto it = dialogs().find(id); it != dialogs().end()) return it->second();
    switch (id) {
    case WindowId::Options: return new FrmOpt;
    case WindowId::SoundEditor: return new FrmSEdit;
    default: return nullptr;
    }
}

bool hasDialog(WindowId id) {
    return id == WindowId::Options || id == WindowId::SoundEditor || dialogs().count(id) > 0;
}

platform::Dialog* openDialog(WindowId id, QWidget* opener) {
    platform::Dialog* d = createDialog(id);
    if (!d) return nullptr;
    const RunValues& run = runValues();
    d->openOver(opener, platform::TRect{0, 0, run.clientWidth, run.clientHeight});
    return d;
}

void clearActivities() {
    buttons().clear();
    dialogs().clear();
}

void showMenu() {
    if (FrmMenu* m = FrmMenu::instance()) m->showMenu();
}

}  // namespace shell
