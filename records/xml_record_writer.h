// TXMLRecordWriter: renders a record as XML text while the record writes its
// fields: the text that an element tree filled by the record renders, without
// building the tree. It knows what portal records write (fields and arrays
// of records); a record that writes anything else is rendered through the
// element tree instead.
#pragma once

#include "records/serializer.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

class TXMLRecordWriter : public TSerializer {
    OSTREL_SERIALIZABLE_CLASS(TXMLRecordWriter, TSerializer)
public:
    TXMLRecordWriter() = default;

    // The record under a root element named rootName, as an element tree
    // with the default options renders it; nothing when the record writes
    // something this writer does not render.
    static std::optional<std::string> TryRender(TSerializable& record, std::string_view rootName);

    void WriteString(const std::string& name, const std::string& value) override;
    // The text is converted in the writer's conversion buffer.
    void WriteWideString(const std::string& name, const WideString& value) override;
    void WriteArray(const std::string& name, TSerializableList* list) override;
    // Not written directly: each raises TUnsupported.
    void WriteObject(const std::string& name, TSerializable* record) override;
    void WriteTypedObject(const std::string& name, TSerializable* record) override;
    void WriteList(const std::string& name, TSerializableList* list) override;
    void WriteTypedList(const std::string& name, TSerializableList* list) override;
    void WriteStrings(const std::string& name, const TStrings& strings) override;
    void WriteStringArray(const std::string& name, const TStrings& strings) override;

private:
    // Something a record writes that only the element tree renders.
    struct TUnsupported {};

    // Writes an element's start tag up to its name; the rest follows with its
    // first child (">") or when it closes without one (" />").
    void Open(std::string_view name);
    void Close();
    // The open element gets a child: its start tag is finished first.
    void BeginChild();
    void Indent(size_t level);

    struct TOpenElement {
        std::string_view Name;
        bool HasChildren;
    };
    std::string text_;
    std::string conversion_;
    // The root's level, then one more per open element.
    size_t baseLevel_ = 0;
    std::vector<TOpenElement> open_;
};

} // namespace ostrel
