#include "platform/screen.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVariant>
#include <QWidget>

namespace platform {

Screen& Screen::instance() {
    static Screen s;
    return s;
}

void Screen::readPrimaryScreen() {
    QScreen* s = QGuiApplication::primaryScreen();
    if (!s) return;
    const QSize size = s->geometry().size();
    const double dpi = s->logicalDotsPerInch();
    int tpp = dpi > 0 ? whole(1440.0 / dpi) : 15;
    if (tpp < 1) tpp = 1;
    setPixelSize(size.width(), size.height(), tpp);
}

void Screen::setPixelSize(int widthPx, int heightPx, int tpp) {
    widthPx_ = widthPx;
    heightPx_ = heightPx;
    tpp_ = tpp > 0 ? tpp : 15;
}

QRect Screen::toPx(const TRect& r) const {
    const int l = toPx(r.left), t = toPx(r.top);
    return QRect(l, t, toPx(r.left + r.width) - l, toPx(r.top + r.height) - t);
}

QCursor Screen::currentCursor() const {
    switch (pointer_) {
    case Pointer::Hourglass: return QCursor(Qt::WaitCursor);
    case Pointer::Custom: return hasCustom_ ? custom_ : QCursor(Qt::ArrowCursor);
    case Pointer::Default: break;
    }
    return QCursor(Qt::ArrowCursor);
}

void Screen::loadHourglass() {
    if (hourglassLoaded_ || !qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    hourglassLoaded_ = true;
    if (pointer_ == Pointer::Hourglass) return;
    // Set and put back before the window system draws the pointer again.
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    QGuiApplication::restoreOverrideCursor();
}

void Screen::setPointer(Pointer p) {
    pointer_ = p;
    apply();
}

void Screen::apply() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    if (pointer_ == Pointer::Default) {
        if (overridden_) {
            QGuiApplication::restoreOverrideCursor();
            overridden_ = false;
        }
        return;
    }
    if (overridden_)
        QGuiApplication::changeOverrideCursor(currentCursor());
    else
        QGuiApplication::setOverrideCursor(currentCursor());
    overridden_ = true;
}

static const char* kTwipsProperty = "plinkettTwips";

namespace {
// Where a widget's children are measured from, in twips from its window:
// the sum of the twips positions its ancestors were given.
QPoint twipsOrigin(const QWidget* parent) {
    QPoint o;
    for (const QWidget* p = parent; p && !p->isWindow(); p = p->parentWidget()) {
        const TRect r = twipsGeometry(p);
        o += QPoint(r.left, r.top);
    }
    return o;
}
}  // namespace

void setTwipsGeometry(QWidget* w, const TRect& r) {
    w->setProperty(kTwipsProperty, QRect(r.left, r.top, r.width, r.height));
    // Each edge is converted once, from its place in the window: a child's
    // edge and its parent's (or a neighbour's in another parent) that lie on
    // the same twip land on the same pixel.
    const QPoint o = twipsOrigin(w->parentWidget());
    const Screen& s = Screen::instance();
    const QRect abs = s.toPx(TRect{o.x() + r.left, o.y() + r.top, r.width, r.height});
    w->setGeometry(abs.translated(-s.toPx(o.x()), -s.toPx(o.y())));
}

void setTwipsGeometry(QWidget* w, double left, double top, double width, double height) {
    setTwipsGeometry(w, TRect{whole(left), whole(top), whole(width), whole(height)});
}

TRect twipsGeometry(const QWidget* w) {
    const QVariant v = w->property(kTwipsProperty);
    if (v.isValid()) {
        const QRect r = v.toRect();
        return TRect{r.x(), r.y(), r.width(), r.height()};
    }
    const Screen& s = Screen::instance();
    const QRect g = w->geometry();
    return TRect{s.toTwips(g.x()), s.toTwips(g.y()), s.toTwips(g.width()), s.toTwips(g.height())};
}

void moveTwips(QWidget* w, double left, double top) {
    TRect r = twipsGeometry(w);
    r.left = whole(left);
    r.top = whole(top);
    setTwipsGeometry(w, r);
}

}  // namespace platform
