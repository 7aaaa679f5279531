#pragma once
// The child lock on the adult's buttons of the menu. A small child must not
// end the program or reach the parent's windows by accident, so with the lock
// on (plinkett --child-lock) each of those buttons takes two steps that only
// an adult gets through: a press held for about two seconds, while a ring
// fills around the button, and then a question in a small dialog that an
// adult reads and a child who cannot read yet does not.
#include <QPointer>

#include <functional>

#include "platform/dialog.h"

class QAbstractButton;
class QKeyEvent;
class QLineEdit;
class QPushButton;

namespace platform {
class Label;
class Timer;
}  // namespace platform

namespace shell {

class HoldRing;

// Makes a button act only on a press of the left mouse button held on it for
// kHoldMs. Everything short of that does nothing at all and reaches the
// button never (so its clicked() never fires): a quick click, a burst of
// them, a double click, the right and the middle button, a press that slides
// off the button or is joined by another button.
class HoldToPress : public QObject {
    Q_OBJECT
public:
    static constexpr int kHoldMs = 2000;
    explicit HoldToPress(QAbstractButton* button);
    ~HoldToPress() override;

    // The monotonic milliseconds the hold is measured on (tests set their own).
    void setClock(std::function<qint64()> now) { now_ = std::move(now); }
    // Reads the clock: the ring shows how far the hold has come, and a hold
    // that has lasted long enough ends and emits held(). The ring's timer runs
    // it while the button is held.
    void tick();
    bool holding() const { return holding_; }
    // How far the hold has come, 0 to 1 (0 when nothing is held).
    double progress() const;
    QWidget* ring() const;

signals:
    void held();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void start();
    void cancel();
    QAbstractButton* button_;
    HoldRing* ring_;
    platform::Timer* timer_;
    std::function<qint64()> now_;
    qint64 start_ = 0;
    bool holding_ = false;
};

// The question for the parent: "Type the number forty-seven", with a random
// number written in words, answered in digits. One try: a wrong answer closes
// it as Cancel does, quietly, and the parent starts again with the hold.
class ParentGate : public platform::Dialog {
    Q_OBJECT
public:
    static constexpr platform::Twips kDesignWidth = 5400;
    static constexpr platform::Twips kDesignHeight = 1740;
    ParentGate();

    int number() const { return number_; }
    // "Type the number forty-seven".
    QString question() const;
    // OK (or Enter): the typed number compared, once; the dialog closes
    // either way and a right answer emits passed() after it has.
    void answer();
    void cancel() { exit(); }

    platform::Label* lblQuestion = nullptr;
    QLineEdit* txtAnswer = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

signals:
    void passed();

protected:
    // Picks the number.
    void open() override;
    // Escape is Cancel (the answer's box passes it on to the window).
    void keyPressEvent(QKeyEvent* e) override;

private:
    int number_ = 0;
};

// A number from 0 to 99 in words: "seven", "twelve", "forty-seven".
QString numberInWords(int n);

}  // namespace shell
