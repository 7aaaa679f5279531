#include "platform/controls.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSet>

#include <deque>
#include <utility>

#include "platform/form.h"
#include "platform/screen.h"

namespace platform {

QFont makeFont(const FontSpec& font) {
    QFont f(font.name);
    // Points to pixels through twips, so text keeps its size relative to the
    // twips layout on any screen.
    const double px = font.points * 20.0 / Screen::instance().twipsPerPixel();
    f.setPixelSize(std::max(1, whole(px)));
    f.setBold(font.bold);
    return f;
}

namespace {
int buttonOf(QMouseEvent* e) {
    switch (e->button() == Qt::NoButton ? Qt::MouseButton(int(e->buttons())) : e->button()) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 4;
    default: {
        int b = 0;
        if (e->buttons() & Qt::LeftButton) b |= 1;
        if (e->buttons() & Qt::RightButton) b |= 2;
        if (e->buttons() & Qt::MiddleButton) b |= 4;
        return b;
    }
    }
}
// The buttons a child may press a control with: left, right and middle alike.
bool isClickButton(Qt::MouseButton b) { return b == Qt::LeftButton || b == Qt::RightButton || b == Qt::MiddleButton; }
int shiftOf(QMouseEvent* e) {
    int s = 0;
    if (e->modifiers() & Qt::ShiftModifier) s |= 1;
    if (e->modifiers() & Qt::ControlModifier) s |= 2;
    if (e->modifiers() & Qt::AltModifier) s |= 4;
    return s;
}
}  // namespace

// -------------------------------------------------------------- ClickTracker

bool ClickTracker::press(const QMouseEvent* e) {
    const bool second = e->type() == QEvent::MouseButtonDblClick;
    // The window system gives the second press of a double click as the
    // double-click event alone; Qt may also send it after a press event.
    const bool fresh = !(second && down_);
    down_ = true;
    armed_ = !second && isClickButton(e->button());
    return fresh;
}

bool ClickTracker::release(const QMouseEvent* e, const QWidget* w) {
    const bool click = armed_ && isClickButton(e->button()) && w->rect().contains(e->position().toPoint());
    armed_ = down_ = false;
    return click;
}

// ---------------------------------------------------------------- PictureBox

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

void PictureBox::setBackColor(const QColor& c) {
    back_ = c;
    cls();
}

void PictureBox::setPicture(const Picture& p) {
    // The same picture again keeps the copy made ahead of it.
    if (p == picture_) return;
    picture_ = p;
    copy_.clear();
    update();
}

void PictureBox::setPictureOf(const PictureBox& other) {
    picture_ = other.picture_;
    copy_ = other.copy_;
    copy_.keepOnlyFor(QSizeF(size()));
    update();
}

PictureCopyJob PictureBox::copyJob() {
    // A vector picture is copied over transparency, so that a board can hand
    // the copy from a store to a cell of another colour.
    return {&copy_, picture_, QSizeF(size()), Picture::Fit::Keep, picture_.isMetafile() ? back_ : QColor()};
}

void PictureBox::setFont(const FontSpec& f) { font_ = f; }

void PictureBox::setScale(double left, double top, double width, double height) {
    userScale_ = true;
    sl_ = left;
    st_ = top;
    sw_ = width == 0 ? 1 : width;
    sh_ = height == 0 ? 1 : height;
}

double PictureBox::scaleLeft() const { return userScale_ ? sl_ : 0; }
double PictureBox::scaleTop() const { return userScale_ ? st_ : 0; }
double PictureBox::scaleWidth() const { return userScale_ ? sw_ : twipsGeometry(this).width; }
double PictureBox::scaleHeight() const { return userScale_ ? sh_ : twipsGeometry(this).height; }

// In twips the scale spans the box's twips size over its pixels, as a user
// scale spans them: the box's edges convert to whole pixels on the screen,
// so its last twip is its last pixel, not a fraction of a pixel short of it.
double PictureBox::pxPerUnitX() const {
    if (userScale_) return width() / sw_;
    const Twips w = twipsGeometry(this).width;
    return w > 0 ? width() / double(w) : 1.0 / Screen::instance().twipsPerPixel();
}

double PictureBox::pxPerUnitY() const {
    if (userScale_) return height() / sh_;
    const Twips h = twipsGeometry(this).height;
    return h > 0 ? height() / double(h) : 1.0 / Screen::instance().twipsPerPixel();
}

