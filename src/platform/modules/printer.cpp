// The print module: the printer on Qt Print Support.
#include "platform/modules.h"
#include "platform/printer.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPen>
#include <QPrinter>
#include <QPrinterInfo>

#include <cups/cups.h>

#include <algorithm>

namespace platform {

namespace {

class QtPrinter : public Printer {
public:
    explicit QtPrinter(const QString& pdfPath) : pdfPath_(pdfPath) {}
    ~QtPrinter() override {
        // A document left open is abandoned, not sent.
        if (printer_ && painter_ && painter_->isActive()) printer_->abort();
    }

    void setScale(double width, double height) override {
        // A zero extent has no meaning as a scale; keep the one in force.
        if (width == 0 || height == 0) return;
        scaled_ = true;
        sw_ = width;
        sh_ = height;
    }
    void setFont(const QString& name, double points) override {
        fontName_ = name;
        if (points > 0) points_ = points;
    }
    void setPosition(double x, double y) override {
        x_ = x;
        y_ = y;
    }
    double currentX() const override { return x_; }
    double currentY() const override { return y_; }

    void print(const QString& text) override {
        if (!begin()) return;
        const QFont f = font();
        const QFontMetricsF fm(f, printer_.get());
        painter_->setFont(f);
        painter_->setPen(Qt::black);
        const QPointF at = toDevice(x_, y_);
        if (!text.isEmpty()) painter_->drawText(QPointF(at.x(), at.y() + fm.ascent()), text);
        x_ = 0;
        y_ += fm.height() / unit();
    }

    void setDrawWidth(int dots) override { dots_ = dots < 1 ? 1 : dots; }

    void box(double x1, double y1, double x2, double y2) override {
        if (!begin()) return;
        QPen pen(Qt::black, dots_ * printer_->resolution() / 300.0);
        pen.setJoinStyle(Qt::MiterJoin);
        painter_->setPen(pen);
        painter_->setBrush(Qt::NoBrush);
        painter_->drawRect(QRectF(toDevice(x1, y1), toDevice(x2, y2)).normalized());
        x_ = x2;
        y_ = y2;
    }

    void paintPicture(const QImage& picture, double left, double top, double width, double height) override {
        if (!begin() || picture.isNull()) return;
        painter_->save();
        painter_->setRenderHint(QPainter::SmoothPixmapTransform);
        painter_->drawImage(QRectF(toDevice(left, top), toDevice(left + width, top + height)).normalized(), picture);
        painter_->restore();
    }

    bool endDoc() override {
        bool ok = true;
        if (failed_) {
            ok = false;
        } else if (painter_) {
            const bool toQueue = printer_->outputFormat() == QPrinter::NativeFormat;
            const QString queue = printer_->printerName();
            ok = painter_->end() && printer_->printerState() != QPrinter::Error;
            // Qt hands the finished page to the scheduler and does not look at
            // its answer: a queue that refuses jobs (or a scheduler that has
            // gone) leaves no job and no error on the printer. The scheduler's
            // answer to that submission is the last one on this thread.
            if (ok && toQueue) ok = jobAccepted(queue);
            if (!ok) error_ = QStringLiteral("The page could not be printed.");
        }
        // The next document starts afresh.
        painter_.reset();
        printer_.reset();
        failed_ = false;
        scaled_ = false;
        x_ = y_ = 0;
        dots_ = 1;
        if (ok) error_.clear();
        return ok;
    }

    QString errorString() const override { return error_; }

private:
    // The document begins with its first output.
    bool begin() {
        if (painter_) return true;
        if (failed_) return false;
        const QString pdf = !pdfPath_.isEmpty() ? pdfPath_ : qEnvironmentVariable("PLINKETT_PRINT_TO_PDF");
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer_->setDocName(QStringLiteral("Plinkett"));
        if (!pdf.isEmpty()) {
            printer_->setOutputFormat(QPrinter::PdfFormat);
            printer_->setOutputFileName(pdf);
        } else {
            const QStringList names = QPrinterInfo::availablePrinterNames();
            if (names.isEmpty()) return fail(QStringLiteral("No printer is installed."));
            printer_->setOutputFormat(QPrinter::NativeFormat);
            // The default printer, or the first one when none is the default.
            if (printer_->printerName().isEmpty() || !names.contains(printer_->printerName())) {
                const QString def = QPrinterInfo::defaultPrinterName();
                printer_->setPrinterName(names.contains(def) ? def : names.first());
            }
            // Qt starts every printer on the locale's paper; the page is the
            // printer's own default paper, as the parent set it up.
            const QPageSize paper = QPrinterInfo::printerInfo(printer_->printerName()).defaultPageSize();
            if (paper.isValid()) printer_->setPageSize(paper);
        }
        painter_ = std::make_unique<QPainter>();
        if (!painter_->begin(printer_.get())) {
            painter_.reset();
            return fail(pdf.isEmpty() ? QStringLiteral("The printer could not be started.")
                                      : QStringLiteral("The file %1 could not be written.").arg(pdf));
        }
        return true;
    }

    // True when the scheduler took the job just submitted to `queue`: its
    // answer was a success and the queue accepts jobs.
    static bool jobAccepted(const QString& queue) {
        if (cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE) return false;
        const QByteArray name = queue.toLocal8Bit();
        cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.constData(), nullptr);
        if (!dest) return false;
        const char* accepting = cupsGetOption("printer-is-accepting-jobs", dest->num_options, dest->options);
        const bool ok = !accepting || qstrcmp(accepting, "true") == 0;
        cupsFreeDests(1, dest);
        return ok;
    }

    bool fail(const QString& why) {
        failed_ = true;
        error_ = why;
        return false;
    }

    QFont font() const {
        QFont f(fontName_);
        f.setPointSizeF(points_);
        return f;
    }

    // Device pixels per unit, the same across and down so that a circle
    // prints round on any paper: the scale's rectangle is the largest that
    // fits the printable area. Without a scale of its own a unit is a twip.
    double unit() const {
        if (!scaled_) return printer_->resolution() / 1440.0;
        const QPaintDevice* d = painter_->device();
        return std::min(d->width() / sw_, d->height() / sh_);
    }
    QPointF toDevice(double x, double y) const { return QPointF(x * unit(), y * unit()); }

    QString pdfPath_;
    std::unique_ptr<QPrinter> printer_;
    std::unique_ptr<QPainter> painter_;
    bool failed_ = false;
    QString error_;
    bool scaled_ = false;
    double sw_ = 1, sh_ = 1;
    double x_ = 0, y_ = 0;
    QString fontName_ = QStringLiteral("Arial");
    double points_ = 10;
    int dots_ = 1;
};

const PrintModule kTable = {
    kModuleAbi,
    [](const QString& pdfPath) { return std::unique_ptr<Printer>(std::make_unique<QtPrinter>(pdfPath)); },
};

}  // namespace

}  // namespace platform

PLINKETT_MODULE_EXPORT const void* plinkett_print_module(const platform::ModuleHost* host) {
    if (!host || host->abi != platform::kModuleAbi) return nullptr;
    return &platform::kTable;
}
