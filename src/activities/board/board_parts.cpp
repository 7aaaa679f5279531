/*
 * Builds controls for picture boards as children of the given parent, which then owns them, and
 * leaves placing them to the caller. The quiz word goes through two helpers that keep no state:
 * showQuizWord sets its visibility and writeQuizWord its text, both steered by the option passed
 * in.
 */
#include "activities/board/board_parts.h"

#include "platform/controls.h"

namespace activities {

platform::Label* makeNameLabel(QWidget* parent, const QString& objectName, const QColor& text) {
    auto* l = new platform::Label(parent);
    l->setObjectName(objectName);
    l->setBackColor(Qt::white);
    l->setForeColor(text);
    l->setBorder(true);
    l->setAlignment(Qt::AlignCenter);
    l->setFont(platform::FontSpec{QStringLiteral("Arial"), kNameLabelPoints, false});
    l->hide();
    return l;
}

platform::RectShape* makeSolidRect(QWidget* parent, const QString& objectName, const QColor& fill) {
    auto* r = new platform::RectShape(parent);
    r->setObjectName(objectName);
    r->setFillColor(fill);
    r->setFill(platform::RectShape::Fill::Solid);
    return r;
}

std::array<platform::ImageBox*, 2> makeBorderStrips(QWidget* parent, const QString& resourcePath) {
    // Loaded once, before the loop, so both strips show the same picture.
    const platform::Picture border = platform::Picture::fromResource(resourcePath);
    std::array<platform::ImageBox*, 2> strips{};
    for (int k = 0; k < 2; ++k) {
        strips[k] = new platform::ImageBox(parent);
        strips[k]->setObjectName(QStringLiteral("imgBorder%1").arg(k));
        strips[k]->setPicture(border);
        // A strip runs the full height of the window whatever its shape.
        strips[k]->setStretch(true);
    }
    return strips;
}

void showQuizWord(bool quiz, bool option, const std::vector<QWidget*>& parts) {
    // Browse mode passes this test whatever the option, so a word left on view by quiz mode is
    // hidden again.
    if (quiz && !option) return;
    for (QWidget* w : parts)
        if (w) w->setVisible(quiz);
}

void writeQuizWord(platform::Label* display, const QString& text, bool option) {
    if (!option) return;
    display->setText(text);
    // Painted by the question's pause or sound, which come right after.
    display->update();
}

}  // namespace activities