QPointF PictureBox::toPx(double x, double y) const {
    return QPointF((x - scaleLeft()) * pxPerUnitX(), (y - scaleTop()) * pxPerUnitY());
}

double PictureBox::toPxW(double w) const { return w * pxPerUnitX(); }

double PictureBox::toPxH(double h) const { return h * pxPerUnitY(); }

namespace {

// Drawings of boxes that were cleared or have gone, kept a while for the next
// box of the same size. A new image that large is a new mapping of memory,
// and each of its pages faults in when it is first written: dealing Shapes'
// eight cells cost 3 ms of page faults at 1920x1080, on the click that opens
// it, where the cells of the visit before had just been given back. Only
// the main thread's widgets use it.
class DrawingPool {
public:
    static DrawingPool& instance() {
        static DrawingPool pool;
        return pool;
    }
    // An image of that pixel size and ratio (its pixels as they were), or a null one.
    QImage take(const QSize& size, double dpr) {
        for (auto it = images_.begin(); it != images_.end(); ++it) {
            if (it->size() != size || it->devicePixelRatio() != dpr) continue;
            QImage img = std::move(*it);
            images_.erase(it);
            bytes_ -= img.sizeInBytes();
            return img;
        }
        return {};
    }
    // Keeps an image no one else holds, dropping the oldest beyond the limit.
    void give(QImage&& img) {
        if (img.isNull() || !img.isDetached() || img.sizeInBytes() > kLimit) return;
        bytes_ += img.sizeInBytes();
        images_.push_back(std::move(img));
        while (bytes_ > kLimit) {
            bytes_ -= images_.front().sizeInBytes();
            images_.pop_front();
        }
    }

private:
    // A board's cells at 1920x1080 (Shapes' eight: 5 MB), or one large board.
    static constexpr qsizetype kLimit = 16 * 1024 * 1024;
    std::deque<QImage> images_;
    qsizetype bytes_ = 0;
};

}  // namespace

PictureBox::~PictureBox() { DrawingPool::instance().give(std::move(drawing_)); }

QImage PictureBox::emptyDrawing() const {
    // The drawing is kept at device pixels, so lines and shapes stay sharp on
    // a high-density screen; drawing on it still measures in logical pixels.
    const double dpr = devicePixelRatioF();
    const QSize s = devicePixelSize(QSize(std::max(1, width()), std::max(1, height())), dpr);
    QImage img = DrawingPool::instance().take(s, dpr);
    if (img.isNull()) {
        img = QImage(s, QImage::Format_ARGB32_Premultiplied);
        img.setDevicePixelRatio(dpr);
    }
    img.fill(Qt::transparent);
    return img;
}

void PictureBox::readyDrawings(const std::vector<PictureBox*>& boxes) {
    std::vector<QImage> ready;
    for (const PictureBox* b : boxes)
        if (b->drawing_.isNull()) ready.push_back(b->emptyDrawing());
    for (QImage& img : ready) DrawingPool::instance().give(std::move(img));
}

void PictureBox::ensureImage() {
    const double dpr = devicePixelRatioF();
    const QSize s = devicePixelSize(QSize(std::max(1, width()), std::max(1, height())), dpr);
    if (drawing_.size() == s && drawing_.devicePixelRatio() == dpr) return;
    QImage img = emptyDrawing();
    if (!drawing_.isNull()) {
        QPainter p(&img);
        p.drawImage(0, 0, drawing_);
    }
    DrawingPool::instance().give(std::exchange(drawing_, std::move(img)));
}

void PictureBox::resizeEvent(QResizeEvent*) {
    copy_.keepOnlyFor(QSizeF(size()));
    // The drawing keeps what it has; a box with nothing drawn has no image yet.
    if (!drawing_.isNull()) ensureImage();
}

QPen PictureBox::pen(const QColor& c) const {
    QPen p(c, drawWidth_);
    p.setCapStyle(Qt::RoundCap);
    p.setJoinStyle(Qt::MiterJoin);
    return p;
}

void PictureBox::cls() {
    // Nothing drawn means no image: a board of empty boxes paints only its
    // colours and pictures. The image goes back to the pool.
    DrawingPool::instance().give(std::move(drawing_));
    drawing_ = QImage();
    currentX = scaleLeft();
    currentY = scaleTop();
    update();
}

