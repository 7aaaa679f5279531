#pragma once
// The controls the windows are built from that Qt has no direct match for.
// Sizes are set through setTwipsGeometry(); fonts are given in points as the
// windows name them and sized for the screen's twips per pixel.
#include <QAbstractButton>
#include <QColor>
#include <QFrame>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPolygon>
#include <QTimer>
#include <QWidget>

#include "platform/geometry.h"
#include "platform/picture.h"

class QMouseEvent;

namespace platform {

// The clicks of a control a small child presses: a press and a release of any
// button (left, right, middle alike) inside the control is one click. The
// second press of a double click is a press but no click (its release clicks
// nothing), so a window that does not handle double clicks answers once.
class ClickTracker {
public:
    // A press or a double-click event: whether it is a new press (the
    // double-click event that follows its own press event is not).
    bool press(const QMouseEvent* e);
    // A release: whether it ends a click on w.
    bool release(const QMouseEvent* e, const QWidget* w);

private:
    bool armed_ = false;  // the press can still become a click
    bool down_ = false;   // a press not yet released
};

// A font as a window names it: face, size in points, bold.
struct FontSpec {
    QString name = QStringLiteral("Arial");
    double points = 8.25;
    bool bold = false;
};
// The QFont for a FontSpec on the current screen (1 pt = 20 twips).
QFont makeFont(const FontSpec& font);

// A picture box that keeps what is drawn on it (lines, rectangles, circles,
// polygons, text) in an off-screen image at device pixels, over its back
// colour and its picture (which keeps its own shape, centred).
// Drawing coordinates are in the box's scale: twips unless setScale() gave
// the box a scale of its own.
//
// The pointer, as a small child uses it: clicks as ClickTracker counts them;
// every press, the second of a double click too, is a mouseDown() (a stroke
// may start on it). mouseDown(), mouseMove()
// and mouseUp() report the real button (1 left, 2 right, 4 middle), and
// lastButton() tells which button the last press was, for a board that acts
// on one button only (drawing with the left).
class PictureBox : public QWidget {
    Q_OBJECT
public:
    enum class FillStyle { Solid, Transparent };
    explicit PictureBox(QWidget* parent = nullptr);
    ~PictureBox() override;

    // Setting the back colour clears the drawing.
    void setBackColor(const QColor& c);
    QColor backColor() const { return back_; }
    void setForeColor(const QColor& c) { fore_ = c; }
    QColor foreColor() const { return fore_; }
    void setPicture(const Picture& p);
    const Picture& picture() const { return picture_; }
    // The picture of another box, with the copy made ahead for that box when
    // the two boxes have one size (the copy's pixels are shared).
    void setPictureOf(const PictureBox& other);
    void setFont(const FontSpec& f);
    const FontSpec& fontSpec() const { return font_; }

    // User scale: the box's client area spans (left, top, width, height).
    void setScale(double left, double top, double width, double height);
    double scaleLeft() const;
    double scaleTop() const;
    double scaleWidth() const;
    double scaleHeight() const;

    double currentX = 0, currentY = 0;
    void setDrawWidth(int px) { drawWidth_ = px < 1 ? 1 : px; }
    int drawWidth() const { return drawWidth_; }
    void setFillStyle(FillStyle s) { fillStyle_ = s; }
    FillStyle fillStyle() const { return fillStyle_; }
    void setFillColor(const QColor& c) { fillColor_ = c; }
    QColor fillColor() const { return fillColor_; }

    // Drawing, all kept in the box's image.
    void cls();
    // Makes ready, for boxes that will be drawn on (a board dealt by drawing),
    // an image of each one's size with its memory touched, which their first
    // drawing takes: a fresh image's pages cost more than the drawing.
    static void readyDrawings(const std::vector<PictureBox*>& boxes);
    void line(double x1, double y1, double x2, double y2, const QColor& c);
    // A rectangle outlined in c; filled with c when `filled`, else with the
    // fill colour when the fill style is solid.
    void box(double x1, double y1, double x2, double y2, const QColor& c, bool filled = false);
    // A circle or ellipse centred on (x, y); aspect = height / width, with
    // radius the longer half-axis. Filled when the fill style is solid.
    void circle(double x, double y, double radius, const QColor& c, double aspect = 1.0);
    // A polygon in pixels, outlined in the fore colour and filled like circle().
    void polygonPx(const QPolygon& points);
    // Prints text at (currentX, currentY) in the fore colour; afterwards
    // currentX is the scale's left and currentY one line lower.
    void print(const QString& text);
    double textWidth(const QString& text) const;
    double textHeight(const QString& text) const;
    // What the box shows, as an image of its pixel size.
    QImage snapshot() const;
    // Scale units to pixels.
    QPointF toPx(double x, double y) const;
    double toPxW(double w) const;
    double toPxH(double h) const;

