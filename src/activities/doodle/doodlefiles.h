#pragma once
// The one saved drawing: "doodle.bmp" (the board's picture) and "doodle.ini"
// (its back colour index as one digit and CR LF), read from the user folder
// first, then the shipped one, and written to the user folder.
#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

namespace activities::doodle {

inline constexpr const char* kBitmapFile = "doodle.bmp";
inline constexpr const char* kIniFile = "doodle.ini";

// The back colour index of a "doodle.ini": the first field (after any
// spaces, up to a space, a comma or the line's end) must be one digit 0..7.
std::optional<int> parseBackIndex(const QByteArray& text);
// "3\r\n".
QByteArray formatBackIndex(int index);

struct Drawing {
    QImage picture;
    int backIndex = 0;
};

// Reads and checks both files; nothing is returned unless both are good, and
// then `error` is empty. Otherwise `error` says which file and why.
std::optional<Drawing> readDrawing(QString* error);

// Writes both files completely before either replaces its old one, so a
// failure to write leaves both old files as they were; false with the reason
// when anything failed.
bool writeDrawing(const QImage& picture, int backIndex, QString* error);

}  // namespace activities::doodle
