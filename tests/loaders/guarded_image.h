// A memory image followed by guard cells that no loader may touch, so a test
// sees any write past the image's end.
#pragma once

#include "loaders/memory_image.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace ostrel::testing {

class TGuardedImage {
public:
    static constexpr uint32_t kGuard = 0xA5A5A5A5;
    static constexpr size_t kGuardCells = 64;

    // cells cells, each holding fill.
    explicit TGuardedImage(size_t cells, uint32_t fill = 0)
        : cells_(cells + kGuardCells, kGuard), size_(cells) {
        std::fill_n(cells_.begin(), cells, fill);
    }

    TMemoryImage Image() { return {cells_.data(), size_}; }
    uint32_t operator[](size_t address) const { return cells_.at(address); }
    bool GuardIntact() const {
        return std::all_of(cells_.begin() + static_cast<std::ptrdiff_t>(size_), cells_.end(),
                           [](uint32_t cell) { return cell == kGuard; });
    }

private:
    std::vector<uint32_t> cells_;
    size_t size_;
};

} // namespace ostrel::testing
