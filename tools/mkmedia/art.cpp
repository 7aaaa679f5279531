// mkmedia's picture commands: SVG art into metafiles, the emoji set's
// pictures, renders and contact sheets for review, and the finger cursor.
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "art_cursor.h"
#include "art_emoji.h"
#include "art_svg.h"
#include "commands.h"
#include "output.h"
#include "platform/files.h"
#include "platform/picture.h"

namespace mkmedia {

namespace {

// Carries out the picture commands, which artCommands() lists for the caller to pick from. Each
// command checks its argument count first and returns 0 for success, 1 when the work fails and 2
// for wrong usage, with messages on stderr. Pictures to be drawn come in through loadPicture() and
// raw bytes through readOrFail(). Finished bytes leave through writeOut(), which leaves an
// unchanged file alone, while PNG images are saved directly.
void fail(const QString& message) { std::fprintf(stderr, "mkmedia: %s\n", qPrintable(message)); }

int usage(const char* text) {
    std::fprintf(stderr, "usage: mkmedia %s\n", text);
    return 2;
}

// A write error is reported; an unchanged file is left alone.
bool writeOut(const QString& path, const QByteArray& data) {
    if (writeIfChanged(path, data)) return true;
    fail(QStringLiteral("cannot write %1").arg(path));
    return false;
}

// An empty result stands for an unreadable file and for an empty one alike, and the callers stop
// with 1 on both.
QByteArray readOrFail(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        fail(QStringLiteral("cannot read %1").arg(path));
        return {};
    }
    return f.readAll();
}

// The name's ending alone decides the loader, in any case; the content is not looked at here.
platform::Picture loadPicture(const QString& path) {
    if (path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) return platform::Picture::fromResource(path);
    return platform::Picture::fromFile(path);
}

// Accepts 1 to 8192 each way: "640x480" passes, "0x480" and "9000x10" match the pattern but fail
// the range. Five digits at most keep toInt() from overflowing. size may already be overwritten
// when the answer is false.
bool parseSize(const QString& text, QSize* size) {
    static const QRegularExpression re(QStringLiteral("^(\\d{1,5})x(\\d{1,5})$"));
    const auto m = re.match(text);
    if (!m.hasMatch()) return false;
    *size = QSize(m.captured(1).toInt(), m.captured(2).toInt());
    return size->width() > 0 && size->height() > 0 && size->width() <= 8192 && size->height() <= 8192;
}

int svg2wmf(QStringList args) {
    // --flat PNG: also write the flat-colour shapes as drawn, for review.
    QString flat;
    if (args.size() == 4 && args[2] == QLatin1String("--flat")) {
        flat = args[3];
        // Cutting the list back to IN and OUT lets the count check below serve both forms. A
        // --flat in any other place leaves the count wrong and ends in the usage text.
        args = args.mid(0, 2);
    }
    if (args.size() != 2) return usage("svg2wmf IN.svg OUT.wmf [--flat OUT.png]");
    const QByteArray svg = readOrFail(args[0]);
    if (svg.isEmpty()) return 1;
    const SvgConversion c = convertSvg(svg);
    if (c.wmf.isEmpty()) {
        fail(QStringLiteral("%1 %2").arg(args[0], c.error));
        return 1;
    }
    // A flat picture that cannot be saved is reported, but the exit code follows the metafile
    // alone.
    if (!flat.isEmpty() && !c.flat.save(flat, "PNG")) fail(QStringLiteral("cannot write %1").arg(flat));
    return writeOut(args[1], c.wmf) ? 0 : 1;
}

int emoji(const QStringList& args) {
    if (args.size() != 3) return usage("emoji PACKAGE_DIR CODEPOINTS|NAME OUT.svg");
    const EmojiSvg e = emojiSvg(args[0], args[1]);
    if (e.svg.isEmpty()) {
        fail(e.error);
        return 1;
    }
    return writeOut(args[2], e.svg) ? 0 : 1;
}

int render(const QStringList& args) {
    QSize size;
    // The count is tested first because args[2] exists only when there are three.
    if (args.size() != 3 || !parseSize(args[2], &size)) return usage("render IN.wmf OUT.png WIDTHxHEIGHT");
    const platform::Picture pic = loadPicture(args[0]);
    if (pic.isNull()) {
        fail(QStringLiteral("%1 is not a picture").arg(args[0]));
        return 1;
    }
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    // See-through parts of the picture come out white.
    img.fill(Qt::white);
    {
        // The inner block ends the painter before the image is saved.
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        pic.draw(p, QRectF(QPointF(0, 0), QSizeF(size)));
    }
    if (!img.save(args[1], "PNG")) {
        fail(QStringLiteral("cannot write %1").arg(args[1]));
        return 1;
    }
    return 0;
}

int contact(const QStringList& args) {
    if (args.size() < 2) return usage("contact OUT.png FILES...");
    const QStringList files = args.mid(1);
    constexpr int kCell = 160, kLabel = 22, kGap = 8, kColumns = 8;
    // At least one file is certain after the check above, so columns is never 0 in the divisions
    // below.
    const int columns = std::min<int>(kColumns, int(files.size()));
    // Rounds up: 10 files in 8 columns give (10 + 7) / 8 = 2 rows, and a sheet of 1352 by 388
    // pixels.
    const int rows = int((files.size() + columns - 1) / columns);
    QImage sheet(columns * (kCell + kGap) + kGap, rows * (kCell + kLabel + kGap) + kGap, QImage::Format_RGB32);
    sheet.fill(QColor(0x60, 0x60, 0x60));
    QPainter p(&sheet);
    p.setRenderHint(QPainter::Antialiasing);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(13);
    p.setFont(font);
    int missing = 0;
    for (qsizetype i = 0; i < files.size(); ++i) {
        // Files fill the rows from left to right. The tenth, i = 9, is in column 1 of row 1, at x
        // = 8 + 168 = 176 and y = 8 + 190 = 198.
        const int x = kGap + int(i % columns) * (kCell + kGap);
        const int y = kGap + int(i / columns) * (kCell + kLabel + kGap);
        const QRect cell(x, y, kCell, kCell);
        // A light checker shows which parts of a picture are see-through.
        for (int cy = 0; cy < kCell; cy += 20)
            for (int cx = 0; cx < kCell; cx += 20)
                p.fillRect(QRect(x + cx, y + cy, 20, 20), ((cx + cy) / 20) % 2 ? QColor(0xE8, 0xE8, 0xE8) : Qt::white);
        const platform::Picture pic = loadPicture(files[i]);
        if (pic.isNull()) {
            // A file that will not load gets a red cross and the rest are still drawn. The sheet
            // is saved either way, and the count makes the command return 1 at the end.
            ++missing;
            p.setPen(QPen(Qt::red, 4));
            p.drawLine(cell.topLeft(), cell.bottomRight());
            p.drawLine(cell.topRight(), cell.bottomLeft());
        } else {
            pic.draw(p, QRectF(cell));
        }
        p.setPen(Qt::white);
        // Compiled-in pictures are named by their place under resources/,
        // where several share a file name.
        const qsizetype under = files[i].lastIndexOf(QLatin1String("/resources/"));
        // "/resources/" is 11 characters long, so "a/resources/b/c.svg" is labelled "b/c.svg".
        // Other files show just their file name.
        const QString label = under >= 0 ? files[i].mid(under + 11) : QFileInfo(files[i]).fileName();
        p.drawText(QRect(x, y + kCell, kCell, kLabel), Qt::AlignCenter, label);
    }
    // The painter is still in scope here, so it is ended by hand before the sheet is saved.
    p.end();
    if (!sheet.save(args[0], "PNG")) {
        fail(QStringLiteral("cannot write %1").arg(args[0]));
        return 1;
    }
    if (missing) fail(QStringLiteral("%1 of the files are not pictures").arg(missing));
    return missing ? 1 : 0;
}

int cursor(const QStringList& args) {
    if (args.size() != 1) return usage("cursor OUT.cur");
    const FingerCursor c = drawFingerCursor();
    return writeOut(args[0], cursorFile(c.image, c.hotSpot)) ? 0 : 1;
}

// An empty or unreadable IN returns 1 before OUT is touched.
int copyFile(const QStringList& args) {
    if (args.size() != 2) return usage("copy IN OUT");
    const QByteArray data = readOrFail(args[0]);
    if (data.isEmpty()) return 1;
    return writeOut(args[1], data) ? 0 : 1;
}

}  // namespace

// The table is built at the first call and lives until the program ends, so callers may keep the
// reference. svg2wmf takes its list by value in order to shorten it, and the lambda gives it the
// same signature as the others.
const QList<Command>& artCommands() {
    static const QList<Command> commands = {
        {"svg2wmf", "IN.svg OUT.wmf [--flat OUT.png]", [](const QStringList& a) { return svg2wmf(a); }},
        {"emoji", "PACKAGE_DIR CODEPOINTS|NAME OUT.svg", emoji},
        {"render", "IN.wmf|IN.svg OUT.png WIDTHxHEIGHT", render},
        {"contact", "OUT.png FILES...", contact},
        {"cursor", "OUT.cur", cursor},
        {"copy", "IN OUT (only when the content differs)", copyFile},
    };
    return commands;
}

}  // namespace mkmedia
