// Checks the fields of records a client writes before they are read: the
// record reader turns a value it cannot convert into 0, false or the first
// name without a word, so a record is refused when one of its fields would
// not be stored as it was sent.
#pragma once

#include "records/xml_element.h"

#include <string_view>
#include <vector>

namespace ostrel {

// Raises ERequestRefused (a bad request naming the record class and the
// field) when a record element holds a field that is not plain text of its
// declared kind: a whole number within the field's range written without
// blanks or leading zeros, "true" or "false", one of an enumeration's names,
// a date the reader converts. Any field holding a CDATA section, a comment or
// an element, any field given twice and any character reference in the body
// (the reader keeps those as they are written) are refused too. Elements
// that are not of a stored record class are left to the reader.
void CheckRecordFields(std::string_view body, const std::vector<const TXMLElement*>& records);

} // namespace ostrel