void PictureBox::line(double x1, double y1, double x2, double y2, const QColor& c) {
    ensureImage();
    QPainter p(&drawing_);
    p.setPen(pen(c));
    const QPointF a = toPx(x1, y1), b = toPx(x2, y2);
    p.drawLine(a, b);
    currentX = x2;
    currentY = y2;
    // Only the segment's own pixels are repainted: a stroke on a large box
    // is many short lines, each asking for a repaint.
    const double reach = drawWidth_ / 2.0 + 2;
    update(QRectF(a, b).normalized().adjusted(-reach, -reach, reach, reach).toAlignedRect());
}

void PictureBox::box(double x1, double y1, double x2, double y2, const QColor& c, bool filled) {
    ensureImage();
    QPainter p(&drawing_);
    QRectF r = QRectF(toPx(x1, y1), toPx(x2, y2)).normalized();
    if (filled) {
        p.fillRect(r, c);
    } else {
        if (fillStyle_ == FillStyle::Solid) p.fillRect(r, fillColor_);
        QPen pn = pen(c);
        p.setPen(pn);
        p.setBrush(Qt::NoBrush);
        // Wide pens straddle the edge, as the outline of a box does.
        p.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
    }
    currentX = x2;
    currentY = y2;
    update();
}

void PictureBox::circle(double x, double y, double radius, const QColor& c, double aspect) {
    ensureImage();
    QPainter p(&drawing_);
    p.setRenderHint(QPainter::Antialiasing, false);
    const QPointF centre = toPx(x, y);
    double rx, ry;
    if (aspect <= 1.0) {
        rx = toPxW(radius);
        ry = rx * aspect;
    } else {
        ry = toPxW(radius);
        rx = ry / aspect;
    }
    p.setPen(pen(c));
    p.setBrush(fillStyle_ == FillStyle::Solid ? QBrush(fillColor_) : QBrush(Qt::NoBrush));
    p.drawEllipse(centre, rx, ry);
    currentX = x;
    currentY = y;
    update();
}

void PictureBox::polygonPx(const QPolygon& points) {
    ensureImage();
    QPainter p(&drawing_);
    p.setPen(pen(fore_));
    p.setBrush(fillStyle_ == FillStyle::Solid ? QBrush(fillColor_) : QBrush(Qt::NoBrush));
    p.drawPolygon(points, Qt::OddEvenFill);
    update();
}

void PictureBox::print(const QString& text) {
    ensureImage();
    QPainter p(&drawing_);
    const QFont f = makeFont(font_);
    p.setFont(f);
    p.setPen(fore_);
    const QFontMetricsF fm(f);
    const QPointF at = toPx(currentX, currentY);
    p.drawText(QPointF(at.x(), at.y() + fm.ascent()), text);
    currentX = scaleLeft();
    currentY += textHeight(text);
    update();
}

double PictureBox::textWidth(const QString& text) const {
    const QFontMetricsF fm(makeFont(font_));
    const double px = fm.horizontalAdvance(text);
    return userScale_ ? px * sw_ / std::max(1, width()) : px * Screen::instance().twipsPerPixel();
}

double PictureBox::textHeight(const QString&) const {
    const QFontMetricsF fm(makeFont(font_));
    const double px = fm.height();
    return userScale_ ? px * sh_ / std::max(1, height()) : px * Screen::instance().twipsPerPixel();
}

void PictureBox::paintOn(QPainter& p) const {
    p.fillRect(rect(), back_);
    copy_.draw(p, picture_, QRectF(0, 0, width(), height()), Picture::Fit::Keep, back_);
    if (!drawing_.isNull()) p.drawImage(0, 0, drawing_);
}

QImage PictureBox::snapshot() const {
    QImage img(std::max(1, width()), std::max(1, height()), QImage::Format_RGB32);
    img.fill(back_);
    QPainter p(&img);
    paintOn(p);
    return img;
}

void PictureBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintOn(p);
}

QPointF PictureBox::toScale(const QPointF& px) const {
    return QPointF(scaleLeft() + px.x() * scaleWidth() / std::max(1, width()),
                   scaleTop() + px.y() * scaleHeight() / std::max(1, height()));
}

void PictureBox::mousePressEvent(QMouseEvent* e) { press(e); }

void PictureBox::mouseDoubleClickEvent(QMouseEvent* e) { press(e); }

