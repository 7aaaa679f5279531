#pragma once
#include <QCursor>
#include <QRect>
#include <QString>

#include "platform/geometry.h"

class QWidget;

namespace platform {

// The whole screen as the windows see it: its size in twips, twips per pixel
// and the pointer shown everywhere. Tests set any size; the real program reads
// the primary screen once at start.
class Screen {
public:
    enum class Pointer { Default, Hourglass, Custom };

    static Screen& instance();

    // Reads the primary screen (size in logical pixels, twips per pixel from its dpi).
    void readPrimaryScreen();
    // For tests and benchmarks: a screen of the given pixel size.
    void setPixelSize(int widthPx, int heightPx, int tpp = 15);

    Twips width() const { return widthPx_ * tpp_; }
    Twips height() const { return heightPx_ * tpp_; }
    int widthPx() const { return widthPx_; }
    int heightPx() const { return heightPx_; }
    int twipsPerPixel() const { return tpp_; }  // pixels are square

    // Twips to pixels; a rectangle's edges are rounded, so neighbouring
    // controls meet without gaps.
    int toPx(Twips t) const { return whole(double(t) / tpp_); }
    Twips toTwips(int px) const { return px * tpp_; }
    QRect toPx(const TRect& r) const;

    // Whole-screen pointer. Custom is the cursor last given to setCustomCursor;
    // with none loaded it shows the default arrow.
    void setPointer(Pointer p);
    Pointer pointer() const { return pointer_; }
    void setCustomCursor(const QCursor& c) {
        custom_ = c;
        hasCustom_ = true;
        if (pointer_ == Pointer::Custom) apply();
    }
    bool hasCustomCursor() const { return hasCustom_; }
    // Forgets the custom cursor, so the next finger pointer loads its file again.
    void clearCustomCursor() {
        custom_ = QCursor();
        hasCustom_ = false;
        if (pointer_ == Pointer::Custom) apply();
    }
    QCursor currentCursor() const;
    // Loads the theme's hourglass now, once, by showing it for no time at
    // all: the toolkit reads a theme's pointer from its files the first time
    // it is set (2.5 ms of the first click on the menu), and keeps it.
    void loadHourglass();

private:
    void apply();
    int widthPx_ = 1024, heightPx_ = 768, tpp_ = 15;
    Pointer pointer_ = Pointer::Default;
    bool hourglassLoaded_ = false;
    QCursor custom_;
    bool hasCustom_ = false;
    bool overridden_ = false;
};

// Places a widget by its twips rectangle and remembers that rectangle, so that
// layout code can read back "the width of X" in twips exactly as it set it.
void setTwipsGeometry(QWidget* w, const TRect& r);
void setTwipsGeometry(QWidget* w, double left, double top, double width, double height);
TRect twipsGeometry(const QWidget* w);
void moveTwips(QWidget* w, double left, double top);

}  // namespace platform
