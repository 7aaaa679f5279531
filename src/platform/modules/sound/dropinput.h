#pragma once
#include <QCoreApplication>
#include <QEvent>
#include <QObject>

namespace platform::sound {

// The program is ending: input that arrives now (delivered by a sink's
// destruction, or during the settling below) has nothing left to answer.
class DropInput : public QObject {
public:
    DropInput() {
        if (auto* app = QCoreApplication::instance()) app->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
            return true;
        default:
            return false;
        }
    }
};

}  // namespace platform::sound
