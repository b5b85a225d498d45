// TProcessControl: the module's counter that the host reads, raises, lowers
// and sets. Starts at 0.
#pragma once

#include "api/host/com_object.h"
#include "api/host/server_module.h"

namespace ostrel {

class TProcessControl : public TComObject<IProcessControl> {
public:
    HResult GetCount(int32_t* count) override;
    HResult Increment() override;
    HResult Decrement() override;
    HResult SetCount(int32_t count) override;

private:
    int32_t count_ = 0;
};

} // namespace ostrel
