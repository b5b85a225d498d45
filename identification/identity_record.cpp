#include "identification/identity_record.h"

#include <algorithm>
#include <array>

namespace ostrel {

namespace {
constexpr size_t kBatchIdOffset = 16;
constexpr size_t kVendorIdOffset = 20;

void StoreBigEndian(int32_t value, uint8_t* bytes) {
    uint32_t bits = static_cast<uint32_t>(value);
    for (int i = 3; i >= 0; --i) {
        bytes[i] = static_cast<uint8_t>(bits & 0xFF);
        bits >>= 8;
    }
}

int32_t LoadBigEndian(const uint8_t* bytes) {
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) {
        bits = bits << 8 | bytes[i];
    }
    return static_cast<int32_t>(bits);
}

// Blanks and control characters, as trimming removes them.
bool IsBlankOrControl(uint8_t byte) {
    return byte <= 0x20 || byte == 0x7F;
}

void AppendLatin1AsUtf8(uint8_t byte, std::string& text) {
    if (byte < 0x80) {
        text += static_cast<char>(byte);
    } else {
        text += static_cast<char>(0xC0 | byte >> 6);
        text += static_cast<char>(0x80 | (byte & 0x3F));
    }
}
} // namespace

bool IsEncodableClassId(std::string_view classId) {
    return !classId.empty() && classId.size() <= kClassIdSize &&
           std::ranges::all_of(classId, [](char c) { return c >= 0x20 && c <= 0x7E; });
}

bool EncodeIdentity(std::string_view classId, int32_t batchId, int32_t vendorId,
                    TIdentityPage page) {
    if (!IsEncodableClassId(classId) || batchId <= 0 || vendorId <= 0) {
        return false;
    }
    std::ranges::fill(page, 0xFF);
    std::fill_n(page.begin(), kClassIdSize, ' ');
    std::ranges::copy(classId, page.begin());
    StoreBigEndian(batchId, page.data() + kBatchIdOffset);
    StoreBigEndian(vendorId, page.data() + kVendorIdOffset);
    return true;
}

TIdentity DecodeIdentity(TConstIdentityPage page) {
    auto first = page.begin();
    auto last = page.begin() + kClassIdSize;
    while (first != last && IsBlankOrControl(*first)) {
        ++first;
    }
    while (last != first && IsBlankOrControl(*(last - 1))) {
        --last;
    }
    TIdentity identity;
    for (auto it = first; it != last; ++it) {
        AppendLatin1AsUtf8(*it, identity.ClassId);
    }
    identity.BatchId = LoadBigEndian(page.data() + kBatchIdOffset);
    identity.VendorId = LoadBigEndian(page.data() + kVendorIdOffset);
    return identity;
}

bool IsPageScratched(TConstIdentityPage page) {
    return std::ranges::all_of(page, [](uint8_t byte) { return byte == 0x00; });
}

bool IsPageBlank(TConstIdentityPage page) {
    return std::all_of(page.begin(), page.begin() + kClassIdSize,
                       [](uint8_t byte) { return byte == 0xFF; });
}

bool IsPageUnwritten(TConstIdentityPage page) {
    return page[0] == 0xFF;
}

bool HasFullClassField(TConstIdentityPage page) {
    return std::none_of(page.begin(), page.begin() + kClassIdSize,
                        [](uint8_t byte) { return byte == 0xFF; });
}

bool CanOverwrite(TConstIdentityPage stored, TConstIdentityPage replacement) {
    for (size_t i = 0; i < kIdentityPageSize; ++i) {
        if ((replacement[i] & ~stored[i]) != 0) {
            return false;
        }
    }
    return true;
}

} // namespace ostrel
