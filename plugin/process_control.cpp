/*
 * A plain in-memory counter: raising and lowering are unbounded, so lowering from 0 gives -1, and
 * SetCount replaces the value with any number.
 */
#include "plugin/process_control.h"

#include "common/com/guard.h"

namespace ostrel {

HResult TProcessControl::GetCount(int32_t* count) {
    return GuardCall([&] {
        RequirePointer(count);
        *count = count_;
    });
}

HResult TProcessControl::Increment() {
    ++count_;
    return S_OK;
}

HResult TProcessControl::Decrement() {
    --count_;
    return S_OK;
}

HResult TProcessControl::SetCount(int32_t count) {
    count_ = count;
    return S_OK;
}

} // namespace ostrel
