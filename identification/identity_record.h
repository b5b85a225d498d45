// The board identity record: one 32-byte page of a 1-Wire chip's
// one-time-programmable memory holding the class identifier (16 bytes, padded
// with spaces), the batch number and the vendor number (each a signed 32-bit
// number, most significant byte first) and 8 reserved bytes left at 0xFF.
// Programming only turns 1 bits into 0 bits, which the page tests reflect.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace ostrel {

inline constexpr size_t kIdentityPageSize = 32;
inline constexpr size_t kClassIdSize = 16;

using TIdentityPage = std::span<uint8_t, kIdentityPageSize>;
using TConstIdentityPage = std::span<const uint8_t, kIdentityPageSize>;

struct TIdentity {
    std::string ClassId;
    int32_t BatchId = -1;
    int32_t VendorId = -1;
    friend bool operator==(const TIdentity&, const TIdentity&) = default;
};

// A class identifier the record can hold unchanged: 1 to 16 characters, each
// printable ASCII (space to "~"). Anything else would be cut or misread, and
// a written page cannot be taken back, so such identifiers are refused.
bool IsEncodableClassId(std::string_view classId);

// Writes the record into page. Refuses, returning false and leaving the page
// as it was, when the class identifier is not encodable or the batch or the
// vendor number is 0 or less.
bool EncodeIdentity(std::string_view classId, int32_t batchId, int32_t vendorId,
                    TIdentityPage page);

// The class identifier is bytes 0 to 15 with leading and trailing blanks and
// control characters removed; bytes above 127, which the station never
// writes, are read as Latin-1 and given as UTF-8.
TIdentity DecodeIdentity(TConstIdentityPage page);

// All 32 bytes are 0x00: a retired record.
bool IsPageScratched(TConstIdentityPage page);
// The first 16 bytes are all 0xFF.
bool IsPageBlank(TConstIdentityPage page);
// Byte 0 is 0xFF: nothing to read. Reading looks at this, not at IsPageBlank.
bool IsPageUnwritten(TConstIdentityPage page);
// None of the first 16 bytes is 0xFF; a scratched page passes too.
bool HasFullClassField(TConstIdentityPage page);
// Every bit set in replacement is also set in stored, so programming
// replacement over stored leaves exactly replacement.
bool CanOverwrite(TConstIdentityPage stored, TConstIdentityPage replacement);

} // namespace ostrel