void PictureBox::press(QMouseEvent* e) {
    if (!clicks_.press(e)) return;
    lastButton_ = buttonOf(e);
    const QPointF at = toScale(e->position());
    emit mouseDown(lastButton_, shiftOf(e), at.x(), at.y());
}

void PictureBox::mouseMoveEvent(QMouseEvent* e) {
    const QPointF at = toScale(e->position());
    emit mouseMove(buttonOf(e), shiftOf(e), at.x(), at.y());
}

void PictureBox::mouseReleaseEvent(QMouseEvent* e) {
    const QPointF at = toScale(e->position());
    const bool click = clicks_.release(e, this);
    emit mouseUp(buttonOf(e), shiftOf(e), at.x(), at.y());
    if (click) emit clicked();
}

// --------------------------------------------------------------------- Label

Label::Label(QWidget* parent) : QLabel(parent) {
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    applyStyle();
}

Label::Label(const QString& caption, QWidget* parent) : Label(parent) { setText(caption); }

void Label::setBackColor(const QColor& c) {
    back_ = c;
    applyStyle();
}

void Label::setForeColor(const QColor& c) {
    fore_ = c;
    applyStyle();
}

void Label::setFont(const FontSpec& f) {
    font_ = f;
    QLabel::setFont(makeFont(f));
}

void Label::setBorder(bool single) {
    border_ = single;
    applyStyle();
}

void Label::setTransparent(bool t) {
    transparent_ = t;
    applyStyle();
}

void Label::applyStyle() {
    setAutoFillBackground(!transparent_);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, back_);
    pal.setColor(QPalette::WindowText, fore_);
    setPalette(pal);
    // The border is drawn in paintEvent: a frame would take the text colour.
    setFrameStyle(QFrame::NoFrame);
    setContentsMargins(border_ ? 1 : 0, border_ ? 1 : 0, border_ ? 1 : 0, border_ ? 1 : 0);
    update();
}

QFont Label::paintFont() const {
    const QRect box = contentsRect();
    const QString t = text();
    const int need = t.isEmpty() || wordWrap() ? 0 : fontMetrics().horizontalAdvance(t);
    QFont f = font();
    if (need <= box.width() || box.width() < 1) return f;
    // A word wider than its box (a parent's long word, a wide name on a
    // small screen) is drawn smaller, not cut off at both ends.
    const double scale = double(box.width()) / need;
    if (f.pixelSize() > 0)
        f.setPixelSize(std::max(1, int(f.pixelSize() * scale)));
    else
        f.setPointSizeF(std::max(1.0, f.pointSizeF() * scale));
    return f;
}

void Label::paintEvent(QPaintEvent* e) {
    const QFont f = paintFont();
    if (f == font()) {
        QLabel::paintEvent(e);
    } else {
        QPainter p(this);
        p.setFont(f);
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(contentsRect(), int(alignment()) | Qt::TextSingleLine, text());
    }
    if (!border_) return;
    QPainter p(this);
    p.setPen(Qt::black);
    p.drawRect(0, 0, width() - 1, height() - 1);
}

void Label::mousePressEvent(QMouseEvent* e) {
    clicks_.press(e);
    e->ignore();
    QLabel::mousePressEvent(e);
    e->accept();
}

void Label::mouseDoubleClickEvent(QMouseEvent* e) {
    clicks_.press(e);
    e->accept();
}

void Label::mouseMoveEvent(QMouseEvent* e) {
    // Let the parent see pointer moves too (hover tips track the button below).
    e->ignore();
}

void Label::mouseReleaseEvent(QMouseEvent* e) {
    if (clicks_.release(e, this)) emit clicked();
}

// ------------------------------------------------------------------ ImageBox

ImageBox::ImageBox(QWidget* parent) : QWidget(parent) {}

Picture::Fit ImageBox::fit() const { return stretch_ ? Picture::Fit::Stretch : Picture::Fit::Keep; }

PictureCopyJob ImageBox::copyJob() { return {&copy_, picture_, QSizeF(size()), fit()}; }

void ImageBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    copy_.draw(p, picture_, QRectF(0, 0, width(), height()), fit());
}

void ImageBox::resizeEvent(QResizeEvent*) { copy_.keepOnlyFor(QSizeF(size())); }

