// Rendering element trees as XML text: the record example byte for byte,
// empty elements, attribute line breaking, type attributes, escaping, CDATA
// and comment sections.
#include "records/xml_indent.h"
#include "records/xml_text.h"
#include "tests/records/xml_test_records.h"
#include "tests/records/xml_test_support.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testing::ParseXml;
using testing::ParseXmlInto;
using testing::RecordXml;
using testing::RenderXml;
using testing::TTestStageRecord;

constexpr const char* kStageGuid = "{6E933BAB-08AF-4311-A980-8E2911A2D220}";
constexpr const char* kKindGuid = "{11111111-2222-3333-4444-555555555555}";

// StageName holds characters that must be escaped, and OwnerGUID is left empty so it renders as a
// self-closing element.
TOwned<TTestStageRecord> ExampleStage() {
    TOwned<TTestStageRecord> stage = MakeOwned<TTestStageRecord>();
    stage->GUID = kStageGuid;
    stage->StageName = "Flash & <verify>";
    stage->BoardKindGUID = kKindGuid;
    stage->Index = "3";
    return stage;
}

// With Types set, every field carries xsi:type, even the empty OwnerGUID.
TEST(XmlRenderTest, TestStageExampleByteForByte) {
    struct Case {
        bool Types;
        std::string Expected;
    };
    const std::string type = " xsi:type=\"xsd:string\"";
    const Case kCases[] = {
        {false, "<EPM_TestStage>\r\n"
                "    <GUID>{6E933BAB-08AF-4311-A980-8E2911A2D220}</GUID>\r\n"
                "    <OwnerGUID />\r\n"
                "    <StageName>Flash &amp; &lt;verify&gt;</StageName>\r\n"
                "    <BoardKindGUID>{11111111-2222-3333-4444-555555555555}</BoardKindGUID>\r\n"
                "    <Index>3</Index>\r\n"
                "</EPM_TestStage>\r\n"},
        {true, "<EPM_TestStage>\r\n"
               "    <GUID" +
                   type +
                   ">{6E933BAB-08AF-4311-A980-8E2911A2D220}</GUID>\r\n"
                   "    <OwnerGUID" +
                   type +
                   " />\r\n"
                   "    <StageName" +
                   type +
                   ">Flash &amp; &lt;verify&gt;</StageName>\r\n"
                   "    <BoardKindGUID" +
                   type +
                   ">{11111111-2222-3333-4444-555555555555}</BoardKindGUID>\r\n"
                   "    <Index" +
                   type +
                   ">3</Index>\r\n"
                   "</EPM_TestStage>\r\n"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.Types ? "with type attributes" : "without type attributes");
        TOwned<TTestStageRecord> stage = ExampleStage();
        EXPECT_EQ(RecordXml(*stage, "EPM_TestStage", c.Types), c.Expected);
        // The indent level is shared state that rendering changes; it must be back at 0 afterwards
        // for later renderings to start at the margin.
        EXPECT_EQ(IndentLevel(), 0);
    }
}

// Fields absent from the text keep their earlier values, as LastModifiedDate does. A field present
// but empty overwrites its value, as OwnerGUID does. Type attributes make no difference to what is
// read.
TEST(XmlRenderTest, TestStageExampleReadsBackWithAbsentDatesUnchanged) {
    for (bool types : {false, true}) {
        SCOPED_TRACE(types);
        TOwned<TTestStageRecord> stage = ExampleStage();
        TOwned<TXMLElement> root = ParseXml(RecordXml(*stage, "EPM_TestStage", types));
        EXPECT_EQ(root->Name(), "EPM_TestStage");
        TOwned<TTestStageRecord> back = MakeOwned<TTestStageRecord>();
        back->LastModifiedDate = 45000.5;
        back->OwnerGUID = "was set";
        back->ReadFrom(*root);
        EXPECT_EQ(back->LastModifiedDate, 45000.5);
        EXPECT_EQ(back->LastRefreshed, 0);
        EXPECT_EQ(back->GUID, kStageGuid);
        EXPECT_EQ(back->OwnerGUID, "");
        EXPECT_EQ(back->StageName, "Flash & <verify>");
        EXPECT_EQ(back->BoardKindGUID, kKindGuid);
        EXPECT_EQ(back->Index, "3");
    }
}

