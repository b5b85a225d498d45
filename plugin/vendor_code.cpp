#include "plugin/vendor_code.h"

#include "common/com/com_ptr.h"
#include "common/com/guard.h"
#include "plugin/host_references.h"

#include <stdexcept>

namespace ostrel {

namespace {
const WideString kServerName(u"Ostrel");
const WideString kSection(u"General");
const WideString kKey(u"VendorId");

IClient& RequireClient() {
    IClient* client = HostClient();
    if (client == nullptr) {
        throw std::logic_error("no host client");
    }
    return *client;
}
} // namespace

int32_t ReadVendorCode() {
    ComPtr<IOptionsReader> reader;
    CheckStatus(RequireClient().GetOptionsReader(kServerName, /*flags=*/0, reader.Out()),
                "options reader");
    RequirePointer(reader.Get());
    int32_t value = kDefaultVendorCode;
    CheckStatus(reader->ReadInteger(kSection, kKey, kDefaultVendorCode, &value), "read VendorId");
    return value;
}

void WriteVendorCode(int32_t value) {
    ComPtr<IOptionsWriter> writer;
    CheckStatus(RequireClient().GetOptionsWriter(kServerName, writer.Out()), "options writer");
    RequirePointer(writer.Get());
    CheckStatus(writer->WriteInteger(kSection, kKey, value), "write VendorId");
}

} // namespace ostrel
