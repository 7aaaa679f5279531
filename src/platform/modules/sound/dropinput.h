#pragma once
#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include "platform/input.h"

namespace platform::sound {

// The program is ending: input that arrives now (delivered by a sink's
// destruction, or during the settling below) has nothing left to answer.
class DropInput : public QObject {
public:
    DropInput() {
        if (auto* app = QCoreApplication::instance()) app->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override { return isUserInput(e); }
};

}  // namespace platform::sound
