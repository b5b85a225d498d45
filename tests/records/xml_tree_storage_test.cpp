// The element tree's storage against what the tree shows: documents parsed
// and rendered as the tree always rendered them, texts that outlive the text
// they were parsed from, long texts across the tree's memory pages, elements
// changed and added after parsing, attributes kept as text until asked for,
// and the partly built tree a parse error leaves.
#include "records/portal_service_error.h"
#include "records/serializable_list.h"
#include "tests/records/xml_test_records.h"
#include "tests/records/xml_test_support.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>

namespace ostrel {
namespace {

using testing::ParseXml;
using testing::ParseXmlInto;
using testing::RenderXml;
using testing::TDebugLogCapture;

TEST(XmlTreeStorageTest, DocumentsRenderAsParsed) {
    struct Case {
        const char* Input;
        const char* Rendered;
        // Text beside children reads back with the line break and the
        // indentation after it; everything else reads back as rendered.
        bool RoundTrips = true;
    };
    const Case kCases[] = {
        {"<a/>", "<a />\r\n"},
        {"<a></a>", "<a />\r\n"},
        {"<a>  </a>", "<a />\r\n"},
        {"<a>x</a>", "<a>x</a>\r\n"},
        {"<?xml version=\"1.0\"?>\r\n<a>\r\n    <b>1</b>\r\n    <c />\r\n</a>\r\n",
         "<a>\r\n    <b>1</b>\r\n    <c />\r\n</a>\r\n"},
        {"<a>x<!--note-->y<b/>z</a>",
         "<a>xyz\r\n    <!--\r\n    note\r\n    -->\r\n    <b />\r\n</a>\r\n", false},
        {"<a>&amp;lt; &lt;&gt; &#48; &quot;&apos; &bogus;</a>",
         "<a>&amp;lt; &lt;&gt; &amp;#48; \"' &amp;bogus;</a>\r\n"},
        {"<a><b>Tom &amp; Jerry</b><c>&lt;tag&gt;</c></a>",
         "<a>\r\n    <b>Tom &amp; Jerry</b>\r\n    <c>&lt;tag&gt;</c>\r\n</a>\r\n"},
        {"<a>\r\n<![CDATA[\r\n  <raw> & text\r\n    more\r\n]]>\r\n</a>",
         "<a>\r\n    <![CDATA[\r\n    <raw> & text\r\n      more\r\n    ]]>\r\n</a>\r\n"},
        {"<ns1:Root xmlns:ns1=\"urn:x\"><ns1:Item k=\"v\" j='w'>t</ns1:Item></ns1:Root>",
         "<ns1:Root xmlns:ns1=\"urn:x\">\r\n    <ns1:Item k=\"v\" j=\"'w'\">t</ns1:Item>\r\n"
         "</ns1:Root>\r\n"},
        {"<a first=\"0123456789012345678901234567890123456789\" "
         "second=\"0123456789012345678901234567890123456789\"><b/></a>",
         "<a first=\"0123456789012345678901234567890123456789\"\r\n"
         "    second=\"0123456789012345678901234567890123456789\">\r\n    <b />\r\n</a>\r\n"},
        {"<a>\r\n  <b>one\r\ntwo</b>\r\n</a>", "<a>\r\n    <b>one\ntwo</b>\r\n</a>\r\n"},
        {"<a><!----><![CDATA[]]></a>",
         "<a>\r\n    <!--\r\n    -->\r\n    <![CDATA[\r\n    ]]>\r\n</a>\r\n"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.Input);
        TOwned<TXMLElement> root = ParseXml(c.Input);
        const std::string rendered = RenderXml(*root);
        EXPECT_EQ(rendered, c.Rendered);
        if (c.RoundTrips) {
            EXPECT_EQ(RenderXml(*ParseXml(rendered)), rendered);
        }
    }
}

TEST(XmlTreeStorageTest, NamesAndTextsOutliveTheParsedText) {
    TOwned<TXMLElement> kept;
    {
        std::string text = "<Board><UniqueID>10000000000000AB</UniqueID><Note>a &amp; b</Note>"
                           "<Board2>x</Board2></Board>";
        TOwned<TXMLStringSerializer> in = MakeOwned<TXMLStringSerializer>();
        in->SetText(text);
        TOwned<TXMLElement> root = MakeOwned<TXMLElement>();
        root->ReadFrom(*in);
        in->SetText(std::string(text.size(), '#'));
        text.assign(text.size(), '#');
        kept = std::move(root);
    }
    EXPECT_EQ(kept->Name(), "Board");
    EXPECT_EQ(kept->ChildText("UniqueID"), "10000000000000AB");
    EXPECT_EQ(kept->ChildText("Note"), "a & b");
    EXPECT_EQ(kept->Child(2)->Name(), "Board2");
    EXPECT_EQ(RenderXml(*kept), "<Board>\r\n    <UniqueID>10000000000000AB</UniqueID>\r\n"
                                "    <Note>a &amp; b</Note>\r\n    <Board2>x</Board2>\r\n"
                                "</Board>\r\n");
}

// Texts from a few bytes to several times the size of a memory page of the
// tree, parsed and set, so that they start and end on either side of page
// boundaries.
TEST(XmlTreeStorageTest, LongTextsAcrossMemoryPages) {
    std::string document = "<Root>";
    std::vector<std::string> texts;
    for (size_t size : {1, 15, 16, 17, 255, 4096, 16383, 16384, 65535, 65536, 65537, 300000}) {
        for (int copy = 0; copy < 3; ++copy) {
            std::string text(size, static_cast<char>('a' + texts.size() % 26));
            text.back() = '&';
            texts.push_back(text);
            document += "<T>" + text.substr(0, size - 1) + "&amp;</T>";
        }
    }
    document += "</Root>";
    TOwned<TXMLElement> root = ParseXml(document);
    ASSERT_EQ(root->ChildCount(), static_cast<int>(texts.size()));
    for (size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(root->Child(static_cast<int>(i))->Text(), texts[i]);
    }
    TOwned<TXMLElement> built = MakeOwned<TXMLElement>("Root");
    for (const std::string& text : texts) {
        built->AddChild("T", text);
    }
    EXPECT_EQ(RenderXml(*built), RenderXml(*root));
}

TEST(XmlTreeStorageTest, ElementsChangedAndAddedAfterParsing) {
    TOwned<TXMLElement> root = ParseXml("<R><A>long text here</A><B>b</B><C/></R>");
    root->Child(0)->SetText("short");
    root->Child(1)->SetText("a text longer than the one parsed");
    root->SetChildText("C", "c");
    root->SetChildText("D xsi:type=\"xsd:string\"", "d");
    root->AddChild("E k=\"1\"")->AddChild("F", "&<>");
    root->AddComment("note");
    root->WriteString("_listitem_", "own");
    EXPECT_EQ(RenderXml(*root), "<R>own\r\n"
                                "    <A>short</A>\r\n"
                                "    <B>a text longer than the one parsed</B>\r\n"
                                "    <C>c</C>\r\n"
                                "    <D>d</D>\r\n"
                                "    <E k=\"1\">\r\n"
                                "        <F>&amp;&lt;&gt;</F>\r\n"
                                "    </E>\r\n"
                                "    <!--\r\n"
                                "    note\r\n"
                                "    -->\r\n"
                                "</R>\r\n");
    root->WriteTypeAttributes = true;
    EXPECT_EQ(RenderXml(*root->FindChild("D")), "<D>d</D>\r\n");
    TOwned<TXMLStringSerializer> typed = MakeOwned<TXMLStringSerializer>();
    TXMLElement* added = root->AddChild("G xsi:type=\"xsd:int\"", "7");
    added->WriteTo(*typed);
    typed->Flush();
    EXPECT_EQ(typed->Text(), "<G xsi:type=\"xsd:int\">7</G>\r\n");
}

TEST(XmlTreeStorageTest, AttributeTextIsParsedWhenAskedFor) {
    TOwned<TXMLElement> root = MakeOwned<TXMLElement>("R");
    TXMLElement* child = root->AddChild("C a=\"1\"  b c=\"x\"y\" xsi:type=\"xsd:string\"");
    ASSERT_NE(child->Attributes(), nullptr);
    ASSERT_EQ(child->Attributes()->Count(), 4);
    EXPECT_EQ(child->AttributeValue("a"), "1");
    EXPECT_EQ(child->AttributeValue("b"), "");
    EXPECT_EQ(child->AttributeValue("c"), "x\"y");
    EXPECT_EQ(child->FindAttribute("xsi:type")->Value, "xsd:string");
    EXPECT_EQ(root->AddChild("D ")->Attributes(), nullptr);
    EXPECT_EQ(root->AddChild("E  ")->Attributes(), nullptr);
    TXMLElement* reparsed = root->AddChild("F a=\"1\"");
    reparsed->ParseAttributes("z=2");
    EXPECT_EQ(RenderXml(*reparsed), "<F z=\"2\" />\r\n");
    reparsed->ParseAttributes("");
    ASSERT_NE(reparsed->Attributes(), nullptr);
    EXPECT_EQ(reparsed->Attributes()->Count(), 0);
    TXMLElement* ensured = root->AddChild("G xsi:type=\"t\"");
    ensured->EnsureAttributes().Add("h", "2");
    EXPECT_EQ(RenderXml(*ensured), "<G h=\"2\" />\r\n");
    ensured->Clear();
    EXPECT_EQ(ensured->Attributes(), nullptr);
    EXPECT_EQ(RenderXml(*ensured), "<G />\r\n");
}

TEST(XmlTreeStorageTest, ARootRenamedByParsingKeepsTheAttributesOfItsNameText) {
    TOwned<TXMLElement> root = MakeOwned<TXMLElement>("Other kind=\"x\"");
    ParseXmlInto(*root, "<a>t</a>");
    EXPECT_EQ(root->Name(), "a");
    EXPECT_EQ(root->AttributeValue("kind"), "x");
    EXPECT_EQ(RenderXml(*root), "<a kind=\"x\">t</a>\r\n");
}

TEST(XmlTreeStorageTest, AParseErrorLeavesTheElementsReadSoFar) {
    struct Case {
        const char* Input;
        const char* Rendered;
    };
    const Case kCases[] = {
        // The line feed that begins every line is content at the end of input.
        {"<a><b>x</b><c><d>y</d>", "<a>\r\n    <b>x</b>\r\n    <c>\n\r\n        <d>y</d>\r\n"
                                   "    </c>\r\n</a>\r\n"},
        {"<a><b>x</b><1/></a>", "<a>\r\n    <b>x</b>\r\n    < />\r\n</a>\r\n"},
        {"<a><b k=\"v\" 2=\"w\"/></a>", "<a>\r\n    <b k=\"v\" />\r\n</a>\r\n"},
        {"<a>text<b>x</c></a>", "<a>text\r\n    <b>x</b>\r\n</a>\r\n"},
    };
    TDebugLogCapture log;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.Input);
        TOwned<TXMLElement> root = MakeOwned<TXMLElement>();
        EXPECT_THROW(ParseXmlInto(*root, c.Input), EPortalServiceError);
        EXPECT_EQ(RenderXml(*root), c.Rendered);
    }
}