// An element with nothing in it closes itself, and quotes in text are written as they are. Text
// set before children stays on the element's own line, with the children indented below.
TEST(XmlRenderTest, ElementShapes) {
    struct Case {
        const char* Name;
        void (*Build)(TXMLElement& root);
        const char* Expected;
    };
    const Case kCases[] = {
        {"empty element closes itself", [](TXMLElement&) {}, "<root />\r\n"},
        {"text only", [](TXMLElement& root) { root.SetText("a\"b'c"); }, "<root>a\"b'c</root>\r\n"},
        {"children", [](TXMLElement& root) { root.AddChild("y"); },
         "<root>\r\n    <y />\r\n</root>\r\n"},
        {"text before children",
         [](TXMLElement& root) {
             root.SetText("t");
             root.AddChild("a", "1")->AddChild("b");
         },
         "<root>t\r\n    <a>1\r\n        <b />\r\n    </a>\r\n</root>\r\n"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.Name);
        TOwned<TXMLElement> root = MakeOwned<TXMLElement>("root");
        c.Build(*root);
        EXPECT_EQ(RenderXml(*root), c.Expected);
    }
}

// The first two cases differ only by one character in the second value, 27 against 26, which
// decides whether that attribute moves to a new line. Moved attributes are indented one level
// deeper than the element.
TEST(XmlRenderTest, AttributesBreakLinesBeyondEighty) {
    struct Case {
        const char* Name;
        std::string NameText;
        bool Types;
        std::string Expected;
    };
    const std::string v40(40, 'v');
    const std::string v27(27, 'w');
    const std::string v26(26, 'w');
    const Case kCases[] = {
        {"81 characters: the second attribute moves to a new line",
         "E one=\"" + v40 + "\" two=\"" + v27 + "\"", false,
         "<R>\r\n    <E one=\"" + v40 + "\"\r\n        two=\"" + v27 + "\" />\r\n</R>\r\n"},
        {"80 characters stay on the element's line", "E one=\"" + v40 + "\" two=\"" + v26 + "\"",
         false, "<R>\r\n    <E one=\"" + v40 + "\" two=\"" + v26 + "\" />\r\n</R>\r\n"},
        {"a skipped type attribute keeps position 0",
         "E xsi:type=\"t\" one=\"" + v40 + "\" two=\"" + v27 + "\"", false,
         "<R>\r\n    <E\r\n        one=\"" + v40 + "\"\r\n        two=\"" + v27 +
             "\" />\r\n</R>\r\n"},
        {"a rendered type attribute counts towards the total",
         "E xsi:type=\"t\" one=\"" + v40 + "\" two=\"" + v26 + "\"", true,
         "<R>\r\n    <E xsi:type=\"t\"\r\n        one=\"" + v40 + "\"\r\n        two=\"" + v26 +
             "\" />\r\n</R>\r\n"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.Name);
        TOwned<TXMLElement> root = MakeOwned<TXMLElement>("R");
        root->WriteTypeAttributes = c.Types;
        root->AddChild(c.NameText);
        EXPECT_EQ(RenderXml(*root), c.Expected);
    }
}

// A's xsi:type is written only with WriteTypeAttributes. B's is always written because it is a
// typed element. C's other attribute is always written. OmitAttributes drops all three kinds.
TEST(XmlRenderTest, TypeAttributesOnlyWhereWantedAndOmitAttributesDropsAll) {
    struct Case {
        const char* Name;
        bool Types;
        bool Omit;
        const char* Expected;
    };
    const Case kCases[] = {
        {"plain", false, false,
         "<R>\r\n    <A />\r\n    <B xsi:type=\"ns1:X\" />\r\n    <C k=\"v\" />\r\n</R>\r\n"},
        {"types", true, false,
         "<R>\r\n    <A xsi:type=\"xsd:int\" />\r\n    <B xsi:type=\"ns1:X\" />\r\n"
         "    <C k=\"v\" />\r\n</R>\r\n"},
        {"omit", true, true, "<R>\r\n    <A />\r\n    <B />\r\n    <C />\r\n</R>\r\n"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.Name);
        TOwned<TXMLElement> root = MakeOwned<TXMLElement>("R");
        root->WriteTypeAttributes = c.Types;
        root->OmitAttributes = c.Omit;
        root->AddChild("A xsi:type=\"xsd:int\"");
        root->AddChild("B xsi:type=\"ns1:X\"")->TypedElement = true;
        root->AddChild("C k=\"v\"");
        EXPECT_EQ(RenderXml(*root), c.Expected);
    }
}

