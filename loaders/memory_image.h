// The memory image the loaders fill: one 32-bit cell per byte address from 0,
// owned by the caller; a cell holds the byte value of its address. No loader
// ever touches a cell at or past the image's end.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

namespace ostrel {

using TMemoryImage = std::span<uint32_t>;

// Callers provide at least this many cells; the HEX loader clears them first.
inline constexpr size_t kMinimumImageCells = 65536;

// The number of cells a loader may fill: the image's length, capped so that
// a size of one more than the highest address still fits in 32 bits.
inline uint64_t AddressableCells(TMemoryImage image) {
    return std::min<uint64_t>(image.size(), UINT32_MAX);
}

} // namespace ostrel
