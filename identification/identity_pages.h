// The four data pages of a 1-Wire identity chip as the station keeps them:
// page n in a 128-byte slot whose first 32 bytes are the page; every byte
// starts as 0xFF, as an unwritten chip reads.
#pragma once

#include "identification/identity_record.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace ostrel {

class TIdentityPages {
public:
    static constexpr int kPageCount = 4;
    static constexpr size_t kSlotSize = 128;

    TIdentityPages() { Bytes.fill(0xFF); }

    // page is 0 to kPageCount - 1.
    TIdentityPage Page(int page) {
        return TIdentityPage(Bytes.data() + Offset(page), kIdentityPageSize);
    }
    TConstIdentityPage Page(int page) const {
        return TConstIdentityPage(Bytes.data() + Offset(page), kIdentityPageSize);
    }

    std::array<uint8_t, kPageCount * kSlotSize> Bytes;

private:
    static size_t Offset(int page) { return static_cast<size_t>(page) * kSlotSize; }
};

} // namespace ostrel
