// TXMLFlatElement: an element whose children are all plain text elements
// ("<Name>text</Name>", "<Name />"), parsed from XML text without building
// an element tree, and read by records as its element tree would be read. A
// record of a large answer is read this way in about half the time.
//
// Anything else (attributes, nested elements, sections, declarations,
// text that does not parse) makes Parse answer false, and a record reading
// something a flat element cannot hold makes Read answer false: the caller
// then reads the text through an element tree.
#pragma once

#include "records/serializer.h"

#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

class TXMLStringSerializer;

class TXMLFlatElement : public TSerializer {
    OSTREL_SERIALIZABLE_CLASS(TXMLFlatElement, TSerializer)
public:
    TXMLFlatElement();

    // Parses the one element of text; false when it is not flat or not well
    // formed. The memory of one parse serves the next.
    bool Parse(std::string_view text);
    // Reads record's fields from the element; false when the record reads
    // something other than text fields and arrays that are absent or empty.
    bool Read(TSerializable& record);

    bool HasValue(const std::string& name) override;
    void ReadString(const std::string& name, std::string& value) override;
    void ReadWideString(const std::string& name, WideString& value) override;
    void ReadArray(const std::string& name, TSerializableList* list) override;
    // Not held by a flat element: each raises TNotFlat.
    void ReadObject(const std::string& name, TSerializable* record) override;
    TSerializable* ReadTypedObject(const std::string& name,
                                   const TSerializableClass& base) override;
    void ReadList(const std::string& name, TSerializableList* list) override;
    void ReadTypedList(const std::string& name, TSerializableList* list) override;
    void ReadStrings(const std::string& name, TStrings& strings) override;
    void ReadStringArray(const std::string& name, TStrings& strings) override;

protected:
    ~TXMLFlatElement() override;

private:
    struct TNotFlat {};
    struct TChild {
        std::string Name;
        std::string Text;
    };

    // The first child matching name (as an element tree finds it); null when
    // there is none.
    const TChild* Find(std::string_view name) const;
    bool ParseFrom(TXMLStringSerializer& source);

    // The tokeniser, kept from one parse to the next with its memory.
    TOwned<TXMLStringSerializer> source_;
    std::string name_;
    // Children in order; the first count_ are this parse's, the others keep
    // their memory for the next.
    std::vector<TChild> children_;
    size_t count_ = 0;
};

} // namespace ostrel
