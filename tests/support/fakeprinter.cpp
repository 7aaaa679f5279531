/*
 * Turns print calls into trace lines and keeps a current position as it goes, so a test can read
 * both what was printed and where. The constructor makes it the program's printer and the
 * destructor puts the former one back. setPosition() leaves no line of its own; its effect shows
 * in the next text.
 */
#include "support/fakeprinter.h"

#include "platform/services.h"

namespace testing_support {

namespace {
QString num(double v) { return QString::number(v); }
QString point(double x, double y) { return QStringLiteral("(%1, %2)").arg(num(x), num(y)); }
}  // namespace

FakePrinter::FakePrinter(Trace& t) : trace_(t), saved_(platform::services().printer) {
    platform::services().printer = this;
}

FakePrinter::~FakePrinter() {
    // If something else has been installed since, that one is left in place.
    if (platform::services().printer == this) platform::services().printer = saved_;
}

void FakePrinter::setScale(double width, double height) {
    trace_.add(QStringLiteral("printer scale %1 %2").arg(num(width), num(height)));
}

void FakePrinter::setFont(const QString& name, double points) {
    trace_.add(QStringLiteral("printer font %1 %2").arg(name, num(points)));
}

void FakePrinter::setPosition(double x, double y) {
    x_ = x;
    y_ = y;
}

void FakePrinter::print(const QString& text) {
    trace_.add(QStringLiteral("printer text %1 \"%2\"").arg(point(x_, y_), text));
    // Printing ends the line: after text at (100, 100) the position is (0, 120) with the default
    // line height.
    x_ = 0;
    y_ += lineHeight;
}

void FakePrinter::setDrawWidth(int dots) { trace_.add(QStringLiteral("printer width %1").arg(dots)); }

void FakePrinter::box(double x1, double y1, double x2, double y2) {
    trace_.add(QStringLiteral("printer box %1-%2").arg(point(x1, y1), point(x2, y2)));
    x_ = x2;
    y_ = y2;
}

void FakePrinter::paintPicture(const QImage& picture, double left, double top, double width, double height) {
    lastPicture = picture;
    trace_.add(QStringLiteral("printer picture %1 %2x%3 of %4x%5")
                   .arg(point(left, top), num(width), num(height))
                   .arg(picture.width())
                   .arg(picture.height()));
}

bool FakePrinter::endDoc() {
    trace_.add(fail ? QStringLiteral("printer end failed") : QStringLiteral("printer end"));
    // The position starts over even when the document fails.
    x_ = y_ = 0;
    return !fail;
}

}  // namespace testing_support
