// The clock of the host application: Qt timers, and waits that keep the
// windows repainted (and this clock's timers running) but take no input.
#pragma once

#include "common/services/clock.h"

#include <QObject>
#include <map>

class QTimer;

namespace ostrel {

class TQtClock : public QObject, public IClock {
    Q_OBJECT
public:
    TDateTime Now() override;
    void Wait(std::chrono::milliseconds duration) override;
    TimerId StartTimer(std::chrono::milliseconds interval, std::function<void()> onTick,
                       bool repeat) override;
    void StopTimer(TimerId timer) override;

private:
    std::map<TimerId, QTimer*> timers_;
    TimerId nextId_ = 1;
};

} // namespace ostrel
