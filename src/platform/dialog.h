#pragma once
// The adult's windows: modal dialogs of a fixed design size.
#include "platform/form.h"

namespace platform {

// A modal dialog. It is centred at its design size over the area it is
// opened over, shows the default arrow while it is up (the adult is at the
// mouse now, not the child), opens help at its topic from F1 and from its Help
// button, and its Exit hands control back to whichever window opened it.
// It deletes itself after its Exit.
class Dialog : public Form {
    Q_OBJECT
public:
    Dialog(Twips designWidth, Twips designHeight, int helpTopic, QWidget* parent = nullptr);

    Twips designWidth() const { return designWidth_; }
    Twips designHeight() const { return designHeight_; }

    // Opens the dialog in front of `opener`, which takes no input until the
    // dialog exits, centred over `area` (twips of the screen; the whole screen
    // when empty): arrow pointer, the window's own open(), centring, show.
    void openOver(QWidget* opener, const TRect& area);
    QWidget* opener() const { return opener_; }

    // The Help button: the help file at the dialog's topic.
    void help();
    // Unloads the dialog, makes its opener the active window again, tells it
    // (exited) and deletes the dialog once nothing of it is running.
    virtual void exit();

signals:
    void exited();

protected:
    // The window's Open step, run before it is centred and shown.
    virtual void open() {}
    // For a dialog whose size follows the screen: set by its open().
    void setDesignSize(Twips width, Twips height);
    // Closed by the window manager: the same as Exit.
    void closeRequested() override { exit(); }

private:
    Twips designWidth_ = 0, designHeight_ = 0;
    QWidget* opener_ = nullptr;
    bool exiting_ = false;
};

// Deletes `o` later: at once when no wait runs, else once the outermost wait
// is over (the object's own code may still be on the stack below the wait).
void deleteAfterWaits(QObject* o);

}  // namespace platform
