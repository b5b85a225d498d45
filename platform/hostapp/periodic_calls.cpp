#include "platform/hostapp/periodic_calls.h"

#include "api/host/periodic_call.h"

#include <QTimer>

namespace ostrel {

int32_t TPeriodicCalls::Register(IPeriodicCallback* callback, int32_t intervalMs, int32_t flags) {
    int32_t id = nextId_++;
    auto* timer = new QTimer(this);
    bool repeat = flags == 1;
    timer->setSingleShot(!repeat);
    connect(timer, &QTimer::timeout, this, [this, callback, id, repeat] {
        if (!repeat) {
            Unregister(id);
        }
        callback->PeriodicCall(id);
    });
    timers_[id] = timer;
    timer->start(std::max(0, intervalMs));
    return id;
}

void TPeriodicCalls::Unregister(int32_t id) {
    auto found = timers_.find(id);
    if (found == timers_.end()) {
        return;
    }
    found->second->stop();
    found->second->deleteLater();
    timers_.erase(found);
}

} // namespace ostrel
