#pragma once
// The printer a window prints one page on: a user scale over the page's
// printable area, a font, text at a current position, pen width, rectangle
// outlines and pictures scaled into a rectangle, then the end of the document.
//
// The document begins with the first output and goes to the printer at
// endDoc(). The real printer is the system's default printer, or a PDF file
// when one is asked for (createPrinter's argument, or the environment setting
// PLINKETT_PRINT_TO_PDF=path, which lets a whole-program run print to disk).
// It lives in the print module (modules.h), loaded at the first print.
#include <QImage>
#include <QString>

#include <memory>

namespace platform {

class Printer {
public:
    virtual ~Printer() = default;

    // A user scale of width x height units with its origin at the printable
    // area's top left. A unit is the same length across and down: the
    // rectangle is the largest of those proportions that fits the area, so
    // on paper of other proportions a strip beside or below it is unused.
    virtual void setScale(double width, double height) = 0;
    // Face and size in points.
    virtual void setFont(const QString& name, double points) = 0;
    // Where the next text goes, in scale units (its top left corner).
    virtual void setPosition(double x, double y) = 0;
    virtual double currentX() const = 0;
    virtual double currentY() const = 0;
    // Prints one line at the current position; the position moves to the
    // left edge, one line lower. An empty text is an empty line.
    virtual void print(const QString& text) = 0;
    // Pen width for outlines, in printer dots of 1/300 inch.
    virtual void setDrawWidth(int dots) = 0;
    // The outline of the rectangle between two corners.
    virtual void box(double x1, double y1, double x2, double y2) = 0;
    // A picture stretched over the rectangle (left, top, width, height).
    virtual void paintPicture(const QImage& picture, double left, double top, double width, double height) = 0;
    // Ends the document and sends the page. False when it could not be
    // printed (no printer, a failed job); errorString() says why.
    virtual bool endDoc() = 0;
    virtual QString errorString() const = 0;
};

// The real printer: to `pdfPath` when given, else to the file named by
// PLINKETT_PRINT_TO_PDF when that is set, else to the system's default printer.
std::unique_ptr<Printer> createPrinter(const QString& pdfPath = QString());

}  // namespace platform
