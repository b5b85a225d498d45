// TXMLNode: the storage of one element of an element tree, kept small: its
// name and text point into the tree's text arena, its children are an array
// there, and the serialiser that records write through (a TXMLElement) is
// made only for the elements that need one.
#pragma once

#include <cstdint>
#include <string_view>

namespace ostrel {

class TXMLAttributes;
class TXMLElement;

enum class TXMLNodeKind : uint8_t { Element, CData, Comment };

// Serialiser options of an element that has no TXMLElement yet: those of its
// parent when it was made.
enum : uint8_t { kXmlWriteTypes = 1, kXmlOmitAttributes = 2, kXmlDateFormat = 4 };

struct TXMLNode {
    // The name text: the element name, then a blank and attribute text that
    // is parsed when the attributes are first asked for (rendering reads it
    // unparsed). NameSize is the element name's length.
    const char* NameText;
    uint32_t NameSize;
    uint32_t NameTextSize;
    const char* Text;
    uint32_t TextSize;
    uint32_t ChildCount;
    TXMLNode** Children;
    uint32_t ChildCapacity;
    TXMLNodeKind Kind;
    // Whether the element has a children list, even an empty one: it then
    // renders a closing tag.
    bool HasChildList;
    uint8_t Options;
    // Whether every attribute of the attribute text is an xsi:type one,
    // which renders nothing unless type attributes are written.
    bool TypeAttributesOnly;
    // The attribute set, once parsed or made; it replaces the attribute text.
    TXMLAttributes* Attributes;
    // The element's serialiser, once made; it owns the options from then on.
    TXMLElement* Element;

    std::string_view Name() const { return {NameText, NameSize}; }
    std::string_view TextView() const { return {Text, TextSize}; }
    // The unparsed attribute text (empty when there is none).
    std::string_view AttributeText() const {
        return NameTextSize > NameSize
                   ? std::string_view(NameText + NameSize + 1, NameTextSize - NameSize - 1)
                   : std::string_view();
    }
};

} // namespace ostrel
