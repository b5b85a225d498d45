// TXMLAttribute and TXMLAttributes: the attributes of an XML element, in
// order. Attribute values are UTF-8 in the XML text and in memory alike (the
// system's 8-bit code page is UTF-8), so they pass through unconverted.
#pragma once

#include "records/serializable.h"

#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

struct TXMLAttribute {
    std::string Name;
    std::string Value;
};

class TXMLAttributes : public TSerializable {
    OSTREL_SERIALIZABLE_CLASS(TXMLAttributes, TSerializable)
public:
    int Count() const { return static_cast<int>(items_.size()); }
    // Null outside 0..Count-1.
    const TXMLAttribute* Items(int index) const;
    void Add(std::string name, std::string value);
    // The first attribute with exactly this name; null when there is none.
    const TXMLAttribute* Find(std::string_view name) const;
    // Its value; empty when there is no such attribute.
    std::string Value(std::string_view name) const;
    void Clear() { items_.clear(); }
    // Appends the attributes of attribute text: pieces separated by blanks,
    // each "name=value" or a bare name; a value enclosed in double quotes
    // loses them. Values therefore cannot hold blanks.
    void AddFromText(std::string_view text);

    // Renders the attributes on the element's line: each as a blank, the
    // name, "=" and the double-quoted value, without escaping. Attributes
    // whose name contains "xsi:type" are left out unless the serialiser's
    // WriteTypeAttributes is set. When the rendered attributes need more than
    // 80 characters (name, value and 4 per attribute), every one after the
    // first of the set starts a new line indented by the current IndentLevel.
    void WriteTo(TSerializer& serializer) override;
    // Parses attributes from the tokens of an XML text serialiser until ">",
    // "/>" or the end of input: name (must begin with a letter or "_"), "=",
    // value (one pair of enclosing double quotes removed, nothing unescaped).
    // Other serialisers supply no tokens; nothing is read from them.
    void ReadFrom(TSerializer& serializer) override;
    // Renders attribute text as WriteTo renders the set AddFromText makes of
    // it, without making the set.
    static void WriteText(TSerializer& serializer, std::string_view text);
    // Whether attribute text has attributes and each is an xsi:type one.
    static bool HoldsOnlyTypeAttributes(std::string_view text);

private:
    std::vector<TXMLAttribute> items_;
};

} // namespace ostrel
