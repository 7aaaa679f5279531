#pragma once
// A printer double: records every call in the trace, in order, and installs
// itself as the program's printer for its lifetime.
//   "printer scale 850 1100", "printer font Courier New 12",
//   "printer text (100, 100) \"heading\"", "printer width 2",
//   "printer box (100, 200)-(750, 525)", "printer picture (100, 200) 650x325 of 400x200",
//   "printer end" (or "printer end failed").
#include "platform/printer.h"
#include "support/doubles.h"

namespace testing_support {

class FakePrinter : public platform::Printer {
public:
    explicit FakePrinter(Trace& t);
    ~FakePrinter() override;

    void setScale(double width, double height) override;
    void setFont(const QString& name, double points) override;
    void setPosition(double x, double y) override;
    double currentX() const override { return x_; }
    double currentY() const override { return y_; }
    void print(const QString& text) override;
    void setDrawWidth(int dots) override;
    void box(double x1, double y1, double x2, double y2) override;
    void paintPicture(const QImage& picture, double left, double top, double width, double height) override;
    bool endDoc() override;
    QString errorString() const override { return fail ? error : QString(); }

    // The height of a printed line in scale units.
    double lineHeight = 20;
    // Make endDoc() fail with this text.
    bool fail = false;
    QString error = QStringLiteral("No printer is installed.");
    // The last picture painted.
    QImage lastPicture;

private:
    Trace& trace_;
    platform::Printer* saved_;
    double x_ = 0, y_ = 0;
};

}  // namespace testing_support