    // The button (1, 2 or 4) of the last press, double clicks included; 0 before any.
    int lastButton() const { return lastButton_; }
    // The copy of its picture at its size now, to make ahead (copyPicturesAhead).
    PictureCopyJob copyJob();

signals:
    void clicked();
    void mouseDown(int button, int shift, double x, double y);
    void mouseMove(int button, int shift, double x, double y);
    void mouseUp(int button, int shift, double x, double y);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    // A box looks the same with the keys or without: taking them repaints
    // nothing (a whole drawing board, just after its first frame).
    void focusInEvent(QFocusEvent*) override {}
    void focusOutEvent(QFocusEvent*) override {}

private:
    void ensureImage();
    // An image of the box's pixel size, cleared: from the pool when it has one.
    QImage emptyDrawing() const;
    // Back colour, picture, drawing and border: the screen and snapshot() alike.
    void paintOn(QPainter& p) const;
    QPen pen(const QColor& c) const;
    double pxPerUnitX() const;
    double pxPerUnitY() const;
    // A pixel position in the box's scale.
    QPointF toScale(const QPointF& px) const;
    void press(QMouseEvent* e);
    QImage drawing_;
    QColor back_ = Qt::white, fore_ = Qt::black, fillColor_ = Qt::black;
    Picture picture_;
    PictureCopy copy_;
    FontSpec font_;
    bool userScale_ = false;
    double sl_ = 0, st_ = 0, sw_ = 1, sh_ = 1;
    int drawWidth_ = 1;
    FillStyle fillStyle_ = FillStyle::Transparent;
    ClickTracker clicks_;
    int lastButton_ = 0;
};

// A label with the window's colours and fonts that reports clicks (as
// ClickTracker counts them).
class Label : public QLabel {
    Q_OBJECT
public:
    explicit Label(QWidget* parent = nullptr);
    explicit Label(const QString& caption, QWidget* parent = nullptr);
    void setBackColor(const QColor& c);
    void setForeColor(const QColor& c);
    void setFont(const FontSpec& f);
    const FontSpec& fontSpec() const { return font_; }
    void setBorder(bool single);
    void setTransparent(bool t);
    // The font its text is painted in: its own, or smaller for a word wider
    // than its box.
    QFont paintFont() const;
signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void paintEvent(QPaintEvent*) override;

private:
    void applyStyle();
    QColor back_ = Qt::white, fore_ = Qt::black;
    FontSpec font_;
    bool border_ = false, transparent_ = false;
    ClickTracker clicks_;
};

// An image control: its picture in its box, keeping its shape, or stretched
// over the box when the window draws it to a shape on purpose. Clicks as a
// label's.
class ImageBox : public QWidget {
    Q_OBJECT
public:
    explicit ImageBox(QWidget* parent = nullptr);
    void setPicture(const Picture& p) {
        // The same picture again keeps the copy made ahead of it.
        if (p == picture_) return;
        picture_ = p;
        copy_.clear();
        update();
    }
    const Picture& picture() const { return picture_; }
    void setStretch(bool s) {
        stretch_ = s;
        update();
    }
    bool stretch() const { return stretch_; }
    // The copy of its picture at its size now, to make ahead (copyPicturesAhead).
    PictureCopyJob copyJob();
signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    Picture::Fit fit() const;
    Picture picture_;
    PictureCopy copy_;
    bool stretch_ = false;
    ClickTracker clicks_;
};

// A rectangle shape: border, fill and hatch. Clicks go through it.
class RectShape : public QWidget {
    Q_OBJECT
public:
    enum class Fill {
        Solid,
        Transparent,
        Horizontal,
        Vertical,
        UpwardDiagonal,
        DownwardDiagonal,
        Cross,
        DiagonalCross
    };
    explicit RectShape(QWidget* parent = nullptr);
    void setBorderColor(const QColor& c) {
        borderColor_ = c;
        update();
    }
    void setBorderWidth(int px) {
        borderWidth_ = px;
        update();
    }
    void setFill(Fill f) {
        fill_ = f;
        updateOpaque();
        update();
    }
    void setFillColor(const QColor& c) {
        fillColor_ = c;
        updateOpaque();
        update();
    }
    QColor fillColor() const { return fillColor_; }
    Fill fill() const { return fill_; }
    // Filled solid in an opaque colour, the shape covers every pixel of its
    // rectangle; told so, its window paints nothing behind it. Worth it for
    // a large shape over a window's backdrop: between small ones the backdrop
    // is painted in thin columns, which cost more a row than they save.
    void setHidesBehind(bool on) {
        hidesBehind_ = on;
        updateOpaque();
    }

protected:
    void paintEvent(QPaintEvent*) override;
    // The fill and the border, as the shape paints them.
    void paintShape(QPainter& p) const;

private:
    void updateOpaque() {
        setAttribute(Qt::WA_OpaquePaintEvent, hidesBehind_ && fill_ == Fill::Solid && fillColor_.alpha() == 255);
    }

