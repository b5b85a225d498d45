// TProcessControl: the module's counter that the host reads, raises, lowers
// and sets. Starts at 0.
#pragma once

#include "api/host/server_module.h"
#include "common/com/com_object.h"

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