void copyPicturesAhead(QWidget* window, std::vector<PictureCopyJob> jobs) {
    // A metafile is copied only where the window will show it: hidden boxes
    // (a board's stores of pictures to deal) would each hold a copy in vain.
    for (PictureBox* b : window->findChildren<PictureBox*>())
        if (b->picture().isVector() || (b->picture().isMetafile() && b->isVisibleTo(window)))
            jobs.push_back(b->copyJob());
    for (ImageBox* b : window->findChildren<ImageBox*>())
        if (b->picture().isVector()) jobs.push_back(b->copyJob());
    for (Button3D* b : window->findChildren<Button3D*>())
        if (b->picture().isVector()) jobs.push_back(b->copyJob());
    if (!jobs.empty()) makeCopies(jobs, window->devicePixelRatioF());
}

void makeGlyphsAhead(QWidget* window) {
    static QSet<QString> made;
    const double dpr = window->devicePixelRatioF();
    // The names a board deals are in capitals, its numbers in figures; and
    // whatever the window shows now. Not every sign: a big cell's font
    // holds each glyph made at hundreds of pixels high for the whole run.
    std::vector<std::pair<QFont, QString>> fonts;
    for (const QLabel* l : window->findChildren<QLabel*>()) {
        fonts.emplace_back(l->font(), l->text());
        if (const auto* own = qobject_cast<const Label*>(l)) fonts.emplace_back(own->paintFont(), l->text());
    }
    for (const QAbstractButton* b : window->findChildren<QAbstractButton*>()) fonts.emplace_back(b->font(), b->text());
    for (const auto& [f, shown] : fonts) {
        const QString key = f.key() + QLatin1Char('@') + QString::number(dpr);
        if (made.contains(key)) continue;
        made.insert(key);
        // One sign at a time into an image of one sign's size; opaque, as a
        // window's store is, so that the glyphs are made in its format.
        const QFontMetrics m(f);
        QImage scratch(devicePixelSize(QSize(m.maxWidth() + 1, m.height() + 1), dpr), QImage::Format_RGB32);
        scratch.setDevicePixelRatio(dpr);
        QPainter p(&scratch);
        p.setFont(f);
        for (const QChar c : QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789") + shown)
            if (!c.isSpace()) p.drawText(QPointF(0, m.ascent()), QString(c));
    }
}

void ImageBox::mousePressEvent(QMouseEvent* e) { clicks_.press(e); }

void ImageBox::mouseDoubleClickEvent(QMouseEvent* e) { clicks_.press(e); }

void ImageBox::mouseReleaseEvent(QMouseEvent* e) {
    if (clicks_.release(e, this)) emit clicked();
}

// ----------------------------------------------------------------- RectShape

RectShape::RectShape(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

void RectShape::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintShape(p);
}

void RectShape::paintShape(QPainter& p) const {
    const QRectF r(0, 0, width(), height());
    Qt::BrushStyle style = Qt::NoBrush;
    switch (fill_) {
    case Fill::Solid: style = Qt::SolidPattern; break;
    case Fill::Transparent: style = Qt::NoBrush; break;
    case Fill::Horizontal: style = Qt::HorPattern; break;
    case Fill::Vertical: style = Qt::VerPattern; break;
    case Fill::UpwardDiagonal: style = Qt::BDiagPattern; break;
    case Fill::DownwardDiagonal: style = Qt::FDiagPattern; break;
    case Fill::Cross: style = Qt::CrossPattern; break;
    case Fill::DiagonalCross: style = Qt::DiagCrossPattern; break;
    }
    if (style != Qt::NoBrush) p.fillRect(r, QBrush(fillColor_, style));
    if (borderWidth_ > 0) {
        // The border lies inside the shape's rectangle.
        const double w = borderWidth_;
        QPen pen(borderColor_, w);
        pen.setJoinStyle(Qt::MiterJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawRect(r.adjusted(w / 2, w / 2, -w / 2, -w / 2));
    }
}

// ----------------------------------------------------------------- LineShape

LineShape::LineShape(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

void LineShape::setLine(Twips x1, Twips y1, Twips x2, Twips y2) {
    x1_ = x1;
    y1_ = y1;
    x2_ = x2;
    y2_ = y2;
    const Screen& s = Screen::instance();
    const int pad = width_;
    const int l = std::min(s.toPx(x1), s.toPx(x2)) - pad, t = std::min(s.toPx(y1), s.toPx(y2)) - pad;
    const int r = std::max(s.toPx(x1), s.toPx(x2)) + pad, b = std::max(s.toPx(y1), s.toPx(y2)) + pad;
    setGeometry(l, t, r - l + 1, b - t + 1);
    update();
}

void LineShape::paintEvent(QPaintEvent*) {
    const Screen& s = Screen::instance();
    QPainter p(this);
    p.setPen(QPen(color_, width_));
    const QPoint o = geometry().topLeft();
    p.drawLine(QPoint(s.toPx(x1_), s.toPx(y1_)) - o, QPoint(s.toPx(x2_), s.toPx(y2_)) - o);
}

// ------------------------------------------------------------------ Button3D

Button3D::Button3D(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(pointerOnly() ? Qt::NoFocus : Qt::TabFocus);
}

bool Button3D::pointerOnly() const {
    const auto* f = qobject_cast<const Form*>(window());
    return !f || f->kind() != Form::Kind::Dialog;
}

bool Button3D::event(QEvent* e) {
    // Where the button lives decides whether the keyboard may reach it.
    if (e->type() == QEvent::ParentChange || e->type() == QEvent::Polish)
        setFocusPolicy(pointerOnly() ? Qt::NoFocus : Qt::TabFocus);
    return QAbstractButton::event(e);
}

void Button3D::keyPressEvent(QKeyEvent* e) {
    if (pointerOnly()) {
        e->ignore();
        return;
    }
    QAbstractButton::keyPressEvent(e);
}

void Button3D::keyReleaseEvent(QKeyEvent* e) {
    if (pointerOnly()) {
        e->ignore();
        return;
    }
    QAbstractButton::keyReleaseEvent(e);
}

namespace {
// The same mouse event as if the left button had been used: the button
// presses on any of the three.
QMouseEvent asLeft(const QMouseEvent& e) {
    const Qt::MouseButton b = isClickButton(e.button()) ? Qt::LeftButton : e.button();
    Qt::MouseButtons held = e.buttons();
    if (held & (Qt::LeftButton | Qt::RightButton | Qt::MiddleButton))
        held = (held & ~(Qt::RightButton | Qt::MiddleButton)) | Qt::LeftButton;
    return QMouseEvent(e.type(), e.position(), e.scenePosition(), e.globalPosition(), b, held, e.modifiers(),
                       e.pointingDevice());
}
}  // namespace

void Button3D::mousePressEvent(QMouseEvent* e) {
    QMouseEvent left = asLeft(*e);
    QAbstractButton::mousePressEvent(&left);
    e->setAccepted(left.isAccepted());
}

void Button3D::mouseMoveEvent(QMouseEvent* e) {
    QMouseEvent left = asLeft(*e);
    QAbstractButton::mouseMoveEvent(&left);
    e->setAccepted(left.isAccepted());
}

void Button3D::mouseReleaseEvent(QMouseEvent* e) {
    QMouseEvent left = asLeft(*e);
    QAbstractButton::mouseReleaseEvent(&left);
    e->setAccepted(left.isAccepted());
}

void Button3D::setCaption(const QString& c) {
    setText(c);
    update();
}

QRect Button3D::contentBox(bool down) const {
    // Pressed, the content moves a pixel down and right.
    const int shift = down ? 1 : 0;
    return rect().adjusted(4 + shift, 4 + shift, -4, -4);
}

QRect Button3D::pictureBox(bool down) const {
    QRect pic = contentBox(down);
    if (!text().isEmpty()) pic.setBottom(pic.bottom() - fontMetrics().height());
    return pic;
}

// The copy is of the button up, the way a window first shows it.
PictureCopyJob Button3D::copyJob() { return {&copy_, picture_, QSizeF(pictureBox(false).size()), Picture::Fit::Keep}; }

void Button3D::resizeEvent(QResizeEvent* e) {
    copy_.keepOnlyFor(QSizeF(pictureBox(false).size()));
    QAbstractButton::resizeEvent(e);
}

void Button3D::setFont(const FontSpec& f) { QAbstractButton::setFont(makeFont(f)); }

namespace {
void bevel(QPainter& p, const QRect& r, bool sunken, int depth) {
    const QColor light = sunken ? QColor(0x80, 0x80, 0x80) : Qt::white;
    const QColor dark = sunken ? Qt::white : QColor(0x80, 0x80, 0x80);
    for (int i = 0; i < depth; ++i) {
        const QRect q = r.adjusted(i, i, -i - 1, -i - 1);
        p.setPen(light);
        p.drawLine(q.topLeft(), q.topRight());
        p.drawLine(q.topLeft(), q.bottomLeft());
        p.setPen(dark);
        p.drawLine(q.bottomLeft(), q.bottomRight());
        p.drawLine(q.topRight(), q.bottomRight());
    }
}
}  // namespace

void Button3D::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect r = rect();
    p.fillRect(r, isEnabled() ? back_ : back_.lighter(110));
    p.setPen(Qt::black);
    p.drawRect(r.adjusted(0, 0, -1, -1));
    const bool down = isDown();
    bevel(p, r.adjusted(1, 1, -1, -1), down, 2);
    const QRect inner = contentBox(down);
    if (!picture_.isNull()) copy_.draw(p, picture_, QRectF(pictureBox(down)), Picture::Fit::Keep);
    if (!text().isEmpty()) {
        p.setPen(isEnabled() ? Qt::black : QColor(0x80, 0x80, 0x80));
        const int align = picture_.isNull() ? Qt::AlignCenter : (Qt::AlignHCenter | Qt::AlignBottom);
        p.drawText(inner, align | Qt::TextShowMnemonic, text());
    }
    if (hasFocus() && !pointerOnly()) {
        p.setPen(QPen(Qt::black, 1, Qt::DotLine));
        p.drawRect(r.adjusted(3, 3, -4, -4));
    }
}

// ------------------------------------------------------------------- Panel3D

Panel3D::Panel3D(QWidget* parent) : QFrame(parent) {}

void Panel3D::setBackColor(const QColor& c) {
    back_ = c;
    update();
}

void Panel3D::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), back_);
    bevel(p, rect(), false, 2);
}

