// The vendor code: the number of the board's manufacturer, written into and
// read from a board's identity record. Kept as "VendorId" in section
// "General" of the host's options store under the server name "Ostrel"; 1
// when absent. Read by the 1-Wire manager, read and written by the
// preferences page.
#pragma once

#include "api/host/client.h"

#include <cstdint>

namespace ostrel {

inline constexpr int32_t kDefaultVendorCode = 1;

// Throw EStatusError when the host's store fails.
int32_t ReadVendorCode(IClient& client);
void WriteVendorCode(IClient& client, int32_t value);

} // namespace ostrel
