#include "platform/printer.h"

#include "platform/modules.h"

namespace platform {

namespace {

// The printer the program holds from the start. The print module behind it
// (Qt Print Support and the print system's client) is loaded at the first
// print, which most runs never make. Without the module nothing prints and
// the end of the document says so, as with no printer.
class LazyPrinter : public Printer {
public:
    explicit LazyPrinter(const QString& pdfPath) : pdfPath_(pdfPath) {}

    void setScale(double width, double height) override {
        if (Printer* p = real()) p->setScale(width, height);
    }
    void setFont(const QString& name, double points) override {
        if (Printer* p = real()) p->setFont(name, points);
    }
    void setPosition(double x, double y) override {
        if (Printer* p = real()) p->setPosition(x, y);
    }
    double currentX() const override { return real_ ? real_->currentX() : 0; }
    double currentY() const override { return real_ ? real_->currentY() : 0; }
    void print(const QString& text) override {
        if (Printer* p = real()) p->print(text);
    }
    void setDrawWidth(int dots) override {
        if (Printer* p = real()) p->setDrawWidth(dots);
    }
    void box(double x1, double y1, double x2, double y2) override {
        if (Printer* p = real()) p->box(x1, y1, x2, y2);
    }
    void paintPicture(const QImage& picture, double left, double top, double width, double height) override {
        if (Printer* p = real()) p->paintPicture(picture, left, top, width, height);
    }
    bool endDoc() override { return real() && real_->endDoc(); }
    QString errorString() const override {
        return real_ ? real_->errorString() : QStringLiteral("Printing is not available on this computer.");
    }

private:
    Printer* real() {
        if (!real_ && !tried_) {
            tried_ = true;
            if (const PrintModule* m = printModule()) real_ = m->createPrinter(pdfPath_);
        }
        return real_.get();
    }

    QString pdfPath_;
    bool tried_ = false;
    std::unique_ptr<Printer> real_;
};

}  // namespace

std::unique_ptr<Printer> createPrinter(const QString& pdfPath) { return std::make_unique<LazyPrinter>(pdfPath); }

}  // namespace platform
