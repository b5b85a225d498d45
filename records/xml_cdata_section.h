// TXMLCDataSection: a CDATA section among an element's children. Its Text is
// the section content, one "\r\n"-ended line per content line; it has no name.
#pragma once

#include "records/xml_element.h"

namespace ostrel {

class TXMLCDataSection : public TXMLElement {
    OSTREL_SERIALIZABLE_CLASS(TXMLCDataSection, TXMLElement)
public:
    // A line of indentation and "<![CDATA[", every line of the text with the
    // indentation in front of each non-empty one, then indentation and "]]>".
    void WriteTo(TSerializer& serializer) override;
    // Takes the next token of an XML text serialiser as the content (see
    // SectionTextFromToken).
    void ReadFrom(TSerializer& serializer) override;
};

} // namespace ostrel
