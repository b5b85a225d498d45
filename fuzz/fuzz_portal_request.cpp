// Request bodies as the portal server reads them: XML with bounded nesting,
// then one record or an envelope of records, and the comma text of board
// look-ups. Malformed input must end in an exception the server turns into
// an error result, never in a crash.
#include "platform/portal/protocol/portal_protocol.h"
#include "platform/portal/protocol/record_xml.h"
#include "common/comma_text.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ostrel;
    std::string text(reinterpret_cast<const char*>(data), size);
    SplitCommaText(text);
    try {
        TOwned<TXMLElement> root = ParseXml(text, portal::kMaxRequestDepth);
        if (root->LocalName() == portal::kRecordsElement) {
            ReadRecords(*root);
        } else if (ComPtr<IPRT_Object> record = NewDataRecord(root->LocalName())) {
            ReadRecord(*root, record.As<IPortalObject>().Get());
        }
    } catch (const std::exception&) {
        // Refused input: the server answers with the message.
    }
    return 0;
}
