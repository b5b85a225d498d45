// TProcessCounter: a server module's process control, a counter the host may
// read, raise, lower and set. Starts at 0.
#pragma once

#include "api/host/server_module.h"
#include "common/com/com_object.h"

namespace ostrel {

class TProcessCounter : public TComObject<IProcessControl> {
public:
    HResult GetCount(int32_t* count) override;
    HResult Increment() override;
    HResult Decrement() override;
    HResult SetCount(int32_t count) override;

private:
    int32_t count_ = 0;
};

} // namespace ostrel
