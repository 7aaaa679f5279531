#include "shell/options.h"

#include "platform/safefile.h"

#include <QFile>
#include <QStringDecoder>

#include <tuple>
#include <vector>

namespace shell {

OptionState& options() {
    static OptionState s;
    return s;
}

namespace {

using Strings = decltype(SavedOptions::customWord);

// One value of a line: a number in a range, or a quoted string (the member
// `string`, or slot `slot` of the member `list`), cut to `maxLength` when
// that is set.
struct Field {
    int SavedOptions::*number = nullptr;
    int min = 0, max = 0;
    QString SavedOptions::*string = nullptr;
    Strings SavedOptions::*list = nullptr;
    size_t slot = 0;
    int maxLength = -1;

    bool isText() const { return !number; }
    // A text as the line keeps it: no longer than its length.
    QString fit(const QString& v) const { return maxLength < 0 ? v : v.left(maxLength); }
    template <typename S>  // SavedOptions, const or not
    auto& text(S& s) const {
        return string ? s.*string : (s.*list)[slot];
    }
};
using Line = std::vector<Field>;

Field number(int SavedOptions::*member, int min, int max) { return Field{member, min, max}; }
Field text(QString SavedOptions::*member, int maxLength = -1) {
    return Field{nullptr, 0, 0, member, nullptr, 0, maxLength};
}
Field text(Strings SavedOptions::*list, size_t slot) { return Field{nullptr, 0, 0, nullptr, list, slot}; }

// The settings file, line by line in file order, each line's values in order.
const std::vector<Line>& fileLines() {
    using S = SavedOptions;
    static const std::vector<Line> lines = [] {
        std::vector<Line> l = {
            {number(&S::letMode, 0, 1), number(&S::letPicture, 0, 2), number(&S::letShowQuiz, 0, 1)},
            {number(&S::numMode, 0, 1), number(&S::numShowObjects, 0, 1), number(&S::numShowNumQuiz, 0, 1),
             number(&S::numShowObjQuiz, 0, 1), number(&S::numLargest, 1, 20), number(&S::numSayObjects, 0, 1)},
            {number(&S::colMode, 0, 1), number(&S::colShowNames, 0, 1), number(&S::colShowQuiz, 0, 1),
             number(&S::colShuffle, 0, 1)},
            {number(&S::shaMode, 0, 1), number(&S::shaShowNames, 0, 1), number(&S::shaShowQuiz, 0, 1),
             number(&S::shaShuffle, 0, 1)},
            {number(&S::aniMode, 0, 1), number(&S::aniSound, 0, 2), number(&S::aniShowNames, 0, 1),
             number(&S::aniShowQuiz, 0, 1), number(&S::aniShuffle, 0, 1)},
            {number(&S::souMode, 0, 1), number(&S::souSound, 0, 2), number(&S::souShowNames, 0, 1),
             number(&S::souShowQuiz, 0, 1), number(&S::souShuffle, 0, 1)},
            {number(&S::doodBack, 0, 7), number(&S::doodLine, 0, 7), number(&S::doodPen, 1, 20),
             number(&S::doodSay, 0, 1)},
            {number(&S::peekMode, 0, 1), number(&S::peekShowNames, 0, 1), number(&S::peekShowQuiz, 0, 1),
             number(&S::peekSayQuiz, 0, 1), number(&S::peekShuffle, 0, 1), number(&S::peekCustom, 0, 1)},
        };
        // The custom words and pictures, slot 0 unused.
        for (size_t i = 1; i < std::tuple_size_v<Strings>; ++i)
            l.push_back({text(&S::customWord, i), text(&S::customPicture, i)});
        l.push_back({number(&S::instrument, 0, 2)});
        l.push_back({text(&S::song, kMaxSongLength)});
        l.push_back({number(&S::peekHide, 0, 1)});
        return l;
    }();
    return lines;
}

// One line's values: each either a quoted string (read between its quotes)
// or a bare value running to the next comma or the end of the line.
struct Token {
    QString text;
    bool quoted = false;
};

std::vector<Token> splitLine(const QString& line) {
    std::vector<Token> out;
    int i = 0;
    const int n = int(line.size());
    while (i <= n) {
        while (i < n && line[i] == u' ') ++i;
        Token t;
        if (i < n && line[i] == u'"') {
            const int close = int(line.indexOf(u'"', i + 1));
            t.quoted = true;
            t.text = line.mid(i + 1, close < 0 ? -1 : close - i - 1);
            i = close < 0 ? n : close + 1;
            while (i < n && line[i] != u',') ++i;  // anything after the quote up to the comma is dropped
        } else {
            const int comma = int(line.indexOf(u',', i));
            t.text = line.mid(i, comma < 0 ? -1 : comma - i).trimmed();
            i = comma < 0 ? n : comma;
        }
        out.push_back(t);
        if (i >= n) break;
        ++i;  // past the comma
        if (i == n) {
            out.push_back(Token{});
            break;
        }
    }
    return out;
}

bool readInt(const Token& t, int min, int max, int& out) {
    if (t.quoted) return false;
    bool ok = false;
    const int v = t.text.toInt(&ok);
    if (!ok || v < min || v > max) return false;
    out = v;
    return true;
}

// Control characters have no place in a word, a file name or a song.
QString withoutControls(QString s) {
    s.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
    return s;
}

// What a string may hold in the file: no double quote, no control character.
QString clean(QString s) {
    s.remove(u'"');
    s.replace(u'\r', u' ');
    s.replace(u'\n', u' ');
    return withoutControls(s);
}

// Windows-1252's characters for the bytes 0x80..0x9F (the rest is Latin-1);
// its five unassigned bytes stay C1 control characters and are dropped later.
constexpr char16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// A line as UTF-8 when it is valid UTF-8 (what this program writes), else as
// Windows-1252 (what older versions wrote).
QString decodeLine(const QByteArray& bytes) {
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError()) return text;
    text.clear();
    text.reserve(bytes.size());
    for (char b : bytes) {
        const auto u = static_cast<unsigned char>(b);
        text += QChar(u >= 0x80 && u < 0xA0 ? kCp1252High[u - 0x80] : char16_t(u));
    }
    return text;
}

QStringList splitLines(const QByteArray& text) {
    QStringList lines;
    for (QByteArray l : text.split('\n')) {
        if (l.endsWith('\r')) l.chop(1);
        lines << decodeLine(l);
    }
    return lines;
}

QByteArray quoted(const QString& s) { return '"' + clean(s).toUtf8() + '"'; }

// A text field as read: no control characters, no more than its length.
QString readText(const Field& f, const Token& t) { return f.fit(withoutControls(t.text)); }

LoadResult parseInto(const QByteArray& text, SavedOptions& s) {
    LoadResult r;
    r.fileFound = true;
    bool complete = true;
    const QStringList lines = splitLines(text);
    const std::vector<Line>& table = fileLines();
    for (size_t k = 0; k < table.size(); ++k) {
        const Line& fields = table[k];
        std::vector<Token> toks;
        if (qsizetype(k) < lines.size())
            toks = splitLine(lines[qsizetype(k)]);
        else
            complete = false;
        if (toks.size() != fields.size()) complete = false;
        // A line of one value is taken only when it holds just that one; a
        // longer line gives each of its fields that is there and well formed.
        if (fields.size() == 1 && toks.size() != 1) continue;
        for (size_t f = 0; f < fields.size(); ++f) {
            const Field& field = fields[f];
            if (field.isText()) {
                if (f < toks.size()) field.text(s) = readText(field, toks[f]);
                continue;
            }
            int v = 0;
            if (f < toks.size() && readInt(toks[f], field.min, field.max, v))
                s.*(field.number) = v;
            else
                complete = false;
        }
    }
    r.complete = complete;
    return r;
}

const char kShippedSettings[] = {
#include "shipped_settings.inc"
};

const SavedOptions& builtInDefaults() {
    struct Reader : SavedOptions {
        Reader() : SavedOptions(Blank{}) { parseInto(shippedSettingsText(), *this); }
    };
    static const Reader defaults;
    return defaults;
}

}  // namespace

