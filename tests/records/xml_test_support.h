// Helpers of the XML tests: rendering a tree to text, parsing text into a
// tree, and capturing the debug log.
#pragma once

#include "common/com/com_ptr.h"
#include "records/debug_log.h"
#include "records/xml_element.h"
#include "records/xml_string_serializer.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace ostrel::testing {

// The record object behind a portal record's interface.
template <class I> TSerializable& ObjectOf(const ComPtr<I>& record) {
    TSerializable* object = nullptr;
    EXPECT_EQ(record->GetObject(&object), S_OK);
    return *object;
}

inline std::string RenderXml(TXMLElement& root) {
    TOwned<TXMLStringSerializer> out = MakeOwned<TXMLStringSerializer>();
    root.WriteTo(*out);
    out->Flush();
    return out->TakeText();
}

// Parses into `root`; parse errors propagate.
inline void ParseXmlInto(TXMLElement& root, std::string text) {
    TOwned<TXMLStringSerializer> in = MakeOwned<TXMLStringSerializer>();
    in->SetText(std::move(text));
    root.ReadFrom(*in);
}

inline TOwned<TXMLElement> ParseXml(std::string text) {
    TOwned<TXMLElement> root = MakeOwned<TXMLElement>();
    ParseXmlInto(*root, std::move(text));
    return root;
}

// Elements "a" nested depth levels deep.
inline std::string NestedElements(int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) {
        text += "<a>";
    }
    for (int i = 0; i < depth; ++i) {
        text += "</a>";
    }
    return text;
}

// Writes a record into a root element and renders it.
inline std::string RecordXml(TSerializable& record, std::string_view rootName, bool types) {
    TOwned<TXMLElement> root = MakeOwned<TXMLElement>(rootName);
    root->WriteTypeAttributes = types;
    record.WriteTo(*root);
    return RenderXml(*root);
}

// Collects the debug log's lines while it lives.
class TDebugLogCapture {
public:
    TDebugLogCapture() {
        previous_ = SetDebugLogSink([this](std::string_view line) { Lines.emplace_back(line); });
    }
    ~TDebugLogCapture() { SetDebugLogSink(std::move(previous_)); }
    TDebugLogCapture(const TDebugLogCapture&) = delete;
    TDebugLogCapture& operator=(const TDebugLogCapture&) = delete;

    std::vector<std::string> Lines;

private:
    TDebugLogSink previous_;
};

} // namespace ostrel::testing
