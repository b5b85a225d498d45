// Records as XML text, the form they travel in between the portal server and
// the cache library: one record under a root element, or several records of
// any classes under a "Records" envelope, each element named by its record's
// registered name.
#pragma once

#include "common/com/com_ptr.h"
#include "records/portal_core.h"
#include "records/xml_element.h"

#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

// The registered name of a record ("EPM_Board"); empty when not registered.
std::string RegisteredNameOf(IPortalObject* record);

// The record written under a root element named rootName, rendered as text.
std::string RecordToXml(IPortalObject* record, std::string_view rootName);
// The record under a root element named by its registered name.
std::string RecordToXml(IPortalObject* record);

// Parses XML text into an element tree. Raises EPortalServiceError for
// malformed text and for elements nested deeper than maxDepth. The text is
// read where it is; the tree keeps no reference to it.
TOwned<TXMLElement> ParseXml(std::string_view text, int maxDepth);
// Parses text whose nesting the caller has bounded already.
TOwned<TXMLElement> ParseXmlOfBoundedDepth(std::string_view text);

// Fills record from an element tree.
void ReadRecord(TXMLElement& element, IPortalObject* record);
// Parses text and fills record from it.
void ReadRecordXml(std::string_view text, IPortalObject* record, int maxDepth);

// The envelope: a "Records" root with one child per record, in order.
std::string RecordsToXml(const std::vector<ComPtr<IPRT_Object>>& records);
// The records of an envelope, in order. Each child's name must be the
// registered name of a data record class; otherwise EPortalServiceError.
std::vector<ComPtr<IPRT_Object>> ReadRecords(TXMLElement& envelope);

// A new record of the data record class registered as name; empty when no
// such class exists.
ComPtr<IPRT_Object> NewDataRecord(std::string_view name);

} // namespace ostrel