SavedOptions::SavedOptions() { *this = builtInDefaults(); }

QByteArray shippedSettingsText() { return QByteArray::fromRawData(kShippedSettings, sizeof kShippedSettings); }

LoadResult parseSettings(const QByteArray& text, OptionState& s) { return parseInto(text, s); }

QByteArray formatSettings(const OptionState& s) {
    QByteArray out;
    for (const Line& fields : fileLines()) {
        for (size_t f = 0; f < fields.size(); ++f) {
            if (f) out += ',';
            const Field& field = fields[f];
            if (field.isText()) {
                out += quoted(field.fit(field.text(s)));
            } else {
                out += QByteArray::number(s.*(field.number));
            }
        }
        out += "\r\n";
    }
    return out;
}

LoadResult loadSettings(const QString& path, OptionState& s) {
    // Back to the built-in defaults.
    s = OptionState();
    if (path.isEmpty()) return LoadResult{};
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return LoadResult{};
    // The file is small; a huge one is not ours.
    const QByteArray text = f.read(64 * 1024);
    return parseSettings(text, s);
}

bool saveSettings(const QString& path, const OptionState& s, QString* error) {
    if (path.isEmpty()) {
        if (error) *error = QStringLiteral("plinkett4.ini: there is no folder to keep it in");
        return false;
    }
    return platform::writeFileSafely(path, formatSettings(s), error);
}

}  // namespace shell
