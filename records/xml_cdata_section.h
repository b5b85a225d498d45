// TXMLCDataSection: a CDATA section among an element's children. Its Text is
// the section content, one "\r\n"-ended line per content line; it has no name.
#pragma once

#include "records/xml_element.h"

namespace ostrel {

class TXMLCDataSection : public TXMLElement {
    OSTREL_SERIALIZABLE_CLASS(TXMLCDataSection, TXMLElement)
public:
    // A section on its own, the root of a tree.
    TXMLCDataSection() : TXMLElement(TXMLNodeKind::CData) {}

    // A line of indentation and "<![CDATA[", every line of the text with the
    // indentation in front of each non-empty one, then indentation and "]]>".
    void WriteTo(TSerializer& serializer) override;
    // Renders a section holding text, as WriteTo does.
    static void WriteSection(TSerializer& serializer, std::string_view text);
    // Takes the next token of an XML text serialiser as the content (see
    // SectionTextFromToken).
    void ReadFrom(TSerializer& serializer) override;

private:
    friend class TXMLElement;
    TXMLCDataSection(TXMLTreeStorage& tree, TXMLNode& node, TXMLElement* parent)
        : TXMLElement(tree, node, parent) {}
};

} // namespace ostrel
