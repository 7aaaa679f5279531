#pragma once
// The program's windows: full-screen activity windows and fixed-size dialogs
// centred on the screen, both without minimise, maximise or close boxes.
#include <QColor>
#include <QWidget>

#include "platform/geometry.h"

class QEventLoop;

namespace platform {

class Form : public QWidget {
    Q_OBJECT
public:
    enum class Kind { FullScreen, Dialog };
    explicit Form(Kind kind, QWidget* parent = nullptr);
    ~Form() override;

    void setCaption(const QString& c) { setWindowTitle(c); }
    void setBackColor(const QColor& c);
    QColor backColor() const { return back_; }
    // Topic opened by F1 (0: none).
    void setHelpTopic(int topic) { helpTopic_ = topic; }
    int helpTopic() const { return helpTopic_; }

    // Full screen: left 0, top 0, the screen's size; the client area is the whole window.
    void makeFullScreen();
    // A dialog of its design size in twips, centred on the screen.
    void centreOnScreen(Twips width, Twips height);
    Twips clientWidth() const;
    Twips clientHeight() const;

    // Shows the window and runs until it is closed (a modal dialog).
    void showModal();
    // Shows the window as the real desktop expects for its kind.
    void showForm();
    // Repaints now (the window's "refresh").
    void repaintNow();

    // Ends a modal run and hides the window, without the close hooks.
    void unload();

signals:
    void unloaded();

protected:
    // A typed character seen by the window before its controls; return true
    // when the window consumed it.
    virtual bool keyPress(QChar) { return false; }
    // The window manager's close (or any other route that is not the window's
    // own exit button). The default unloads.
    virtual void closeRequested() { unload(); }
    bool eventFilter(QObject* o, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void paintEvent(QPaintEvent*) override;

private:
    Kind kind_;
    QColor back_ = QColor(0xC0, 0xC0, 0xC0);
    int helpTopic_ = 0;
    QEventLoop* modal_ = nullptr;
    bool unloading_ = false;
};

// The help file's folder and name, set by the shell at start; helpFile()
// finds it there without regard to case (empty when it is missing).
void setHelpFile(const QString& dir, const QString& name);
QString helpFile();

}  // namespace platform
