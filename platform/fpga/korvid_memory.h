// TKorvidMemory: a device's memory. Writes go to the journal with their bytes
// in the blob store; reads replay them (device_memory.h).
#pragma once

#include "api/fpga/korvid.h"
#include "common/com/com_object.h"
#include "common/com/com_ptr.h"
#include "platform/fpga/bench_session.h"

#include <memory>

namespace ostrel::bench {

class TKorvidDevice;

class TKorvidMemory : public TComObject<IKorvidMemory> {
public:
    TKorvidMemory(std::shared_ptr<TBenchSession> session, ComPtr<TKorvidDevice> device);

    HResult WriteMemory(const uint32_t* buffer, uint64_t address, uint32_t count) override;
    HResult ReadMemory(uint32_t* buffer, uint64_t address, uint32_t count) override;

private:
    std::shared_ptr<TBenchSession> session_;
    ComPtr<TKorvidDevice> device_;
};

} // namespace ostrel::bench
