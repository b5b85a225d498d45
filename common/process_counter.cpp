#include "common/process_counter.h"

#include "common/com/guard.h"

namespace ostrel {

HResult TProcessCounter::GetCount(int32_t* count) {
    return GuardCall([&] {
        RequirePointer(count);
        *count = count_;
    });
}

HResult TProcessCounter::Increment() {
    ++count_;
    return S_OK;
}

HResult TProcessCounter::Decrement() {
    --count_;
    return S_OK;
}

HResult TProcessCounter::SetCount(int32_t count) {
    count_ = count;
    return S_OK;
}

} // namespace ostrel
