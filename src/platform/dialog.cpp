/*
 * Runs a modal window from opening to its own deletion. openOver() attaches it to its opener and
 * calls the open() hook before centring, because that hook may change the design size the position
 * is worked out from. exit() unloads it, reactivates a visible opener and emits exited() before
 * scheduling deletion, so directly connected handlers still find the object alive.
 */
#include "platform/dialog.h"

#include "platform/screen.h"
#include "platform/services.h"
#include "platform/wait.h"

namespace platform {

Dialog::Dialog(Twips designWidth, Twips designHeight, int helpTopic, QWidget* parent) : Form(Kind::Dialog, parent) {
    setHelpTopic(helpTopic);
    setDesignSize(designWidth, designHeight);
}

void Dialog::setDesignSize(Twips width, Twips height) {
    designWidth_ = width;
    designHeight_ = height;
    const Screen& s = Screen::instance();
    setFixedSize(s.toPx(width), s.toPx(height));
}

void Dialog::openOver(QWidget* opener, const TRect& area) {
    opener_ = opener;
    if (opener) {
        // A window of its own that stays in front of its opener and blocks only
        // the opener's chain: the help viewer stays usable beside it.
        setParent(opener, windowFlags());
        setWindowModality(Qt::WindowModal);
    } else {
        setWindowModality(Qt::ApplicationModal);
    }
    Screen& s = Screen::instance();
    s.setPointer(Screen::Pointer::Default);
    open();
    const TRect on = area.width > 0 && area.height > 0 ? area : TRect{0, 0, s.width(), s.height()};
    move(s.toPx(whole(on.left + 0.5 * (on.width - designWidth_))),
         s.toPx(whole(on.top + 0.5 * (on.height - designHeight_))));
    showForm();
}

void Dialog::help() {
    if (HelpViewer* h = services().help; h && helpTopic() > 0) h->show(helpFile(), helpTopic());
}

void Dialog::exit() {
    // unload() emits unloaded(), whose handlers could call exit() again; the flag, never cleared,
    // lets the steps below run once.
    if (exiting_) return;
    exiting_ = true;
    unload();
    if (opener_ && opener_->isVisible()) {
        opener_->raise();
        opener_->activateWindow();
    }
    emit exited();
    deleteAfterWaits(this);
}

// With `o` as the receiver, Qt drops the connection should it be destroyed first.
void deleteAfterWaits(QObject* o) {
    if (Wait::active())
        QObject::connect(&WaitNotifier::instance(), &WaitNotifier::waitsEnded, o, &QObject::deleteLater,
                         Qt::SingleShotConnection);
    else
        o->deleteLater();
}

}  // namespace platform
