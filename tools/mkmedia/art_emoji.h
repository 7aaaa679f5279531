#pragma once
// Pictures of the emoji set, as the npm package ships them: chars.json maps a
// code point sequence to an icon name, icons.json holds each icon's SVG body
// (or an alias of another icon, maybe mirrored) on a 32-unit square.
#include <QByteArray>
#include <QString>

namespace mkmedia {

struct EmojiSvg {
    QByteArray svg;  // a standalone SVG document; empty on failure
    QString name;    // the icon's name in the set
    QString error;
};

// `key` is a code point sequence in hex ("1f34e", "1f468-200d-1f373") or an
// icon name ("red-apple"). `packageDir` is the installed package's folder.
EmojiSvg emojiSvg(const QString& packageDir, const QString& key);

}  // namespace mkmedia