    QColor borderColor_ = Qt::black, fillColor_ = Qt::black;
    int borderWidth_ = 1;
    Fill fill_ = Fill::Transparent;
    bool hidesBehind_ = false;
};

// A straight line between two points of its parent, in twips. Clicks go through.
class LineShape : public QWidget {
    Q_OBJECT
public:
    explicit LineShape(QWidget* parent = nullptr);
    void setLine(Twips x1, Twips y1, Twips x2, Twips y2);
    void setColor(const QColor& c) {
        color_ = c;
        update();
    }
    void setWidth(int px) {
        width_ = px;
        setLine(x1_, y1_, x2_, y2_);
    }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor color_ = Qt::black;
    int width_ = 1;
    Twips x1_ = 0, y1_ = 0, x2_ = 0, y2_ = 0;
};

// A 3-D push button with a picture and/or a caption. Any mouse button
// presses it. On a full-screen window only the pointer does: it takes no
// keyboard focus, Space and Enter do not press it and it shows no focus box
// (a child banging the keyboard must not press STOP). A dialog's buttons keep
// the keyboard for the adult.
class Button3D : public QAbstractButton {
    Q_OBJECT
public:
    explicit Button3D(QWidget* parent = nullptr);
    void setPicture(const Picture& p) {
        // The same picture again keeps the copy made ahead of it.
        if (p == picture_) return;
        picture_ = p;
        copy_.clear();
        update();
    }
    const Picture& picture() const { return picture_; }
    // The copy of its picture at its size now, to make ahead (copyPicturesAhead).
    PictureCopyJob copyJob();
    void setCaption(const QString& c);
    QString caption() const { return text(); }
    void setFont(const FontSpec& f);
    void setBackColor(const QColor& c) {
        back_ = c;
        update();
    }
    QSize sizeHint() const override { return QSize(40, 30); }

protected:
    bool event(QEvent*) override;
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void keyReleaseEvent(QKeyEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    // True unless the button is on a dialog.
    bool pointerOnly() const;
    // Where the content goes, pressed or not, and the picture in it (above
    // the caption, if any).
    QRect contentBox(bool down) const;
    QRect pictureBox(bool down) const;
    Picture picture_;
    PictureCopy copy_;
    QColor back_ = QColor(0xC0, 0xC0, 0xC0);
};

// Draws the pictures that cost more than a copy to paint (vector pictures;
// metafiles in picture boxes, over their box's colour) of the picture and
// image boxes and 3-D buttons in `window` once, at the sizes they have now,
// so that its first paint copies them rather than draw them (for a window
// built before it is shown; a copy is kept as long as its control keeps its
// picture, size and colour). `more` are the window's own copies, made with them.
void copyPicturesAhead(QWidget* window, std::vector<PictureCopyJob> more = {});

// Draws the capitals, the figures and the text shown in every font of
// `window`'s labels and buttons once (each font once a run), so that the
// first paint of a name finds its glyphs made: making them took a
// millisecond on a window's first visit.
void makeGlyphsAhead(QWidget* window);

// A 3-D button of the given object name showing the picture of a resource
// (none when `icon` is empty).
Button3D* makeButton(QWidget* parent, const char* name, const QString& icon = QString());

// A frame: a box filled with `back` whose caption (may be empty) stands
// inside its top border in `captionColour`, in the frame's own font.
QGroupBox* makeFrame(QWidget* parent, const QString& objectName, const QString& caption, const QColor& back,
                     const QColor& captionColour = QColor(0xFF, 0xFF, 0x00));

// A 3-D panel that holds buttons.
class Panel3D : public QFrame {
    Q_OBJECT
public:
    explicit Panel3D(QWidget* parent = nullptr);
    void setBackColor(const QColor& c);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor back_ = QColor(0xC0, 0xC0, 0xC0);
};

// Up and down arrows. An arrow held down repeats its step, as spin buttons do.
class SpinButton : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRepeatDelayMs = 400;
    static constexpr int kRepeatIntervalMs = 100;
    explicit SpinButton(QWidget* parent = nullptr);
signals:
    void spinUp();
    void spinDown();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    void step();
    void release();
    int pressed_ = 0;  // 1 up, -1 down
    QTimer* repeat_;
};

}  // namespace platform
