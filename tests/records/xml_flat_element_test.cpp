// A flat element reads records as their element tree does, and declines
// whatever it cannot hold.
#include "records/epm_records.h"
#include "records/portal_service_error.h"
#include "records/record_xml.h"
#include "records/xml_flat_element.h"
#include "tests/records/xml_test_support.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <optional>

namespace ostrel {
namespace {

// The record read from the text through an element tree, rendered; nothing
// when the text does not parse.
template <class TRecord> std::optional<std::string> ReadThroughTree(const std::string& text) {
    // Any EPortalServiceError raised while parsing or reading counts as "does not parse".
    // Rendering under a fixed root name gives a string that can be compared with the flat read.
    auto record = NewRecord<TRecord>();
    TSerializable& object = testing::ObjectOf(record);
    try {
        object.ReadFrom(*testing::ParseXml(text));
    } catch (const EPortalServiceError&) {
        return std::nullopt;
    }
    return RecordToXml(object, "Record");
}

// The record read through a flat element, rendered; nothing when the flat
// element declines.
template <class TRecord>
std::optional<std::string> ReadFlat(TXMLFlatElement& flat, const std::string& text) {
    // Read runs only if Parse succeeded. Failure of either step counts as the flat element
    // declining.
    auto record = NewRecord<TRecord>();
    TSerializable& object = testing::ObjectOf(record);
    if (!flat.Parse(text) || !flat.Read(object)) {
        return std::nullopt;
    }
    return RecordToXml(object, "Record");
}

// Cases marked true must be accepted and match the tree's reading exactly. Cases marked false are
// declined: attributes, nested elements, CDATA, comments, a value spanning lines, or any closing
// tag that does not match. Blanks between fields, prefixes and unknown fields are accepted.
TEST(XmlFlatElementTest, PlainFieldsReadAsTheTreeReadsThem) {
    struct Case {
        const char* Name;
        std::string Text;
        bool Flat;
    };
    const Case kCases[] = {
        {"fields, an escape and an empty one",
         "<item><BoardKindName>A &amp; B &lt;x&gt;</BoardKindName><VendorID>7</VendorID>"
         "<Description /><IdMethod>eIdBy_Barcode</IdMethod></item>",
         true},
        {"indented over lines",
         "<item>\n    <BoardKindName>KX2</BoardKindName>\n    <Description></Description>\n"
         "</item>\n",
         true},
        {"empty", "<item />", true},
        {"blanks only as a value", "<item><Description>   </Description></item>", true},
        {"the first of two wins", "<item><VendorID>1</VendorID><VendorID>2</VendorID></item>",
         true},
        {"namespace prefixes",
         "<ns1:item><ns1:BoardKindName>Prefixed</ns1:BoardKindName></ns1:item>", true},
        {"an unknown field passed over", "<item><Colour>red</Colour><VendorID>3</VendorID></item>",
         true},
        {"attributes on a field", "<item><BoardKindName lang=\"en\">x</BoardKindName></item>",
         false},
        {"attributes on the element", "<item id=\"1\"><VendorID>1</VendorID></item>", false},
        {"a nested element", "<item><BoardKindName><b>x</b></BoardKindName></item>", false},
        {"a CDATA section", "<item><Description><![CDATA[<x>]]></Description></item>", false},
        {"a comment", "<item><!-- note --><VendorID>1</VendorID></item>", false},
        {"a value over two lines", "<item><Description>one\ntwo</Description></item>", false},
        {"not closed", "<item><VendorID>1</VendorID>", false},
        {"closed by another name", "<item><VendorID>1</VendorID></other>", false},
        {"a field closed by another name", "<item><VendorID>1</Vendor></item>", false},
        {"not XML", "plain text", false},
    };
    // One flat element for every case, in table order and back again: each
    // parse starts afresh, whatever the one before it read or refused.
    TOwned<TXMLFlatElement> flat = MakeOwned<TXMLFlatElement>();
    // Every call shares the single flat element, so any state left over from an earlier case would
    // change a later result.
    auto check = [&](const Case& c) {
        SCOPED_TRACE(c.Name);
        std::optional<std::string> read = ReadFlat<TEPM_BoardKind>(*flat, c.Text);
        EXPECT_EQ(read.has_value(), c.Flat);
        if (read) {
            // Only accepted cases are compared, since the tree may read texts that the flat
            // element declines.
            EXPECT_EQ(read, ReadThroughTree<TEPM_BoardKind>(c.Text));
        }
    };
    std::for_each(std::begin(kCases), std::end(kCases), check);
    std::for_each(std::rbegin(kCases), std::rend(kCases), check);
}

// A list field is accepted only when empty, and its reading must then equal the tree's. Once the
// list holds an item, the flat element declines the whole record.
TEST(XmlFlatElementTest, ListsAreReadOnlyWhenEmpty) {
    TOwned<TXMLFlatElement> flat = MakeOwned<TXMLFlatElement>();
    const std::string empty =
        "<item><ConfigurationName>Bench</ConfigurationName><Instructions /></item>";
    std::optional<std::string> read = ReadFlat<TEPM_StationConfiguration>(*flat, empty);
    ASSERT_TRUE(read);
    EXPECT_EQ(read, ReadThroughTree<TEPM_StationConfiguration>(empty));

    const std::string filled = "<item><ConfigurationName>Bench</ConfigurationName><Instructions>"
                               "<item><Detail>Plug in</Detail></item></Instructions></item>";
    EXPECT_FALSE(ReadFlat<TEPM_StationConfiguration>(*flat, filled));
}

} // namespace
} // namespace ostrel
