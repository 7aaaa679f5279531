#include "shell/options.h"

#include "platform/safefile.h"

#include <QFile>
#include <QStringDecoder>

#include <vector>

namespace shell {

OptionState& options() {
    static OptionState s;
    return s;
}

namespace {

struct IntField {
    int SavedOptions::*member;
    int min, max;
};

// The numeric lines: line number (1-based) -> its fields in file order.
const std::vector<std::vector<IntField>>& numericLines() {
    using S = SavedOptions;
    static const std::vector<std::vector<IntField>> lines = {
        {{&S::letMode, 0, 1}, {&S::letPicture, 0, 2}, {&S::letShowQuiz, 0, 1}},
        {{&S::numMode, 0, 1}, {&S::numShowObjects, 0, 1}, {&S::numShowNumQuiz, 0, 1}, {&S::numShowObjQuiz, 0, 1},
         {&S::numLargest, 1, 20}, {&S::numSayObjects, 0, 1}},
        {{&S::colMode, 0, 1}, {&S::colShowNames, 0, 1}, {&S::colShowQuiz, 0, 1}, {&S::colShuffle, 0, 1}},
        {{&S::shaMode, 0, 1}, {&S::shaShowNames, 0, 1}, {&S::shaShowQuiz, 0, 1}, {&S::shaShuffle, 0, 1}},
        {{&S::aniMode, 0, 1}, {&S::aniSound, 0, 2}, {&S::aniShowNames, 0, 1}, {&S::aniShowQuiz, 0, 1},
         {&S::aniShuffle, 0, 1}},
        {{&S::souMode, 0, 1}, {&S::souSound, 0, 2}, {&S::souShowNames, 0, 1}, {&S::souShowQuiz, 0, 1},
         {&S::souShuffle, 0, 1}},
        {{&S::doodBack, 0, 7}, {&S::doodLine, 0, 7}, {&S::doodPen, 1, 20}, {&S::doodSay, 0, 1}},
        {{&S::peekMode, 0, 1}, {&S::peekShowNames, 0, 1}, {&S::peekShowQuiz, 0, 1}, {&S::peekSayQuiz, 0, 1},
         {&S::peekShuffle, 0, 1}, {&S::peekCustom, 0, 1}},
    };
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
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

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

LoadResult parseInto(const QByteArray& text, SavedOptions& s) {
    LoadResult r;
    r.fileFound = true;
    bool complete = true;
    const QStringList lines = splitLines(text);
    auto line = [&](int k) -> std::vector<Token> {
        if (k - 1 >= lines.size()) {
            complete = false;
            return {};
        }
        return splitLine(lines[k - 1]);
    };
    const auto& numeric = numericLines();
    for (int k = 1; k <= 8; ++k) {
        const std::vector<Token> toks = line(k);
        const auto& fields = numeric[k - 1];
        if (toks.size() != fields.size()) complete = false;
        for (size_t f = 0; f < fields.size(); ++f) {
            int v = 0;
            if (f < toks.size() && readInt(toks[f], fields[f].min, fields[f].max, v))
                s.*(fields[f].member) = v;
            else
                complete = false;
        }
    }
    for (int i = 1; i <= 6; ++i) {
        const std::vector<Token> toks = line(8 + i);
        if (toks.size() != 2) complete = false;
        if (toks.size() >= 1) s.customWord[i] = withoutControls(toks[0].text);
        if (toks.size() >= 2) s.customPicture[i] = withoutControls(toks[1].text);
    }
    {
        const std::vector<Token> toks = line(15);
        int v = 0;
        if (toks.size() == 1 && readInt(toks[0], 0, 2, v))
            s.instrument = v;
        else
            complete = false;
    }
    {
        const std::vector<Token> toks = line(16);
        if (toks.size() == 1)
            s.song = withoutControls(toks[0].text).left(kMaxSongLength);
        else
            complete = false;
    }
    {
        const std::vector<Token> toks = line(17);
        int v = 0;
        if (toks.size() == 1 && readInt(toks[0], 0, 1, v))
            s.peekHide = v;
        else
            complete = false;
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
    for (const auto& fields : numericLines()) {
        for (size_t f = 0; f < fields.size(); ++f) {
            if (f) out += ',';
            out += QByteArray::number(s.*(fields[f].member));
        }
        out += "\r\n";
    }
    for (int i = 1; i <= 6; ++i) out += quoted(s.customWord[i]) + ',' + quoted(s.customPicture[i]) + "\r\n";
    out += QByteArray::number(s.instrument) + "\r\n";
    out += quoted(s.song.left(kMaxSongLength)) + "\r\n";
    out += QByteArray::number(s.peekHide) + "\r\n";
    return out;
}

LoadResult loadSettings(const QString& path, OptionState& s) {
    // Back to the built-in defaults for the saved values, keeping run-time ones.
    static_cast<SavedOptions&>(s) = SavedOptions();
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
