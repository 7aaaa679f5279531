#pragma once
// The program's windows: full-screen activity windows and fixed-size dialogs
// centred on the screen, both without minimise, maximise or close boxes.
#include <QColor>
#include <QMetaObject>
#include <QTimer>
#include <QWidget>

#include <functional>

#include "platform/geometry.h"

namespace platform {

class Stage;

class Form : public QWidget {
    Q_OBJECT
public:
    enum class Kind { FullScreen, Dialog };
    // A full-screen form made with a Stage for its parent is shown on that
    // stage rather than in a window of its own.
    explicit Form(Kind kind, QWidget* parent = nullptr);
    ~Form() override;
    Kind kind() const { return kind_; }

    void setCaption(const QString& c) { setWindowTitle(c); }
    void setBackColor(const QColor& c);
    QColor backColor() const { return back_; }
    // Topic opened by F1 (0: none).
    void setHelpTopic(int topic) { helpTopic_ = topic; }
    int helpTopic() const { return helpTopic_; }

    // Full screen: left 0, top 0, the screen's size; the client area is the whole window.
    void makeFullScreen();
    Twips clientWidth() const;
    Twips clientHeight() const;

    // Shows the window as the real desktop expects for its kind.
    void showForm();
    // Makes the window's native window and its backing store (its shared
    // memory with the window system, not yet touched) at the size the window
    // has now, before it is first shown.
    void prepareToShow();
    // Repaints now (the window's "refresh").
    void repaintNow();

    // Ends a modal run and hides the window, without the close hooks.
    void unload();
    // The same, for a window that another one replaces: the window is left
    // at once (input still on its way to it is dropped), and it leaves the
    // screen once `cover` has been shown and painted, so that some window
    // covers the screen at every frame. `then` runs after it has gone.
    void unloadBehind(Form* cover, std::function<void()> then = {});
    // Hides the window once `cover` has been shown and painted (at once when
    // it already is); showing this window again calls that off.
    void hideWhenCovered(Form* cover, std::function<void()> then = {});
    // Left by unload() and not shown again since.
    bool isUnloaded() const { return unloaded_; }
    // For a window whose picture does not change while it is hidden (the
    // menu): shown again at the same size, it puts back the picture it had
    // when it was hidden rather than paint every control anew. Nothing may be
    // changed in it while it is hidden (Qt drops the paints of a hidden
    // window, counting on the full paint when it is shown); what changes
    // once it is shown again is painted as usual.
    void setKeepsPicture(bool on) { keepsPicture_ = on; }
    void setVisible(bool visible) override;

signals:
    void unloaded();
    // A paint of the window has been done.
    void painted();

protected:
    // A typed character seen by the window before its controls; return true
    // when the window consumed it.
    virtual bool keyPress(QChar) { return false; }
    // The window manager's close (or any other route that is not the window's
    // own exit button). The default unloads.
    virtual void closeRequested() { unload(); }
    bool event(QEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void paintEvent(QPaintEvent*) override;

private:
    friend class Stage;
    void cancelCover();
    void coveredNow();
    // The window manager's close, unless the form is already being left.
    void requestClose();
    bool ownsWidget(const QObject* o) const;
    Kind kind_;
    Stage* stage_ = nullptr;
    QColor back_ = QColor(0xC0, 0xC0, 0xC0);
    int helpTopic_ = 0;
    bool unloading_ = false;
    bool unloaded_ = false;
    bool paintedSinceShown_ = false;
    bool keepsPicture_ = false;
    // Hidden with its picture complete: the backing store still holds it.
    bool pictureKept_ = false;
    // Shown again with the kept picture, until it reaches the screen.
    bool showingKeptPicture_ = false;
    // A hide waiting for the window that covers this one.
    QMetaObject::Connection coverPainted_;
    QTimer coverLimit_;
    std::function<void()> afterCovered_;
};

// One full-screen window that the full-screen forms made for it take turns
// in, one at a time. A form shown on the stage paints into the stage's
// backing store, which stays from one form to the next: a window of its own
// would get a fresh one, whose pages are faulted in (in the program and in
// the window system) on its first paint, which makes up most of the time a
// full-screen window takes to appear. The stage takes the shown form's
// caption, and hands it the window manager's close.
class Stage : public Form {
    Q_OBJECT
public:
    Stage();
    ~Stage() override;
    // The form shown on it, or nullptr.
    Form* current() const { return current_; }
    // Makes the native window and its backing store at the screen's size and
    // writes every page of the store once, so that the first form shown on
    // it finds them ready. Nothing is done when they already are.
    void prepare();

protected:
    void closeRequested() override;

private:
    friend class Form;
    // A native window that someone else destroyed is made anew.
    void renewIfDestroyedOutside();
    Form* current_ = nullptr;
    QSize preparedSize_;
};

// The child lock, turned on from the command line before any window opens.
// While it is on, the full-screen window in front holds the keyboard (on X11
// an active keyboard grab, so the window manager's keys such as Alt+Tab,
// Alt+F4 and the Super key do nothing), the window manager's close of a
// full-screen window is refused, and a dialog, where the parent types,
// has the keyboard while it is shown.
void setChildLock(bool on);
bool childLock();

// The help file's folder and name, set by the shell at start; helpFile()
// finds it there without regard to case (empty when it is missing).
void setHelpFile(const QString& dir, const QString& name);
QString helpFile();

}  // namespace platform
