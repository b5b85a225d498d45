#include "tests/platform/onewire/temporary_port.h"

#include "identification/identity_record.h"
#include "platform/onewire/port_setting.h"

#include <array>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace ostrel::testing {

using namespace onewire_sim;

TTemporaryPort::TTemporaryPort() {
    std::string pattern = (std::filesystem::temp_directory_path() / "onewire-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary folder");
    }
    folder_ = pattern;
    file_ = folder_ / "port.json";
    Save(TPortState{});
    setenv(kPortVariable, file_.c_str(), /*overwrite=*/1);
    unsetenv(kConfigVariable);
}

TTemporaryPort::~TTemporaryPort() {
    unsetenv(kPortVariable);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

void TTemporaryPort::Save(const TPortState& port) const {
    SavePortState(port, file_);
}

TPortState TTemporaryPort::Load() const {
    return LoadPortState(file_);
}

std::string TTemporaryPort::Text() const {
    std::ifstream in(file_, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TChip ChipWithRecord(uint8_t family, uint64_t serial, std::string_view classId, int32_t batchId,
                     int32_t vendorId, int page) {
    TChip chip = NewChip(family, serial);
    std::array<uint8_t, kIdentityPageSize> record{};
    if (!EncodeIdentity(classId, batchId, vendorId, record)) {
        throw std::invalid_argument("record refused");
    }
    std::copy(record.begin(), record.end(), chip.Data.begin() + page * kPageSize);
    return chip;
}

std::string PageBytes(const TChip& chip, int page) {
    return std::string(chip.Data.begin() + page * kPageSize,
                       chip.Data.begin() + (page + 1) * kPageSize);
}

} // namespace ostrel::testing
