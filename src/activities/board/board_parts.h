#pragma once
// Controls several picture boards build alike, fixed and dealt: the white
// name labels and written quiz words, solid rectangles, and the pair of
// border strips down the sides of the window. Each board still creates them
// in its own order, which is also their stacking order.
#include <QColor>
#include <QString>

#include <array>
#include <vector>

class QWidget;

namespace platform {
class ImageBox;
class Label;
class RectShape;
}  // namespace platform

namespace activities {

// Design size of a dealt board's name labels, before the screen scale.
inline constexpr double kNameLabelPoints = 14.25;

// A name label: white with a border, the text centred in `text`, Arial at
// kNameLabelPoints; hidden until the board's layout shows it.
platform::Label* makeNameLabel(QWidget* parent, const QString& objectName, const QColor& text = Qt::black);

// A rectangle filled solid with `fill`; its border keeps the default black.
platform::RectShape* makeSolidRect(QWidget* parent, const QString& objectName, const QColor& fill);

// The left and right border strips, "imgBorder0" and "imgBorder1", both
// showing the picture stored at `resourcePath`.
std::array<platform::ImageBox*, 2> makeBorderStrips(QWidget* parent, const QString& resourcePath);

// A question display (the written quiz word, the quiz letter or number, the
// drawn count) and whatever stands behind it (null parts are skipped):
// hidden in browse mode; in quiz mode shown only when the board's
// show-in-quiz option is on, and otherwise left hidden as it is.
void showQuizWord(bool quiz, bool option, const std::vector<QWidget*>& parts);

// Writes the question into the quiz word, repainted at once, when the
// show-in-quiz option is on.
void writeQuizWord(platform::Label* display, const QString& text, bool option);

}  // namespace activities
