// Fuzz target: arbitrary text loaded as an Intel HEX file into a small memory
// image, so that records reach its end often. A write past the image is an
// address sanitizer report; a result that contradicts itself traps.
#include "common/testing/fake_services.h"
#include "loaders/hex_loader.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ostrel;
    // One heap block for every run: its end is guarded by the sanitizer, and
    // the loader clears what it uses.
    static std::vector<uint32_t> cells(0x1103);
    testing::FakeServices services; // boxes are recorded, not printed
    THexLoader loader("fuzz.hex", cells);
    bool ok = loader.LoadText(std::string_view(reinterpret_cast<const char*>(data), size));
    if (loader.HighAddress() > cells.size() || ok != (loader.ErrorCount() == 0) ||
        ok != services.Messages.Entries.empty()) {
        __builtin_trap();
    }
    return 0;
}
