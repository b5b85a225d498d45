// TPeriodicCalls: the callbacks plug-ins registered for periodic calls, each
// driven by its own Qt timer until it is unregistered.
#pragma once

#include <QObject>
#include <cstdint>
#include <map>

class QTimer;

namespace ostrel {

class IPeriodicCallback;

class TPeriodicCalls : public QObject {
    Q_OBJECT
public:
    // flags 1 calls repeatedly, anything else once. No reference is taken.
    int32_t Register(IPeriodicCallback* callback, int32_t intervalMs, int32_t flags);
    // An unknown id does nothing.
    void Unregister(int32_t id);
    int Count() const { return static_cast<int>(timers_.size()); }

private:
    std::map<int32_t, QTimer*> timers_;
    int32_t nextId_ = 1;
};

} // namespace ostrel