TEST(XmlRenderTest, EscapingAndUnescaping) {
    struct Case {
        const char* Text;
        const char* Escaped;
    };
    // Only &, < and > are escaped; quotes pass through. An already escaped entity gets its
    // ampersand escaped again.
    const Case kCases[] = {
        {"a<b>&c", "a&lt;b&gt;&amp;c"},
        {"&lt;", "&amp;lt;"},
        {"\"quoted\" 'single'", "\"quoted\" 'single'"},
        {"", ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.Text);
        std::string escaped;
        AppendEscapedXmlText(escaped, c.Text);
        EXPECT_EQ(escaped, c.Escaped);
        std::string back;
        AppendUnescapedXmlText(back, escaped);
        EXPECT_EQ(back, c.Text);
    }
    struct ReadCase {
        const char* Text;
        const char* Unescaped;
    };
    // Unescaping decodes amp, lt, gt, apos and quot once each. Numeric references, unknown names,
    // bare ampersands and an entity without its semicolon are kept as written.
    const ReadCase kReadCases[] = {
        {"&apos;&quot;&gt;", "'\">"},       {"&amp;amp;", "&amp;"}, {"&#65;&#x42;", "&#65;&#x42;"},
        {"&unknown; & &", "&unknown; & &"}, {"tail&", "tail&"},     {"&lt", "&lt"},
    };
    for (const ReadCase& c : kReadCases) {
        SCOPED_TRACE(c.Text);
        std::string back;
        AppendUnescapedXmlText(back, c.Text);
        EXPECT_EQ(back, c.Unescaped);
    }
}

TEST(XmlRenderTest, ElementTextRoundTripsThroughRenderAndParse) {
    // Each text, including one that looks like an entity, comes back exactly, because rendering
    // escapes its ampersand.
    for (const char* text : {"<>&", "&lt; stays literal", "a & b; c", "it's \"x\"", "&#65;"}) {
        SCOPED_TRACE(text);
        TOwned<TXMLElement> root = MakeOwned<TXMLElement>("R");
        root->AddChild("T", text);
        TOwned<TXMLElement> back = ParseXml(RenderXml(*root));
        EXPECT_EQ(back->ChildText("T"), text);
    }
}

// Section lines are indented to the section's level. An empty CDATA line stays empty, while an
// empty comment line gets the indent. LF line ends in a comment are written as CR LF, and a
// trailing line end adds no extra line.
TEST(XmlRenderTest, SectionsAreIndentedLineByLine) {
    TOwned<TXMLElement> root = MakeOwned<TXMLElement>("R");
    TXMLElement* inner = root->AddChild("Script");
    inner->AddCData("first\r\n\r\n  second\r\n");
    inner->AddComment("note\n\nend");
    EXPECT_EQ(RenderXml(*root), "<R>\r\n"
                                "    <Script>\r\n"
                                "        <![CDATA[\r\n"
                                "        first\r\n"
                                "\r\n"
                                "          second\r\n"
                                "        ]]>\r\n"
                                "        <!--\r\n"
                                "        note\r\n"
                                "        \r\n"
                                "        end\r\n"
                                "        -->\r\n"
                                "    </Script>\r\n"
                                "</R>\r\n");
}

// A string serialiser of another class, which the tree renders into line by
// line through Write and WriteLine.
class TLineByLineSerializer : public TXMLStringSerializer {};

// Every kind of content: attributes on the element's line and wrapped,
// type-only attributes, a typed element, sections, escaped and empty texts,
// a parsed element with attributes and deep nesting.
TOwned<TXMLElement> MixedTree() {
    TOwned<TXMLElement> root = MakeOwned<TXMLElement>("ns1:Root kind=\"r\"");
    root->SetText("lead & <text>");
    root->AddChild("Long first=\"aaaaaaaaaaaaaaaaaaaaaaaa\" "
                   "second=\"bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb\"",
                   "v");
    root->AddChild("Field xsi:type=\"xsd:string\"", "typed only");
    root->AddChild("Empty xsi:type=\"xsd:string\"");
    root->AddChild("Typed xsi:type=\"ns1:EPM_Board\"")->TypedElement = true;
    TXMLElement* script = root->AddChild("Script");
    script->AddCData("line one\r\n  line two\r\n");
    script->AddComment("remark\n\nend");
    TXMLElement* deep = root->AddChild("Deep");
    // Forty levels alternating between text with a ">" and no text.
    for (int i = 0; i < 40; ++i) {
        deep = deep->AddChild("d", i % 2 == 0 ? "x>y" : "");
    }
    // The parsed child takes the name "List" and its attribute from the parse.
    ParseXmlInto(*root->AddChild("Parsed"), "<List a=\"1\"></List>");
    return root;
}