// ---------------------------------------------------------------- SpinButton

SpinButton::SpinButton(QWidget* parent) : QWidget(parent), repeat_(new QTimer(this)) {
    connect(repeat_, &QTimer::timeout, this, [this] {
        repeat_->setInterval(kRepeatIntervalMs);
        step();
    });
}

void SpinButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const int h = height() / 2;
    const QRect up(0, 0, width(), h), down(0, h, width(), height() - h);
    for (int k = 0; k < 2; ++k) {
        const QRect r = k == 0 ? up : down;
        p.fillRect(r, QColor(0xC0, 0xC0, 0xC0));
        bevel(p, r, pressed_ == (k == 0 ? 1 : -1), 2);
        const double cx = r.center().x() + 0.5, cy = r.center().y() + 0.5;
        const double a = std::max(2.0, std::min(r.width(), r.height()) * 0.25);
        QPolygonF tri;
        if (k == 0)
            tri << QPointF(cx - a, cy + a / 2) << QPointF(cx + a, cy + a / 2) << QPointF(cx, cy - a / 2);
        else
            tri << QPointF(cx - a, cy - a / 2) << QPointF(cx + a, cy - a / 2) << QPointF(cx, cy + a / 2);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawPolygon(tri);
    }
}

void SpinButton::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    pressed_ = e->position().y() < height() / 2 ? 1 : -1;
    update();
    step();
    repeat_->start(kRepeatDelayMs);
}

