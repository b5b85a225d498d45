// Fuzz target: arbitrary bytes read as an ELF file and its ".text" sections
// copied into a small memory image, so that sections reach its end often. A
// write past the image is an address sanitizer report; a result that
// contradicts itself traps.
#include "common/testing/fake_services.h"
#include "loaders/elf_file.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ostrel;
    // One heap block for every run: its end is guarded by the sanitizer.
    static std::vector<uint32_t> cells(0x1103);
    testing::FakeServices services; // boxes are recorded, not printed
    TElfFile file("fuzz.elf");
    if (!file.LoadBytes(std::span(data, size))) {
        if (services.Messages.Entries.size() != 1) {
            __builtin_trap();
        }
        return 0;
    }
    uint32_t imageSize = file.CopyTextSection(cells);
    if (imageSize > cells.size() || !services.Messages.Entries.empty()) {
        __builtin_trap();
    }
    for (const TSection* section : file.RefusedSections()) {
        if (static_cast<uint64_t>(section->ShAddr) + section->ShSize <= cells.size()) {
            __builtin_trap();
        }
    }
    return 0;
}
