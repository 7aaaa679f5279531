#pragma once
// Qt 6.4's connections to the sound server do not come back by themselves
// once the server has been away for more than a few seconds; this asks them
// to (see reconnect.cpp). With a Qt that needs no such help it does nothing.
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

#include <vector>

namespace platform::sound {

class ServerReconnect : public QObject {
public:
    ServerReconnect();
    // Asks the connections to reconnect; false when there is nothing to ask.
    bool tryAgain();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    std::vector<QPointer<QObject>> engines_;
    QElapsedTimer failed_;
};

}  // namespace platform::sound
