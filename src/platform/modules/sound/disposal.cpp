/*
 * Objects handed to later() lose their signal connections and queue up. A zero timer empties the
 * queue from the event loop; if a wait or play holds that back, the waits' end starts the timer
 * again.
 */
#include "platform/modules/sound/disposal.h"

#include "platform/modules/sound/host.h"

namespace platform::sound {

Disposal& Disposal::instance() {
    static Disposal* d = new Disposal;  // never destroyed: the program ends with _exit
    return *d;
}

void Disposal::later(std::unique_ptr<QObject> o) {
    if (!o) return;
    QObject::disconnect(o.get(), nullptr, nullptr, nullptr);
    items_.push_back(std::move(o));
    if (!timer_.isActive()) timer_.start(0);
}

void Disposal::now() {
    // Moved out first, so a later() call during destruction fills a separate list.
    auto old = std::move(items_);
    items_.clear();
    old.clear();
}

Disposal::Disposal() {
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] {
        if (!waits().waitActive() && playsUnderWay == 0) now();  // else when the waits end
    });
    waits().whenWaitsEnd(this, [this] {
        if (!items_.empty()) timer_.start(0);
    });
}

}  // namespace platform::sound