TEST(XmlTreeStorageTest, ArraysWrittenAgainReuseTheTreesMemory) {
    TOwned<TXMLElement> root = MakeOwned<TXMLElement>("R");
    TOwned<TSerializableList> list(
        TSerializableList::CreateForClass(testing::TTestPlainRecord::StaticClass(), true));
    for (int round = 0; round < 3; ++round) {
        list->Clear();
        for (int i = 0; i < 50 + round; ++i) {
            auto* record = static_cast<testing::TTestPlainRecord*>(list->AddNew());
            record->Name = "n" + std::to_string(round) + "_" + std::to_string(i);
        }
        root->WriteArray("Items", list.get());
    }
    TXMLElement* items = root->FindChild("Items");
    ASSERT_EQ(items->ChildCount(), 52);
    EXPECT_EQ(items->Child(51)->ChildText("Name"), "n2_51");
    TOwned<TSerializableList> back(
        TSerializableList::CreateForClass(testing::TTestPlainRecord::StaticClass(), true));
    TOwned<TXMLElement> again = ParseXml(RenderXml(*root));
    again->ReadArray("Items", back.get());
    ASSERT_EQ(back->Count(), 52);
    EXPECT_EQ(static_cast<testing::TTestPlainRecord*>(back->Items(0))->Name, "n2_0");
}

} // namespace
} // namespace ostrel
