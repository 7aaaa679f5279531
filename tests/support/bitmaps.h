#pragma once
// Small Windows bitmap files made by hand, of every uncompressed bit depth,
// for the reader's tests and the Doodle's bad-file cases; and how far two
// images differ.
#include <QByteArray>
#include <QImage>

namespace testing_support {

// A w x h bitmap of `bpp` bits (1, 4, 8, 16, 24 or 32, info header, no
// compression; rows bottom-up unless `topDown`) showing pattern(): colour
// (x + 2y) mod 4 of a four-colour set that every depth can hold exactly
// (one bit: only the first two, by the index's low bit).
QByteArray makeBitmap(int bpp, int w, int h, bool topDown = false);
// What makeBitmap's file of `bpp` bits shows.
QImage bitmapPattern(int bpp, int w, int h);

// The largest difference of one colour channel between two images of the
// same size (256 when their sizes differ).
int worstDifference(const QImage& a, const QImage& b);

}  // namespace testing_support
