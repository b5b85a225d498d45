// TXmlCommentSection: a comment among an element's children. Its Text is the
// comment content, one "\r\n"-ended line per content line; it has no name.
#pragma once

#include "records/xml_element.h"

namespace ostrel {

class TXmlCommentSection : public TXMLElement {
    OSTREL_SERIALIZABLE_CLASS(TXmlCommentSection, TXMLElement)
public:
    // A line of indentation and "<!--", every line of the text with the
    // indentation in front (empty lines too), then indentation and "-->".
    void WriteTo(TSerializer& serializer) override;
    // Takes the next token of an XML text serialiser as the content (see
    // SectionTextFromToken).
    void ReadFrom(TSerializer& serializer) override;
};

} // namespace ostrel