void SpinButton::step() {
    if (pressed_ == 1)
        emit spinUp();
    else if (pressed_ == -1)
        emit spinDown();
}

void SpinButton::release() {
    repeat_->stop();
    pressed_ = 0;
    update();
}

void SpinButton::mouseReleaseEvent(QMouseEvent*) { release(); }

// A press whose release never comes (the window hidden under the pointer) stops repeating.
void SpinButton::hideEvent(QHideEvent*) { release(); }

Button3D* makeButton(QWidget* parent, const char* name, const QString& icon) {
    auto* b = new Button3D(parent);
    b->setObjectName(QLatin1String(name));
    if (!icon.isEmpty()) b->setPicture(Picture::fromResource(icon));
    return b;
}

QGroupBox* makeFrame(QWidget* parent, const QString& objectName, const QString& caption, const QColor& back,
                     const QColor& captionColour) {
    auto* g = new QGroupBox(caption, parent);
    g->setObjectName(objectName);
    g->setStyleSheet(QStringLiteral("QGroupBox#%1 { background-color: %2; border: 1px solid #808080; margin: 0px; }"
                                    "QGroupBox#%1::title { subcontrol-origin: border; subcontrol-position: top left;"
                                    " left: 6px; top: 0px; color: %3; }")
                         .arg(objectName, back.name(), captionColour.name()));
    return g;
}

}  // namespace platform
