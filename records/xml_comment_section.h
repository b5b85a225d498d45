// TXmlCommentSection: a comment among an element's children. Its Text is the
// comment content, one "\r\n"-ended line per content line; it has no name.
#pragma once

#include "records/xml_element.h"

namespace ostrel {

class TXmlCommentSection : public TXMLElement {
    OSTREL_SERIALIZABLE_CLASS(TXmlCommentSection, TXMLElement)
public:
    // A section on its own, the root of a tree.
    TXmlCommentSection() : TXMLElement(TXMLNodeKind::Comment) {}

    // A line of indentation and "<!--", every line of the text with the
    // indentation in front (empty lines too), then indentation and "-->".
    void WriteTo(TSerializer& serializer) override;
    // Renders a section holding text, as WriteTo does.
    static void WriteSection(TSerializer& serializer, std::string_view text);
    // Takes the next token of an XML text serialiser as the content (see
    // SectionTextFromToken).
    void ReadFrom(TSerializer& serializer) override;

private:
    friend class TXMLElement;
    TXmlCommentSection(TXMLTreeStorage& tree, TXMLNode& node, TXMLElement* parent)
        : TXMLElement(tree, node, parent) {}
};

} // namespace ostrel
