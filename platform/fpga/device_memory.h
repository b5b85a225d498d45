// A device's memory as the journal's memory records leave it: every write
// replayed in order from the blob store, so the memory outlives the process
// and every scan.
#pragma once

#include "platform/fpga/blob_store.h"
#include "platform/fpga/device_key.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <vector>

namespace ostrel::bench {

// "0x" and 16 hex digits, as memory records give addresses.
std::string AddressText(uint64_t address);

// Fills cells with the bytes from address on: each byte the last write left
// there, 0 where none wrote. EBenchError for a memory record whose address is
// malformed or whose bytes are not kept.
void ReplayMemory(const std::vector<nlohmann::json>& records, const TBlobStore& blobs,
                  const TDeviceKey& key, uint64_t address, std::span<uint32_t> cells);

} // namespace ostrel::bench
