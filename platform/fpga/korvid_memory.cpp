#include "platform/fpga/korvid_memory.h"

#include "platform/fpga/bench_guard.h"
#include "platform/fpga/device_memory.h"
#include "platform/fpga/korvid_device.h"

#include <limits>
#include <vector>

namespace ostrel::bench {

namespace {
// E_POINTER for a missing buffer of cells; E_INVALIDARG for a range that
// passes the end of the 64-bit address space.
void RequireRange(const uint32_t* buffer, uint64_t address, uint32_t count) {
    if (count == 0) {
        return;
    }
    RequirePointer(buffer);
    if (count - 1 > std::numeric_limits<uint64_t>::max() - address) {
        throw EStatusError(E_INVALIDARG, "memory range passes the end of the address space");
    }
}
} // namespace

TKorvidMemory::TKorvidMemory(std::shared_ptr<TBenchSession> session, ComPtr<TKorvidDevice> device)
    : session_(std::move(session)), device_(std::move(device)) {}

HResult TKorvidMemory::WriteMemory(const uint32_t* buffer, uint64_t address, uint32_t count) {
    return GuardBenchCall(kMorlixSource, [&] {
        RequireRange(buffer, address, count);
        std::vector<uint8_t> bytes(count);
        for (uint32_t i = 0; i < count; ++i) {
            if (buffer[i] > 0xFF) {
                throw EStatusError(E_INVALIDARG, "a memory cell holds more than a byte");
            }
            bytes[i] = static_cast<uint8_t>(buffer[i]);
        }
        nlohmann::json record = DeviceRecord(device_->Key(), device_->Designator(), "memory");
        record["address"] = AddressText(address);
        record["size"] = count;
        record["sha256"] = session_->Blobs().Store(bytes);
        session_->Journal().Append(std::move(record));
    });
}

HResult TKorvidMemory::ReadMemory(uint32_t* buffer, uint64_t address, uint32_t count) {
    return GuardBenchCall(kMorlixSource, [&] {
        RequireRange(buffer, address, count);
        if (count == 0) {
            return;
        }
        ReplayMemory(session_->Journal().ReadAll(), session_->Blobs(), device_->Key(), address,
                     std::span<uint32_t>(buffer, count));
    });
}

} // namespace ostrel::bench
