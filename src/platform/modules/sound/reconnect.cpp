// Qt 6.4's connections to the sound server (it keeps two: one for the device
// list, one for the streams) give up for good when the server is still away
// three seconds after it went: their one retry fails and nothing tries again.
// This finds those connection objects (by the queued call each gets when the
// server goes) and asks them to connect again, once their own retry has had
// its turn and the server's socket answers. With another sound library
// nothing is found and nothing done; with a later Qt none of it is built.
#include "platform/modules/sound/reconnect.h"

#include <QtGlobal>

#if QT_VERSION < QT_VERSION_CHECK(6, 5, 0)

#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>

#include <algorithm>
#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/sound.h"

namespace platform::sound {

namespace {

// The connection's own retry comes three seconds after a failure.
constexpr int kOwnRetryMs = 4000;

// The server's local socket takes a connection (a server elsewhere is
// assumed to answer).
bool serverAnswers() {
    QByteArray path = qgetenv("PULSE_SERVER");
    if (!path.isEmpty()) {
        path = path.split(' ').value(0);
        if (path.startsWith("unix:"))
            path = path.mid(5);
        else if (!path.startsWith('/'))
            return true;
    } else {
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        if (runtime.isEmpty()) return true;
        path = runtime + "/pulse/native";
    }
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (size_t(path.size()) >= sizeof(addr.sun_path)) return true;
    std::memcpy(addr.sun_path, path.constData(), size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return true;
    const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

ServerReconnect::ServerReconnect() { QCoreApplication::instance()->installEventFilter(this); }

bool ServerReconnect::tryAgain() {
    std::erase_if(engines_, [](const QPointer<QObject>& e) { return e.isNull(); });
    if (engines_.empty() || !failed_.isValid() || failed_.elapsed() < kOwnRetryMs) return false;
    // Asked while the server is still away, the connection does not come
    // back even once the server does.
    if (!serverAnswers()) {
        qCDebug(lcSound).noquote() << "sound server away";
        return false;
    }
    // A failure in there retries once by itself, three seconds on: the
    // next request comes after that.
    failed_.start();
    qCDebug(lcSound).noquote() << "reconnecting to the sound server";
    bool asked = false;
    for (const QPointer<QObject>& e : engines_)
        asked |= QMetaObject::invokeMethod(e.data(), "prepare", Qt::DirectConnection);
    return asked;
}

bool ServerReconnect::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::MetaCall && o != this &&
        std::strcmp(o->metaObject()->className(), "QPulseAudioEngine") == 0) {
        if (std::find(engines_.begin(), engines_.end(), o) == engines_.end()) engines_.emplace_back(o);
        failed_.start();
    }
    return false;
}

}  // namespace platform::sound

#else

namespace platform::sound {

ServerReconnect::ServerReconnect() = default;
bool ServerReconnect::tryAgain() { return false; }
bool ServerReconnect::eventFilter(QObject*, QEvent*) { return false; }

}  // namespace platform::sound

#endif
