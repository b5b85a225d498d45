// A record as XML text and back: the record writes itself into a root element
// that renders into a string serialiser; reading parses the text into an
// element tree that the record reads from.
#pragma once

#include "records/serializable.h"

#include <string>
#include <string_view>

namespace ostrel {

struct TRecordXmlOptions {
    // Render xsi:type attributes on every element.
    bool WriteTypeAttributes = false;
    // Leave every attribute out.
    bool OmitAttributes = false;
};

// The XML text of `record` under a root element named rootName.
std::string RecordToXml(TSerializable& record, const std::string& rootName,
                        const TRecordXmlOptions& options = {});

// Reads `record`'s fields from XML text whatever the root element is named.
// The text is read where it lies. Throws EPortalServiceError when it is not
// well formed.
void RecordFromXml(TSerializable& record, std::string_view text);

} // namespace ostrel
