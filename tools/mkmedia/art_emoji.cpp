/*
 * Builds a standalone SVG document for one emoji from the package's two JSON files. A key that
 * looks like code points is first turned into an icon name through chars.json; the name is then
 * followed through the aliases of icons.json to an icon, collecting mirrors and sizes on the way.
 * The icon's body is wrapped in an svg element, and in a mirroring group if needed. A failure sets
 * the error and returns with the SVG still empty.
 */
#include "art_emoji.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace mkmedia {

namespace {

// Failure shows only in *error, which is left alone on success, so callers pass it in empty and
// test it afterwards.
QJsonObject readJson(const QString& path, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1").arg(path);
        return {};
    }
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &pe);
    if (!doc.isObject()) *error = QStringLiteral("%1: %2").arg(path, pe.errorString());
    return doc.object();
}

QString number(double v) { return QString::number(v, 'g', 10); }

}  // namespace

EmojiSvg emojiSvg(const QString& packageDir, const QString& key) {
    EmojiSvg out;
    const QDir dir(packageDir);
    QString name = key;
    static const QRegularExpression codePoints(QStringLiteral("^[0-9a-fA-F]{2,6}(-[0-9a-fA-F]{2,6})*$"));
    if (codePoints.match(key).hasMatch()) {
        const QJsonObject chars = readJson(dir.filePath(QStringLiteral("chars.json")), &out.error);
        if (!out.error.isEmpty()) return out;
        name = chars.value(key.toLower()).toString();
        if (name.isEmpty()) {
            out.error = QStringLiteral("no picture for the code point %1").arg(key);
            return out;
        }
    }
    const QJsonObject set = readJson(dir.filePath(QStringLiteral("icons.json")), &out.error);
    if (!out.error.isEmpty()) return out;
    const QJsonObject icons = set.value(QStringLiteral("icons")).toObject();
    const QJsonObject aliases = set.value(QStringLiteral("aliases")).toObject();

    // Follow aliases to the icon with a body; an alias may mirror its parent
    // and override its size. Mirrors toggle, so two cancel out.
    bool hFlip = false, vFlip = false;
    // Negative means that no alias has set the size yet; the alias nearest the requested name
    // wins.
    double width = -1, height = -1;
    QString at = name;
    // The hop limit ends a chain of aliases that loops.
    for (int hops = 0; !icons.contains(at); ++hops) {
        const QJsonObject a = aliases.value(at).toObject();
        if (a.isEmpty() || hops > 16) {
            out.error = QStringLiteral("no icon named %1").arg(at);
            return out;
        }
        hFlip ^= a.value(QStringLiteral("hFlip")).toBool();
        vFlip ^= a.value(QStringLiteral("vFlip")).toBool();
        if (width < 0 && a.contains(QStringLiteral("width"))) width = a.value(QStringLiteral("width")).toDouble();
        if (height < 0 && a.contains(QStringLiteral("height"))) height = a.value(QStringLiteral("height")).toDouble();
        at = a.value(QStringLiteral("parent")).toString();
    }
    const QJsonObject icon = icons.value(at).toObject();
    // Looks in the icon, then in the defaults of the whole set, then takes the fallback.
    const auto dim = [&](const char* k, double fallback) {
        return icon.value(QLatin1String(k)).toDouble(set.value(QLatin1String(k)).toDouble(fallback));
    };
    if (width < 0) width = dim("width", 32);
    if (height < 0) height = dim("height", 32);
    const double left = dim("left", 0), top = dim("top", 0);
    hFlip ^= icon.value(QStringLiteral("hFlip")).toBool();
    vFlip ^= icon.value(QStringLiteral("vFlip")).toBool();
    const QString body = icon.value(QStringLiteral("body")).toString();
    if (body.isEmpty() || width <= 0 || height <= 0) {
        out.error = QStringLiteral("the icon %1 has no picture").arg(at);
        return out;
    }

    QString svg =
        QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" viewBox=\"%3 %4 %1 %2\">")
            .arg(number(width), number(height), number(left), number(top));
    if (hFlip || vFlip) {
        // Mirrors within the view box: with left 0 and width 32, x = 5 lands on 32 - 5 = 27.
        svg += QStringLiteral("<g transform=\"translate(%1 %2) scale(%3 %4)\">")
                   .arg(number(hFlip ? 2 * left + width : 0), number(vFlip ? 2 * top + height : 0),
                        QLatin1String(hFlip ? "-1" : "1"), QLatin1String(vFlip ? "-1" : "1"));
        // Appended and not passed through arg(), so a percent sign in the body stays as it is.
        svg += body + QStringLiteral("</g>");
    } else {
        svg += body;
    }
    svg += QStringLiteral("</svg>\n");
    out.svg = svg.toUtf8();
    // The name before aliases were followed, not that of the icon that supplied the body.
    out.name = name;
    return out;
}

}  // namespace mkmedia
