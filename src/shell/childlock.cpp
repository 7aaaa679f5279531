/*
 * Puts two steps in front of a button: a timed hold, then a typed answer. An event filter swallows
 * the button's mouse presses and releases, and while the left button stays down a timer polls a
 * clock, fills a ring drawn over the button and finally emits held(). The dialog draws a random
 * number, shows it in words, compares the digits typed and emits passed() only for a match. Both
 * steps reset or close themselves before they emit, so a receiver finds nothing half done.
 */
#include "shell/childlock.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include <algorithm>
#include <cmath>

#include "platform/controls.h"
#include "platform/screen.h"
#include "platform/services.h"
#include "platform/timer.h"
#include "shell/activity.h"

namespace shell {

using platform::FontSpec;
using platform::setTwipsGeometry;

// The ring around a held button: a faint track and, over it, an arc that
// grows clockwise from the top as the hold goes on. It lies over the button
// and lets every click through to it.
class HoldRing : public QWidget {
public:
    explicit HoldRing(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }
    void setProgress(double p) {
        progress_ = std::clamp(p, 0.0, 1.0);
        update();
    }
    double progress() const { return progress_; }
    // Lies around `button`, just outside its edges, in the button's shape.
    void placeAround(const QWidget* button) {
        // The stroke is a tenth of the shorter side, at least 4 pixels. A 100 by 60 button gives
        // 6, so the ring's widget becomes 112 by 72. The button's geometry can be used directly
        // because both widgets share a parent.
        pen_ = std::max(4, std::min(button->width(), button->height()) / 10);
        setGeometry(button->geometry().adjusted(-pen_, -pen_, pen_, pen_));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A pen paints half its width on either side of the line, so the ellipse is inset by half
        // the pen to keep the stroke inside the widget.
        const QRectF r = QRectF(rect()).adjusted(pen_ / 2.0, pen_ / 2.0, -pen_ / 2.0, -pen_ / 2.0);
        p.setPen(QPen(QColor(255, 255, 255, 170), pen_));
        p.drawEllipse(r);
        p.setPen(QPen(QColor(0x00, 0x00, 0xC0), pen_, Qt::SolidLine, Qt::FlatCap));
        // Qt's angles count in sixteenths of a degree, anticlockwise from three o'clock.
        p.drawArc(r, 90 * 16, -int(std::lround(progress_ * 360 * 16)));
    }

private:
    double progress_ = 0;
    int pen_ = 4;
};

namespace {
qint64 monotonicMs() {
    static QElapsedTimer clock;
    if (!clock.isValid()) clock.start();
    return clock.elapsed();
}
}  // namespace

// The ring belongs to the button's parent, not to this object, so it can reach past the button's
// edges. That parent is read once, here, and the button has to stay in it for the ring to line up.
HoldToPress::HoldToPress(QAbstractButton* button)
    : QObject(button),
      button_(button),
      ring_(new HoldRing(button->parentWidget())),
      timer_(new platform::Timer(this)),
      now_(monotonicMs) {
    ring_->setObjectName(button->objectName() + QStringLiteral("Ring"));
    // About 25 pictures a second: a ring that fills smoothly.
    timer_->setInterval(40);
    connect(timer_, &platform::Timer::tick, this, &HoldToPress::tick);
    button->installEventFilter(this);
}

HoldToPress::~HoldToPress() = default;

QWidget* HoldToPress::ring() const { return ring_; }

double HoldToPress::progress() const { return holding_ ? ring_->progress() : 0.0; }

bool HoldToPress::eventFilter(QObject*, QEvent* e) {
    switch (e->type()) {
    case QEvent::MouseButtonPress: {
        auto* m = static_cast<QMouseEvent*>(e);
        // A second button joining in is no adult's hold.
        if (m->button() == Qt::LeftButton && m->buttons() == Qt::LeftButton && !holding_)
            start();
        else
            cancel();
        // Swallowed even when a hold starts: the button's own press handling never runs, which is
        // why start() and cancel() set its down look by hand.
        return true;
    }
    // Qt sends this in place of the second press of a fast pair, so that press starts no hold,
    // however long it lasts.
    case QEvent::MouseButtonDblClick: cancel(); return true;
    case QEvent::MouseButtonRelease: cancel(); return true;
    case QEvent::MouseMove: {
        // Left to go on: the button, never pressed, passes it to the menu (hover tips).
        auto* m = static_cast<QMouseEvent*>(e);
        // Sliding back onto the button does not resume the hold; it takes a new press.
        if (holding_ && !button_->rect().contains(m->position().toPoint())) cancel();
        return false;
    }
    // Without this, a button hidden or disabled in mid-hold would keep its down look and its ring.
    case QEvent::Hide:
    case QEvent::EnabledChange: cancel(); return false;
    default: return false;
    }
}

void HoldToPress::start() {
    holding_ = true;
    start_ = now_();
    button_->setDown(true);
    // Placed anew for each hold, since the button may have moved or changed size since the last
    // one.
    ring_->placeAround(button_);
    ring_->setProgress(0);
    ring_->show();
    ring_->raise();
    timer_->setEnabled(true);
}

void HoldToPress::cancel() {
    // Disabling the timer also drops a tick it kept back during a wait, so none leaks into the
    // next hold.
    timer_->setEnabled(false);
    if (!holding_) return;
    holding_ = false;
    button_->setDown(false);
    ring_->hide();
    ring_->setProgress(0);
}

void HoldToPress::tick() {
    if (!holding_) return;
    // Progress comes from the clock, not from counting ticks, so late ticks do not lengthen the
    // hold: 500 ms after the press the ring stands at 0.25.
    const qint64 elapsed = now_() - start_;
    ring_->setProgress(double(elapsed) / kHoldMs);
    if (elapsed < kHoldMs) return;
    // The hold is done: the button's release that follows is nothing new.
    cancel();
    // Emitted last, when holding() is already false and the ring is hidden, so a receiver may open
    // a dialog from here.
    emit held();
}

QString numberInWords(int n) {
    static const char* const small[] = {
        "zero", "one",    "two",    "three",    "four",     "five",    "six",     "seven",     "eight",    "nine",
        "ten",  "eleven", "twelve", "thirteen", "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
    static const char* const tens[] = {"",      "",      "twenty",  "thirty", "forty",
                                       "fifty", "sixty", "seventy", "eighty", "ninety"};
    // Out-of-range numbers are pulled in, so 120 reads "ninety-nine". 47 takes "forty" from index
    // 4 and adds "-seven"; 40 has no remainder and stays "forty".
    n = std::clamp(n, 0, 99);
    if (n < 20) return QString::fromLatin1(small[n]);
    QString words = QString::fromLatin1(tens[n / 10]);
    if (n % 10) words += u'-' + QString::fromLatin1(small[n % 10]);
    return words;
}

ParentGate::ParentGate() : platform::Dialog(kDesignWidth, kDesignHeight, kOptionsHelpTopic) {
    setObjectName(QStringLiteral("parentGate"));
    setBackColor(QColor(0xFFFFC0));
    lblQuestion = new platform::Label(this);
    lblQuestion->setObjectName(QStringLiteral("lblQuestion"));
    lblQuestion->setBackColor(QColor(0xFFFFC0));
    lblQuestion->setFont(FontSpec{QStringLiteral("Arial"), 12, true});
    setTwipsGeometry(lblQuestion, 240, 120, 4920, 420);
    auto* hint = new platform::Label(QStringLiteral("For a grown-up: the number in digits, then OK."), this);
    hint->setObjectName(QStringLiteral("lblHint"));
    hint->setBackColor(QColor(0xFFFFC0));
    hint->setFont(FontSpec{QStringLiteral("Arial"), 8.25, false});
    setTwipsGeometry(hint, 240, 540, 4920, 300);
    txtAnswer = new QLineEdit(this);
    txtAnswer->setObjectName(QStringLiteral("txtAnswer"));
    txtAnswer->setMaxLength(2);
    // The empty text is acceptable too, so Enter in an empty box still emits returnPressed and
    // counts as a wrong answer.
    txtAnswer->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,2}")), txtAnswer));
    txtAnswer->setFont(platform::makeFont(FontSpec{QStringLiteral("Arial"), 12, true}));
    setTwipsGeometry(txtAnswer, 240, 1020, 900, 435);
    connect(txtAnswer, &QLineEdit::returnPressed, this, &ParentGate::answer);
    const QFont buttons = platform::makeFont(FontSpec{QStringLiteral("Arial"), 8.25, true});
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setFont(buttons);
    setTwipsGeometry(cmdOK, 2760, 1020, 1095, 435);
    connect(cmdOK, &QPushButton::clicked, this, &ParentGate::answer);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setFont(buttons);
    setTwipsGeometry(cmdCancel, 4065, 1020, 1095, 435);
    connect(cmdCancel, &QPushButton::clicked, this, &ParentGate::cancel);
}

QString ParentGate::question() const { return QStringLiteral("Type the number %1").arg(numberInWords(number_)); }

void ParentGate::open() {
    // Two words joined ("forty-seven"), never a round ten: nothing a child
    // who knows a few numbers could guess.
    platform::Random* r = platform::services().random;
    if (r) r->seedFromTime();
    // The clamp keeps the pick below count even if next() returned 1. With no random source each
    // pick is 0 and the number is 21.
    const auto pick = [r](int count) { return r ? std::clamp(int(r->next() * count), 0, count - 1) : 0; };
    const int tens = 2 + pick(8);
    // Tens run from 2 to 9 and ones from 1 to 9, so the range is 21 to 99. If next() gives 0.5
    // twice, tens is 6 and the ones digit 5: 65.
    number_ = 10 * tens + 1 + pick(9);
    lblQuestion->setText(question());
    // The title says it too: what a screen reader reads out.
    setCaption(QStringLiteral("Plinkett - %1").arg(question()));
    txtAnswer->clear();
    txtAnswer->setFocus();
}

void ParentGate::answer() {
    bool isNumber = false;
    const int typed = txtAnswer->text().toInt(&isNumber);
    // Settled before exit(), while the dialog is still open. An empty box fails the conversion, so
    // it is wrong whatever number_ holds.
    const bool right = isNumber && typed == number_;
    exit();
    if (right) emit passed();
}

void ParentGate::keyPressEvent(QKeyEvent* e) {
    if (e->key() != Qt::Key_Escape) return platform::Dialog::keyPressEvent(e);
    e->accept();
    cancel();
}

}  // namespace shell
