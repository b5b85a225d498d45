#include "plugin/services/qt_clock.h"

#include "common/com/date_time.h"

#include <QDateTime>
#include <QEventLoop>
#include <QTimer>

namespace ostrel {

TDateTime TQtClock::Now() {
    QDateTime now = QDateTime::currentDateTime();
    TDateTime date = 0;
    TDateTime time = 0;
    TryEncodeDate(now.date().year(), now.date().month(), now.date().day(), date);
    TryEncodeTime(now.time().hour(), now.time().minute(), now.time().second(), now.time().msec(),
                  time);
    return date + time;
}

void TQtClock::Wait(std::chrono::milliseconds duration) {
    QEventLoop loop;
    QTimer::singleShot(duration, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

TimerId TQtClock::StartTimer(std::chrono::milliseconds interval, std::function<void()> onTick,
                             bool repeat) {
    TimerId id = nextId_++;
    auto* timer = new QTimer(this);
    timer->setSingleShot(!repeat);
    connect(timer, &QTimer::timeout, this, [this, id, repeat, onTick = std::move(onTick)] {
        if (!repeat) {
            StopTimer(id);
        }
        onTick();
    });
    timers_[id] = timer;
    timer->start(interval);
    return id;
}

void TQtClock::StopTimer(TimerId timer) {
    auto found = timers_.find(timer);
    if (found == timers_.end()) {
        return;
    }
    found->second->stop();
    found->second->deleteLater();
    timers_.erase(found);
}

} // namespace ostrel
