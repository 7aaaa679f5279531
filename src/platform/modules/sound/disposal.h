#pragma once
// Qt's sound sinks process every pending event, the user's input included,
// as they are destroyed. Done inside a play, a wait or a click's answer, that
// delivers held clicks and keys in the middle of the answer (and their
// answers inside it, in reverse order). So they are destroyed here, from the
// main event loop, when no wait runs and no play is under way.
#include <QObject>
#include <QTimer>

#include <memory>
#include <vector>

namespace platform::sound {

class Disposal : public QObject {
public:
    static Disposal& instance();
    void later(std::unique_ptr<QObject> o);
    // At the program's end (input dropped by then).
    void now();

private:
    Disposal();
    std::vector<std::unique_ptr<QObject>> items_;
    QTimer timer_;
};

}  // namespace platform::sound
