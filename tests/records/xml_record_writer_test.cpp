// Records written straight as text give the text their element tree renders.
#include "records/record_xml.h"
#include "records/registry.h"
#include "records/xml_record_writer.h"
#include "tests/records/full_class_info.h"
#include "tests/records/xml_test_records.h"
#include "tests/records/xml_test_support.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

// TryRender declines some records, and those are skipped. Every record it does render must match
// the text of its element tree byte for byte.
TEST(XmlRecordWriterTest, EveryRegisteredRecordRendersAsItsTreeDoes) {
    int rendered = 0;
    for (const auto& registration : SerializableRegistrations()) {
        SCOPED_TRACE(registration.Name);
        TOwned<TSerializable> record(registration.Class->Create());
        std::optional<std::string> text = TXMLRecordWriter::TryRender(*record, registration.Name);
        if (text) {
            EXPECT_EQ(*text, RecordToXml(*record, registration.Name));
            ++rendered;
        }
    }
    // Portal records are written straight: data records and results alike.
    EXPECT_GE(rendered, 30);
}

// The fully filled class info has nested lists and text that needs escaping. The two finds confirm
// both reached the straight rendering, not only the tree.
TEST(XmlRecordWriterTest, FilledRecordsAndNestedListsRenderAsTheTreeDoes) {
    ComPtr<IEPM_ClassInfo> info = ostrel::testing::FullClassInfo();
    TSerializable& object = testing::ObjectOf(info);
    std::optional<std::string> text = TXMLRecordWriter::TryRender(object, "EPM_ClassInfo");
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, RecordToXml(object, "EPM_ClassInfo"));
    EXPECT_NE(text->find("&lt;&amp;&gt;"), std::string::npos);
    EXPECT_NE(text->find("<Instructions>"), std::string::npos);
}

// Multi-byte UTF-8 passes through unchanged while &, < and > are escaped, and an empty value
// renders as a self-closing element.
TEST(XmlRecordWriterTest, TextFieldsWrittenAsUtf8WithTheirEscapes) {
    struct Case {
        const char* Value;
        const char* Element;
    };
    const Case kCases[] = {
        {"Pr\xC3\xBC"
         "fung \xE2\x82\xAC \xF0\x9F\x94\xA7",
         "<StageName>Pr\xC3\xBC"
         "fung \xE2\x82\xAC \xF0\x9F\x94\xA7</StageName>"},
        {"a&b <c> \xC3\xA9", "<StageName>a&amp;b &lt;c&gt; \xC3\xA9</StageName>"},
        {"plain", "<StageName>plain</StageName>"},
        {"", "<StageName />"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.Value);
        auto stage = NewRecord<TEPM_TestStage>();
        // The value goes in through a wide string built from UTF-8. Parsing the rendered text
        // gives back the original UTF-8 bytes.
        ASSERT_EQ(stage->SetStageName(WideString::FromUtf8(c.Value)), S_OK);
        TSerializable& object = testing::ObjectOf(stage);
        const std::string tree = RecordToXml(object, "EPM_TestStage");
        EXPECT_NE(tree.find(c.Element), std::string::npos) << tree;
        EXPECT_EQ(TXMLRecordWriter::TryRender(object, "EPM_TestStage"), tree);
        TOwned<TXMLElement> root = testing::ParseXml(tree);
        EXPECT_EQ(root->ChildText("StageName"), c.Value);
    }
}

// Writes what only the element tree renders: a nested object, or a field
// with an attribute other than its type.
class TTreeOnlyRecord : public TSerializable {
    OSTREL_SERIALIZABLE_CLASS(TTreeOnlyRecord, TSerializable)
public:
    // Selects which of the two tree-only pieces WriteTo produces.
    bool Nested = true;

    void WriteTo(TSerializer& s) override {
        s.WriteString("Name xsi:type=\"xsd:string\"", "plain");
        if (Nested) {
            auto inner = MakeOwned<testing::TTestPlainRecord>();
            inner->Name = "inner";
            s.WriteObject("Inner", inner.get());
        } else {
            s.WriteString("Label lang=\"en\"", "labelled");
        }
    }
};

TEST(XmlRecordWriterTest, WhatOnlyTheTreeRendersIsLeftToIt) {
    TOwned<TTreeOnlyRecord> record = MakeOwned<TTreeOnlyRecord>();
    // TryRender must decline in both shapes, leaving the record to the tree.
    for (bool nested : {true, false}) {
        record->Nested = nested;
        EXPECT_FALSE(TXMLRecordWriter::TryRender(*record, "Record"));
    }
    // The tree does keep the extra attribute that TryRender declined.
    EXPECT_NE(RecordToXml(*record, "Record").find("lang=\"en\""), std::string::npos);
    record->Nested = true;
    // An attribute in the record's own element name also gets a decline.
    EXPECT_FALSE(TXMLRecordWriter::TryRender(*record, "Record kind=\"x\""));
}

} // namespace
} // namespace ostrel
