// The Music keyboard's map from a press to a note, the song characters and
// the note files.
#include <gtest/gtest.h>

#include "activities/music/keymap.h"

namespace {

using namespace activities::music;

TEST(MusicKeys, APressGivesTheKeyUnderIt) {
    struct Case {
        double x, y;
        int note;
    };
    const Case cases[] = {
        // White keys, in the upper band between black keys and below them.
        {50, 500, 0},
        {50, 999.9, 0},
        {300, 100, 3},
        {700, 600, 7},
        {950, 300, 9},
        {999.9, 999.9, 9},
        // Every black key, from its left edge to just inside its right edge.
        {75, 0, 10},
        {124.9, 665.9, 10},
        {200, 300, 11},
        {375, 300, 12},
        {500, 300, 13},
        {624.9, 10, 14},
        {800, 300, 15},
        {900, 300, 16},
        // Just outside a black key's band: the white key below.
        {74.9, 300, 0},
        {125, 300, 1},
        {174.9, 300, 1},
        {225, 300, 2},
        {925, 300, 9},
        // Below the black keys the white key wins, even within a band.
        {100, 666, 1},
        {200, 900, 2},
        {99.9, 666, 0},
        {900, 700, 9},
        // No gap between white keys: the edge belongs to the key on its right.
        {300, 800, 3},
        {299.9, 800, 2},
        // Outside the keyboard: no note.
        {-0.1, 500, kNoNote},
        {1000, 500, kNoNote},
        {500, 1000, kNoNote},
        {500, -1, kNoNote},
    };
    for (const Case& c : cases) EXPECT_EQ(noteAt(c.x, c.y), c.note) << "at (" << c.x << ", " << c.y << ")";
}

TEST(MusicKeys, NotesAreWrittenAsDigitsAndLettersAndEverythingElseIsARest) {
    const QString written = QStringLiteral("0123456789ABCDEFG");
    for (int n = 0; n < kNotes; ++n) {
        EXPECT_EQ(noteChar(n), written.at(n));
        EXPECT_EQ(noteOf(written.at(n)), n);
    }
    for (QChar c : QStringLiteral("PHa g/:@\u00e9\u0000\uffff")) EXPECT_EQ(noteOf(c), kNoNote) << int(c.unicode());
}

TEST(MusicKeys, EachInstrumentHasItsOwnSeventeenFiles) {
    EXPECT_EQ(noteFile(0, 0), QStringLiteral("key00.wav"));
    EXPECT_EQ(noteFile(9, 0), QStringLiteral("key09.wav"));
    EXPECT_EQ(noteFile(16, 0), QStringLiteral("key16.wav"));
    EXPECT_EQ(noteFile(0, 1), QStringLiteral("key17.wav"));
    EXPECT_EQ(noteFile(16, 2), QStringLiteral("key50.wav"));
}

TEST(MusicKeys, TheFingerMarkerPointsIntoItsKey) {
    // The marker is 50 x 250 units; its tip (top middle) lies on its own key.
    for (int n = 0; n < kNotes; ++n) {
        const QPointF at = fingerAt(n);
        EXPECT_EQ(noteAt(at.x() + 25, at.y()), n) << n;
        EXPECT_LE(at.y() + 250, 1000) << n;
    }
}

}  // namespace