// The flush comes before TakeText so that any buffered text is included.
std::string RenderedBy(TXMLElement& root, TXMLStringSerializer& out) {
    root.WriteTo(out);
    out.Flush();
    return out.TakeText();
}

TEST(XmlRenderTest, StringSerialiserGetsTheTextOfLineByLineRendering) {
    struct Case {
        const char* Name;
        bool Types;
        bool Omit;
        int Level;
        const char* Pending;
    };
    const Case kCases[] = {
        {"defaults", false, false, 0, ""},
        {"type attributes", true, false, 0, ""},
        {"attributes omitted", false, true, 0, ""},
        {"indented, after pending text", false, false, 2, "<Outer>"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.Name);
        TOwned<TXMLElement> root = MixedTree();
        root->WriteTypeAttributes = c.Types;
        root->OmitAttributes = c.Omit;
        TOwned<TXMLStringSerializer> straight = MakeOwned<TXMLStringSerializer>();
        TOwned<TLineByLineSerializer> byLine = MakeOwned<TLineByLineSerializer>();
        // Pending text written before rendering must stay at the front of the result for both
        // serialisers.
        straight->Write(c.Pending);
        byLine->Write(c.Pending);
        // IndentLevel is shared, so it is set before rendering and reset afterwards, keeping later
        // cases at the margin.
        IndentLevel() = c.Level;
        const std::string text = RenderedBy(*root, *straight);
        EXPECT_EQ(IndentLevel(), c.Level);
        EXPECT_EQ(text, RenderedBy(*root, *byLine));
        IndentLevel() = 0;
        // The root starts right after the pending text, four blanks per indent level.
        EXPECT_TRUE(text.starts_with(c.Pending + std::string(4 * c.Level, ' ') + "<ns1:Root"));
    }
    // The tree's own pieces, checked once.
    TOwned<TXMLElement> root = MixedTree();
    const std::string text = RenderXml(*root);
    EXPECT_NE(text.find("<ns1:Root kind=\"r\">lead &amp; &lt;text&gt;\r\n"), std::string::npos);
    EXPECT_NE(text.find("    <Long first=\"aaaaaaaaaaaaaaaaaaaaaaaa\"\r\n        second="),
              std::string::npos);
    // Without WriteTypeAttributes, a field whose only attribute is its type loses it, and an empty
    // one closes itself.
    EXPECT_NE(text.find("    <Field>typed only</Field>\r\n    <Empty />\r\n"), std::string::npos);
    EXPECT_NE(text.find("<Typed xsi:type=\"ns1:EPM_Board\" />"), std::string::npos);
    EXPECT_NE(text.find("<d>x&gt;y\r\n"), std::string::npos);
    EXPECT_NE(text.find("    <List a=\"1\""), std::string::npos);
}

TEST(XmlRenderTest, TextThatEscapingLengthensBeyondTheRoomMadeForIt) {
    TOwned<TXMLElement> root = MakeOwned<TXMLElement>("a");
    // 5000 ampersands grow to 25000 characters plus the escaped brackets; the rendering must still
    // be exact.
    root->SetText(std::string(5000, '&') + "<>");
    EXPECT_EQ(
        RenderXml(*root), "<a>" + [] {
            std::string escaped;
            for (int i = 0; i < 5000; ++i) {
                escaped += "&amp;";
            }
            return escaped;
        }() + "&lt;&gt;</a>\r\n");
}

TEST(XmlRenderTest, IndentLevelIsRestoredWhenRenderingFails) {
    class TFailingSerializer : public TSerializer {
    public:
        void WriteLine(const std::string&) override {
            // The third WriteLine throws while the nested elements are still open.
            if (++lines == 3) {
                throw std::runtime_error("sink full");
            }
        }
        int lines = 0;
    };
    TOwned<TXMLElement> root = MakeOwned<TXMLElement>("R");
    root->AddChild("A")->AddChild("B")->AddChild("C");
    TOwned<TFailingSerializer> sink = MakeOwned<TFailingSerializer>();
    EXPECT_THROW(root->WriteTo(*sink), std::runtime_error);
    // Rendering that ends in an exception must still put the shared indent level back to 0.
    EXPECT_EQ(IndentLevel(), 0);
}

} // namespace
} // namespace ostrel
