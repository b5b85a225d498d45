#include "common/vendor_code.h"

#include "common/host_options.h"

namespace ostrel {

int32_t ReadVendorCode(IClient& client) {
    return ReadHostInteger(client, "Ostrel", "General", "VendorId", kDefaultVendorCode);
}

void WriteVendorCode(IClient& client, int32_t value) {
    WriteHostInteger(client, "Ostrel", "General", "VendorId", value);
}

} // namespace ostrel
