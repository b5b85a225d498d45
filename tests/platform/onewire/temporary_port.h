// A simulated 1-Wire port in a temporary folder that the driver's
// default-port setting points at for the lifetime of the object.
#pragma once

#include "platform/onewire/port_state.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace ostrel::testing {

class TTemporaryPort {
public:
    // An empty port: the state file holds no chips.
    TTemporaryPort();
    ~TTemporaryPort();
    TTemporaryPort(const TTemporaryPort&) = delete;
    TTemporaryPort& operator=(const TTemporaryPort&) = delete;

    const std::filesystem::path& Folder() const { return folder_; }
    const std::filesystem::path& File() const { return file_; }

    void Save(const onewire_sim::TPortState& port) const;
    onewire_sim::TPortState Load() const;
    // The state file's bytes.
    std::string Text() const;

private:
    std::filesystem::path folder_;
    std::filesystem::path file_;
};

// A blank chip carrying an identity record in page.
onewire_sim::TChip ChipWithRecord(uint8_t family, uint64_t serial, std::string_view classId,
                                  int32_t batchId, int32_t vendorId, int page = 0);

// The 32 bytes of a chip's data page.
std::string PageBytes(const onewire_sim::TChip& chip, int page);

} // namespace ostrel::testing
