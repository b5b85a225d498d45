// The vendor code: "VendorId" in section "General" of the host's options
// store under the server name "Ostrel"; 1 when absent.
#pragma once

#include <cstdint>

namespace ostrel {

inline constexpr int32_t kDefaultVendorCode = 1;

// Throws EStatusError when the host's store fails, std::logic_error without
// a host.
int32_t ReadVendorCode();
void WriteVendorCode(int32_t value);

} // namespace ostrel
