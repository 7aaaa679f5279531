#include "activities/music/keymap.h"

#include <cmath>

namespace activities::music {

int noteAt(double x, double y) {
    if (!(x >= 0 && x < 1000 && y >= 0 && y < 1000)) return kNoNote;
    int n = static_cast<int>(std::floor(x / 100));
    // Over the top two thirds a black key takes its band from the white keys
    // on either side; below them every point is a white key.
    if (y < kBlackBottom)
        for (int k = 0; k < 7; ++k)
            if (x >= kBlackLeft[k] && x < kBlackLeft[k] + 50) n = 10 + k;
    return n;
}

QChar noteChar(int note) {
    if (note >= 0 && note <= 9) return QChar(u'0' + note);
    if (note >= 10 && note < kNotes) return QChar(u'A' + note - 10);
    return QChar(u'P');
}

int noteOf(QChar c) {
    if (c >= u'0' && c <= u'9') return c.unicode() - u'0';
    if (c >= u'A' && c <= u'G') return c.unicode() - u'A' + 10;
    return kNoNote;
}

QString noteFile(int note, int instrument) {
    return QStringLiteral("key%1.wav").arg(note + kNotes * instrument, 2, 10, QLatin1Char('0'));
}

QPointF fingerAt(int note) {
    if (note >= 10 && note < kNotes) return QPointF(kBlackLeft[note - 10], 350);
    return QPointF(25 + 100 * note, 700);
}

}  // namespace activities::music
