#include "platform/fpga/device_memory.h"

#include "platform/fpga/bench_error.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace ostrel::bench {

namespace {
uint64_t ParseAddress(const std::string& text) {
    uint64_t address = 0;
    const char* end = text.data() + text.size();
    auto [at, error] =
        std::from_chars(text.data() + std::min<size_t>(2, text.size()), end, address, 16);
    if (text.size() <= 2 || text.compare(0, 2, "0x") != 0 || error != std::errc() || at != end) {
        throw EBenchError("memory record with the malformed address \"" + text + "\"");
    }
    return address;
}
} // namespace

std::string AddressText(uint64_t address) {
    char text[19];
    std::snprintf(text, sizeof text, "0x%016llx", static_cast<unsigned long long>(address));
    return text;
}

void ReplayMemory(const std::vector<nlohmann::json>& records, const TBlobStore& blobs,
                  const TDeviceKey& key, uint64_t address, std::span<uint32_t> cells) {
    std::fill(cells.begin(), cells.end(), 0u);
    // Compared as offsets from address, so no sum can pass the end of the
    // 64-bit address space.
    for (const nlohmann::json& record : records) {
        if (record.value("event", "") != "memory" || !IsRecordOf(record, key)) {
            continue;
        }
        uint64_t start = ParseAddress(record.value("address", ""));
        std::vector<uint8_t> bytes = blobs.Read(record.value("sha256", ""));
        for (size_t i = 0; i < bytes.size(); ++i) {
            uint64_t at = start + i;
            if (at >= address && at - address < cells.size()) {
                cells[at - address] = bytes[i];
            }
        }
    }
}

} // namespace ostrel::bench
