#include "shell/options.h"

#include "platform/safefile.h"

#include <QFile>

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

QString clean(QString s) {
    s.remove(u'"');
    s.replace(u'\r', u' ');
    s.replace(u'\n', u' ');
    return s;
}

QByteArray quoted(const QString& s) { return '"' + clean(s).toUtf8() + '"'; }

}  // namespace

LoadResult parseSettings(const QByteArray& text, OptionState& s) {
    LoadResult r;
    r.fileFound = true;
    bool complete = true;
    QStringList lines = QString::fromUtf8(text).split(u'\n');
    for (QString& l : lines)
        if (l.endsWith(u'\r')) l.chop(1);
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
        if (toks.size() >= 1) s.customWord[i] = clean(toks[0].text);
        if (toks.size() >= 2) s.customPicture[i] = clean(toks[1].text);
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
            s.song = clean(toks[0].text).left(kMaxSongLength);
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
    static_cast<SavedOptions&>(s) = SavedOptions{};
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
