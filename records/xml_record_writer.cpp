/*
 * Renders a record straight to indented XML text while the record calls the writer's Write
 * methods, matching what the element tree would render. Open, BeginChild and Close keep a stack of
 * open elements in open_. Open writes only "<name"; the start tag is finished either by the first
 * child (">" and a line end) or by Close (" />"). Any call the writer does not render throws
 * TUnsupported, which TryRender turns into no result.
 */
#include "records/xml_record_writer.h"

#include "records/large_text_pages.h"
#include "records/serializable_list.h"
#include "records/xml_indent.h"
#include "records/xml_text.h"

namespace ostrel {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kTypeAttribute = "xsi:type=\"";
constexpr std::string_view kArrayItemName = "item";

} // namespace

std::optional<std::string> TXMLRecordWriter::TryRender(TSerializable& record,
                                                       std::string_view rootName) {
    // A root name holding a blank carries attributes, which this writer cannot render.
    if (ElementNameOf(rootName).size() != rootName.size()) {
        return std::nullopt;
    }
    TOwned<TXMLRecordWriter> writer = MakeOwned<TXMLRecordWriter>();
    // The indent level at the time of the call sets the root's indentation; a negative level
    // counts as zero.
    writer->baseLevel_ = static_cast<size_t>(std::max(IndentLevel(), 0));
    try {
        writer->Open(rootName);
        record.WriteTo(*writer);
        writer->Close();
    } catch (const TUnsupported&) {
        return std::nullopt;
    }
    return std::move(writer->text_);
}

void TXMLRecordWriter::Indent(size_t level) {
    text_.append(4 * level, ' ');
}

void TXMLRecordWriter::Open(std::string_view name) {
    Indent(baseLevel_ + open_.size());
    text_.push_back('<');
    text_.append(name);
    open_.push_back({name, false});
}

void TXMLRecordWriter::BeginChild() {
    TOpenElement& parent = open_.back();
    if (!parent.HasChildren) {
        text_.push_back('>');
        text_.append(kLineEnd);
        parent.HasChildren = true;
    }
}

void TXMLRecordWriter::Close() {
    // Copied before pop_back, which would leave a reference dangling. After the pop, the remaining
    // depth is the level this element's start tag was indented with.
    const TOpenElement element = open_.back();
    open_.pop_back();
    if (!element.HasChildren) {
        text_.append(" />");
    } else {
        Indent(baseLevel_ + open_.size());
        text_.append("</");
        text_.append(element.Name);
        text_.push_back('>');
    }
    text_.append(kLineEnd);
}

void TXMLRecordWriter::WriteString(const std::string& name, const std::string& value) {
    // A nil value writes no element at all, not even an empty one.
    if (value == kNilMarker) {
        return;
    }
    // The tree renders a field's xsi:type only on typed elements: a name with
    // that attribute alone is rendered by its element name; any other
    // attribute is the tree's to render.
    std::string_view tag = ElementNameOf(name);
    std::string_view attributes = std::string_view(name).substr(tag.size());
    if (!attributes.empty()) {
        attributes.remove_prefix(1);
        // Example: for Id xsi:type="int" the only quote after the prefix is the last character, so
        // it passes. Id lang="en", or a second attribute after the type, throws.
        if (!attributes.starts_with(kTypeAttribute) ||
            attributes.find('"', kTypeAttribute.size()) != attributes.size() - 1) {
            throw TUnsupported();
        }
    }
    BeginChild();
    Indent(baseLevel_ + open_.size());
    // The bare tag serves as both the open tag and the closing name, so an accepted xsi:type
    // attribute is dropped from the output.
    AppendTextElement(text_, tag, tag, value);
    text_.append(kLineEnd);
}

void TXMLRecordWriter::WriteWideString(const std::string& name, const WideString& value) {
    AssignUtf8(conversion_, value.View());
    WriteString(name, conversion_);
}

void TXMLRecordWriter::WriteArray(const std::string& name, TSerializableList* list) {
    if (list == nullptr) {
        return;
    }
    // The container loses any attributes, as the tree's does.
    BeginChild();
    Open(ElementNameOf(name));
    const size_t count = static_cast<size_t>(list->Count());
    for (size_t i = 0; i < count; ++i) {
        const size_t start = text_.size();
        BeginChild();
        Open(kArrayItemName);
        // A null entry still gives an empty item element.
        if (TSerializable* item = list->Items(static_cast<int>(i))) {
            item->WriteTo(*this);
        }
        Close();
        if (i == 0 && count > 1) {
            // Entries are alike: room for the others, with a quarter to
            // spare, is made once from the size of the first instead of the
            // text growing (and being copied) as they come.
            const size_t capacity = text_.capacity();
            // Example: a first entry of 100 bytes among 11 entries reserves 100 * 10 * 5 / 4 =
            // 1250 more bytes beyond the current size.
            text_.reserve(text_.size() + (text_.size() - start) * (count - 1) * 5 / 4);
            // Large pages are asked for only when the reserve actually moved the text to new
            // memory.
            if (text_.capacity() != capacity) {
                PreferLargePages(text_);
            }
        }
    }
    Close();
}

void TXMLRecordWriter::WriteObject(const std::string&, TSerializable*) {
    throw TUnsupported();
}

void TXMLRecordWriter::WriteTypedObject(const std::string&, TSerializable*) {
    throw TUnsupported();
}

void TXMLRecordWriter::WriteList(const std::string&, TSerializableList*) {
    throw TUnsupported();
}

void TXMLRecordWriter::WriteTypedList(const std::string&, TSerializableList*) {
    throw TUnsupported();
}

void TXMLRecordWriter::WriteStrings(const std::string&, const TStrings&) {
    throw TUnsupported();
}

void TXMLRecordWriter::WriteStringArray(const std::string&, const TStrings&) {
    throw TUnsupported();
}

} // namespace ostrel
