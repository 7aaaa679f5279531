#include "platform/outsideclose.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

#include <cstdint>

namespace platform {

namespace {

const char* const kDestroyedProperty = "plinkettDestroyedOutside";

// The X protocol's DestroyNotify event as the xcb connection hands it over.
struct DestroyNotify {
    std::uint8_t responseType;
    std::uint8_t pad;
    std::uint16_t sequence;
    std::uint32_t event;
    std::uint32_t window;
};
constexpr std::uint8_t kDestroyNotify = 17;

class DestroyedOutside : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        const auto* e = static_cast<const DestroyNotify*>(message);
        // The top bit only says the event was sent by a client.
        if ((e->responseType & 0x7F) != kDestroyNotify) return false;
        // A window Qt destroyed itself is no longer found: its widget has let
        // go of it first. One that is still found was destroyed by another.
        QWidget* w = QWidget::find(WId(e->window));
        if (!w || !w->isWindow()) return false;
        w->setProperty(kDestroyedProperty, true);
        // Closed from the event loop, not from inside the connection's reading.
        QMetaObject::invokeMethod(
            w,
            [w = QPointer<QWidget>(w)] {
                if (w) w->close();
            },
            Qt::QueuedConnection);
        return false;
    }
};

}  // namespace

void closeWindowsDestroyedOutside() {
    static DestroyedOutside* filter = nullptr;
    if (filter || !QCoreApplication::instance()) return;
    filter = new DestroyedOutside;
    QCoreApplication::instance()->installNativeEventFilter(filter);
}

bool takeDestroyedOutside(QWidget* w) {
    if (!w->property(kDestroyedProperty).toBool()) return false;
    w->setProperty(kDestroyedProperty, QVariant());
    return true;
}

}  // namespace platform
