/*
 * Loads and stores a drawing as a pair of files that only count together. Reading goes index
 * first, then bitmap, and stops at the first failure, so when both are missing the message names
 * the index file. Each step puts its reason in a local string, which is copied out only if the
 * caller passed somewhere to put it.
 */
#include "activities/doodle/doodlefiles.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include "platform/bmpfile.h"
#include "platform/safefile.h"
#include "shell/media.h"

namespace activities::doodle {

namespace {

QString tr(const char* text) { return QCoreApplication::translate("Doodle", text); }

// The whole file, or nothing with the reason. A file larger than any drawing
// is refused before it is read.
std::optional<QByteArray> readFile(const QString& name, qint64 limit, QString* error) {
    // Here `error` must not be null, unlike in the public functions: every failure writes through
    // it.
    const QString path = shell::findData(name);
    if (path.isEmpty()) {
        *error = tr("The file %1 was not found. Save a drawing first.").arg(name);
        return std::nullopt;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = tr("The file %1 could not be opened: %2").arg(name, f.errorString());
        return std::nullopt;
    }
    if (f.size() > limit) {
        *error = tr("The file %1 is too large to be a drawing.").arg(name);
        return std::nullopt;
    }
    QByteArray data = f.readAll();
    // readAll gives back whatever it got, even after a failure, so only the error state tells a
    // broken read from a short file. An empty file passes here and is refused later by its
    // contents.
    if (f.error() != QFileDevice::NoError) {
        *error = tr("The file %1 could not be read: %2").arg(name, f.errorString());
        return std::nullopt;
    }
    return data;
}

}  // namespace

// With " 3,5" the field starts at 1 and ends at 2, so the result is 3. "12" is refused for its
// length, "8" for its range, and empty text because its field has length 0. A tab does not end the
// field, so "3" followed by a tab is refused too.
std::optional<int> parseBackIndex(const QByteArray& text) {
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == ' ') ++i;
    qsizetype end = i;
    while (end < text.size() && text.at(end) != ' ' && text.at(end) != ',' && text.at(end) != '\r' &&
           text.at(end) != '\n')
        ++end;
    if (end - i != 1) return std::nullopt;
    const char c = text.at(i);
    if (c < '0' || c > '7') return std::nullopt;
    return c - '0';
}

// The index is not checked here: one outside 0 to 7 would be written but refused by parseBackIndex
// on the next read.
QByteArray formatBackIndex(int index) { return QByteArray::number(index) + "\r\n"; }

std::optional<Drawing> readDrawing(QString* error) {
    QString why;
    Drawing d;
    const QString ini = QString::fromLatin1(kIniFile), bmp = QString::fromLatin1(kBitmapFile);
    // A one-digit file has no reason to be longer than a line.
    const auto text = readFile(ini, 4096, &why);
    if (!text) {
        if (error) *error = why;
        return std::nullopt;
    }
    const auto index = parseBackIndex(*text);
    if (!index) {
        if (error) *error = tr("The file %1 is damaged: it does not hold a back colour 0 to 7.").arg(ini);
        return std::nullopt;
    }
    d.backIndex = *index;
    const auto bits = readFile(bmp, platform::kMaxBitmapFileBytes, &why);
    if (!bits) {
        if (error) *error = why;
        return std::nullopt;
    }
    d.picture = platform::readBitmap(*bits, &why);
    if (d.picture.isNull()) {
        if (error) *error = tr("The file %1 could not be opened. %2").arg(bmp, why);
        return std::nullopt;
    }
    if (error) error->clear();
    return d;
}

bool writeDrawing(const QImage& picture, int backIndex, QString* error) {
    const QString bmp = shell::userFilePath(QString::fromLatin1(kBitmapFile));
    const QString ini = shell::userFilePath(QString::fromLatin1(kIniFile));
    if (bmp.isEmpty() || ini.isEmpty()) {
        if (error) *error = tr("There is no folder to save the drawing in.");
        return false;
    }
    // The picture and its back colour are one drawing: both written out in
    // full before either replaces its old file.
    return platform::writeFilesSafely({{bmp, platform::writeBitmap(picture)}, {ini, formatBackIndex(backIndex)}},
                                      error);
}

}  // namespace activities::doodle
