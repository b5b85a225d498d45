// The element tree: child lookup, names with attribute text, and every
// serialiser operation records use (values, objects, typed objects, arrays,
// lists, typed lists, strings, string arrays).
#include "records/registry.h"
#include "records/xml_comment_section.h"
#include "tests/records/xml_test_records.h"
#include "tests/records/xml_test_support.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testing::ParseXml;
using testing::RenderXml;
using testing::TTestPlainRecord;
using testing::TTestPortalObject;
using testing::TTestStageRecord;
using testing::TTestValues;

// Registers three test classes under names at static initialisation, so every test can map a
// written type name back to a class; TTestPortalObject is not registered here, and the
// typed-object test relies on that to see how an unregistered class is written.
struct TRegisterTestClasses {
    TRegisterTestClasses() {
        RegisterSerializable("XmlTest_Stage", TTestStageRecord::StaticClass());
        RegisterSerializable("XmlTest_Values", TTestValues::StaticClass());
        RegisterSerializable("XmlTest_Plain", TTestPlainRecord::StaticClass());
    }
};
// Only its constructor matters: building this constant performs the registration before any test
// body runs.
const TRegisterTestClasses kRegisterTestClasses;

// Builds a list that owns its records; each entry becomes one TTestPlainRecord. The static_cast
// relies on AddNew creating an item of the class the list was created for.
TOwned<TSerializableList> PlainList(std::initializer_list<std::pair<const char*, int>> entries) {
    TOwned<TSerializableList> list(
        TSerializableList::CreateForClass(TTestPlainRecord::StaticClass(), /*ownsItems=*/true));
    for (const auto& [name, size] : entries) {
        auto* record = static_cast<TTestPlainRecord*>(list->AddNew());
        record->Name = name;
        record->Size = size;
    }
    return list;
}

// The caller must pass an index in range and a list whose items are TTestPlainRecord, since the
// cast is unchecked.
TTestPlainRecord& Plain(TSerializableList& list, int index) {
    return *static_cast<TTestPlainRecord*>(list.Items(index));
}

// A wanted name with no colon matches any child whose local name equals it, whatever its prefix. A
// wanted name with a colon matches only the full name. Matching is case-sensitive, and attribute
// text after the name is ignored.
TEST(XmlElementTest, ChildLookupByLocalOrFullName) {
    TOwned<TXMLElement> root = MakeOwned<TXMLElement>("R");
    TXMLElement* children[] = {root->AddChild("ns1:Item"), root->AddChild("Item"),
                               root->AddChild("x:Item"), root->AddChild("Other")};
    struct Case {
        const char* Name;
        int N;
        int Expected;
    };
    // For example, "Item" #3 gives none because only three children have local name Item, while
    // "x:Item" #0 finds the third child, index 2.
    const Case kCases[] = {
        {"Item", 0, 0},   {"Item", 1, 1},     {"Item", 2, 2},
        {"Item", 3, -1},  {"ns1:Item", 0, 0}, {"ns1:Item", 1, -1},
        {"x:Item", 0, 2}, {"item", 0, -1},    {"Item xsi:type=\"xsd:string\"", 1, 1},
        {"Other", 0, 3},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.Name) + " #" + std::to_string(c.N));
        EXPECT_EQ(root->FindChildN(c.Name, c.N), c.Expected < 0 ? nullptr : children[c.Expected]);
    }
    // CountChildren follows the same rule: three children match the local name, and one matches
    // the full prefixed name.
    EXPECT_EQ(root->CountChildren("Item"), 3);
    EXPECT_EQ(root->CountChildren("ns1:Item"), 1);
    EXPECT_EQ(root->FindChild("Item"), children[0]);
    EXPECT_EQ(children[0]->LocalName(), "Item");
    EXPECT_EQ(children[0]->Parent(), root.get());
    // HasValue is given full names here: "x:Item" exists, but "y:Item" matches nothing.
    EXPECT_TRUE(root->HasValue("x:Item"));
    EXPECT_FALSE(root->HasValue("y:Item"));
}

// SetChildText must update an existing matching child rather than add one, whether that child was
// added with a prefix, sits after a comment, or was renamed by parsing.
TEST(XmlElementTest, SettingAChildTextFindsTheChildHoweverItCame) {
    TOwned<TXMLElement> root = MakeOwned<TXMLElement>("R");
    root->AddChild("ns1:GUID", "prefixed");
    root->AddComment("remark");
    TXMLElement* parsed = root->AddChild("Placeholder");
    // Parsing into the placeholder renames it to the parsed root, List, so the later
    // SetChildText("List") only finds it under that new name.
    testing::ParseXmlInto(*parsed, "<List><item>1</item></List>");
    // More names than the bits that stand for them.
    for (int i = 0; i < 150; ++i) {
        // Adds children f0 to f149 with text "first"; the second pass must find each one again
        // instead of adding it.
        root->SetChildText("f" + std::to_string(i), "first");
    }
    // The child count is taken once every child exists, so any extra child added by the updates
    // below would show up as a difference.
    const int count = root->ChildCount();
    root->SetChildText("GUID", "by local name");
    root->SetChildText("List", "renamed by parsing");
    // The attribute text is ignored for lookup, so this still updates f149.
    root->SetChildText("f149 xsi:type=\"xsd:string\"", "again");
    for (int i = 0; i < 149; ++i) {
        root->SetChildText("f" + std::to_string(i), "again");
    }
    EXPECT_EQ(root->ChildCount(), count);
    EXPECT_EQ(root->ChildText("ns1:GUID"), "by local name");
    EXPECT_EQ(parsed->Name(), "List");
    EXPECT_EQ(parsed->Text(), "renamed by parsing");
    EXPECT_EQ(root->CountChildren("f7"), 1);
    EXPECT_EQ(root->ChildText("f0"), "again");
    EXPECT_EQ(root->ChildText("f149"), "again");
    // A wanted name with a colon compares full names, so "other:GUID" does not match "ns1:GUID"
    // and a new child is added.
    root->SetChildText("other:GUID", "a new child");
    EXPECT_EQ(root->ChildCount(), count + 1);
}

// The local name is everything after the first colon. In "a:b:Item" it is "b:Item", so "Item"
// misses. "b:Item" contains a colon, so it is compared with the full name and misses as well. "x:"
// has the empty local name, which matches "".
TEST(XmlElementTest, LocalNamesAreTakenAfterTheFirstColonOnly) {
    struct Case {
        const char* ChildName;
        const char* Wanted;
        bool Found;
    };
    const Case kCases[] = {
        {"Item", "Item", true},
        {":Item", "Item", true},
        {"a:b:Item", "Item", false},
        {"a:b:Item", "b:Item", false},
        {"a:b:Item", "a:b:Item", true},
        {"xItem", "Item", false},
        {"x:Itemx", "Item", false},
        {"x:tem", "Item", false},
        {"Ite", "Item", false},
        {"x:", "", true},
        {"x:y:", "", false},
        {"Item:", "Item", false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.ChildName) + " / " + c.Wanted);
        TOwned<TXMLElement> root = MakeOwned<TXMLElement>("R");
        TXMLElement* child = root->AddChild(c.ChildName);
        // The child keeps its name exactly as given, colons included; only lookup splits it.
        ASSERT_EQ(child->Name(), c.ChildName);
        EXPECT_EQ(root->FindChild(c.Wanted), c.Found ? child : nullptr);
        // The table agrees with the documented rule.
        const std::string_view wanted = c.Wanted;
        // Re-derives each expected result from the rule: a wanted name with a colon is compared
        // with Name(), any other with LocalName().
        const bool byFullName = wanted.find(':') != std::string_view::npos;
        EXPECT_EQ(byFullName ? child->Name() == wanted : child->LocalName() == wanted, c.Found);
    }
}

// UTF-8 text is decoded to UTF-16. A four-byte sequence becomes a surrogate pair, and the invalid
// byte \xFF becomes U+FFFD. A missing element keeps the old value, an empty element clears it, and
// the first match wins.
TEST(XmlElementTest, TextFieldsAreReadAsUtf16FromTheFirstMatchingChild) {
    const std::string longAscii(300, 'a');
    struct Case {
        const char* Label;
        std::string Xml;
        std::u16string Expected;
    };
    const Case kCases[] = {
        {"plain text", "<R><Note>plain</Note></R>", u"plain"},
        {"an empty element clears", "<R><Note /></R>", u""},
        {"a missing element keeps", "<R><Other>x</Other></R>", u"old"},
        {"a prefixed name matches", "<R><ns1:Note>prefixed</ns1:Note></R>", u"prefixed"},
        {"the first of two", "<R><Note>first</Note><Note>second</Note></R>", u"first"},
        {"entities are unescaped", "<R><Note>a &lt; b</Note></R>", u"a < b"},
        {"two-byte, three-byte and four-byte UTF-8",
         "<R><Note>Gr\xC3\xB6\xC3\x9F"
         "e \xE2\x9C\x93 \xF0\x9D\x84\x9E</Note></R>",
         u"Gr\u00F6\u00DFe \u2713 \U0001D11E"},
        {"long ASCII text", "<R><Note>" + longAscii + "</Note></R>", std::u16string(300, u'a')},
        {"long text ending in UTF-8", "<R><Note>" + longAscii + "\xC3\xA9</Note></R>",
         std::u16string(300, u'a') + u"\u00E9"},
        {"malformed UTF-8",
         "<R><Note>a\xFF"
         "b</Note></R>",
         u"a\uFFFDb"},
    };
    // Attribute text on the wanted name is ignored, so it finds Note with or without a prefix.
    const std::string name = "Note xsi:type=\"xsd:string\"";
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.Label);
        TOwned<TXMLElement> root = ParseXml(c.Xml);
        // Starting from "old" lets the missing-element case show that nothing is written.
        WideString read(u"old");
        root->ReadWideString(name, read);
        EXPECT_EQ(read.View(), c.Expected);
        // The element tree's own reading gives what the general one, through
        // ReadString and HasValue, gives.
        WideString general(u"old");
        // The qualified call skips this class's override and runs the base TSerializer reading.
        // Both readings must agree on every case, including the unchanged and cleared ones.
        root->TSerializer::ReadWideString(name, general);
        EXPECT_EQ(read.View(), general.View());
    }
}

// The first word of a name text is the name, and the rest splits on blanks into attributes. Quotes
// are dropped only when a piece is enclosed in them, so "two words" splits into "\"two" and
// "words\"". A lone quote stays as the value, and a bare word has an empty value.
TEST(XmlElementTest, NameTextsCarryAttributeText) {
    struct Case {
        const char* NameText;
        const char* Name;
        std::vector<std::pair<std::string, std::string>> Attributes;
    };
    const Case kCases[] = {
        {"E", "E", {}},
        {"E a=\"1\" b=2", "E", {{"a", "1"}, {"b", "2"}}},
        {"E  flag  x=\"\"  y=\"", "E", {{"flag", ""}, {"x", ""}, {"y", "\""}}},
        {"E v=\"two words\"", "E", {{"v", "\"two"}, {"words\"", ""}}},
        {"E xsi:type=\"xsd:string\"", "E", {{"xsi:type", "xsd:string"}}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.NameText);
        TOwned<TXMLElement> element = MakeOwned<TXMLElement>(c.NameText);
        EXPECT_EQ(element->Name(), c.Name);
        std::vector<std::pair<std::string, std::string>> attributes;
        // Attributes() can be null when there are none, hence the check before Count().
        for (int i = 0; element->Attributes() && i < element->Attributes()->Count(); ++i) {
            const TXMLAttribute* a = element->Attributes()->Items(i);
            attributes.emplace_back(a->Name, a->Value);
        }
        EXPECT_EQ(attributes, c.Attributes);
    }
    TOwned<TXMLElement> element = MakeOwned<TXMLElement>("E a=\"1\"");
    // Attribute lookup is case-sensitive, and a missing attribute reads as the empty string.
    EXPECT_EQ(element->AttributeValue("a"), "1");
    EXPECT_EQ(element->AttributeValue("A"), "");
    EXPECT_EQ(element->FindAttribute("b"), nullptr);
    // ParseAttributes replaces the whole attribute set, so "a" is gone once "b" is parsed.
    element->ParseAttributes("b=\"2\"");
    EXPECT_EQ(element->FindAttribute("a"), nullptr);
    EXPECT_EQ(element->AttributeValue("b"), "2");
}

// Fields holding the nil sentinels write no element at all, so only the empty Note is rendered.
// Reading back leaves those four fields as they were, while the empty Note element clears Note.
TEST(XmlElementTest, SentinelsLeaveNoElementAndReadBackUnchanged) {
    TOwned<TTestValues> absent = MakeOwned<TTestValues>();
    absent->Count = kNilInteger;
    absent->Flag = kNilBoolean;
    absent->Ratio = kNilDouble;
    absent->When = kNilDateTime;
    TOwned<TXMLElement> root = MakeOwned<TXMLElement>("V");
    absent->WriteTo(*root);
    const std::string text = RenderXml(*root);
    // Output uses CRLF line ends and four spaces of indent per level, and an empty element is
    // written self-closed.
    EXPECT_EQ(text, "<V>\r\n    <Note />\r\n</V>\r\n");

    TOwned<TXMLElement> parsed = ParseXml(text);
    TOwned<TTestValues> back = MakeOwned<TTestValues>();
    back->Count = 7;
    back->Flag = 1;
    back->Ratio = 2.5;
    back->When = 100;
    back->Note = "old";
    back->ReadFrom(*parsed);
    EXPECT_EQ(back->Count, 7);
    EXPECT_EQ(back->Flag, 1);
    EXPECT_EQ(back->Ratio, 2.5);
    EXPECT_EQ(back->When, 100);
    EXPECT_EQ(back->Note, "");
}

// Each field type must survive being written, rendered, parsed and read. The date is a double, so
// it is only compared within a tolerance.
TEST(XmlElementTest, ValuesRoundTripAndListItemsUseTheOwnText) {
    TOwned<TTestValues> values = MakeOwned<TTestValues>();
    values->Count = -42;
    values->Flag = 0;
    values->Ratio = 0.125;
    values->When = 45000.25;
    values->Note = "a < b & c";
    TOwned<TXMLElement> root = MakeOwned<TXMLElement>("V");
    values->WriteTo(*root);
    TOwned<TXMLElement> parsed = ParseXml(RenderXml(*root));
    TOwned<TTestValues> back = MakeOwned<TTestValues>();
    // Flag is preset to 1 so that reading the written 0 is seen to overwrite it.
    back->Flag = 1;
    back->ReadFrom(*parsed);
    EXPECT_EQ(back->Count, -42);
    EXPECT_EQ(back->Flag, 0);
    EXPECT_EQ(back->Ratio, 0.125);
    EXPECT_NEAR(back->When, 45000.25, 1e-9);
    EXPECT_EQ(back->Note, "a < b & c");

    // The name "_listitem_" addresses the element's own text, not a child. Writing kNilMarker
    // afterwards leaves "own" in place, and no child of that name is created.
    root->WriteString("_listitem_", "own");
    root->WriteString("_listitem_", kNilMarker);
    std::string own;
    root->ReadString("_listitem_", own);
    EXPECT_EQ(own, "own");
    EXPECT_EQ(root->CountChildren("_listitem_"), 0);
}

// A child made by WriteObject takes the parent's locale and its three option flags. The comma
// separator is what renders 2.5 as "2,5".
TEST(XmlElementTest, ChildrenShareTheParentsLocaleAndOptions) {
    TOwned<TXMLElement> root = MakeOwned<TXMLElement>("R");
    TLocaleSettings comma;
    comma.DecimalSeparator = ',';
    root->SetLocale(comma);
    root->WriteTypeAttributes = true;
    root->OmitAttributes = true;
    root->UseXmlDateFormat = false;
    TOwned<TTestValues> values = MakeOwned<TTestValues>();
    values->Ratio = 2.5;
    root->WriteObject("Values", values.get());
    TXMLElement* child = root->FindChild("Values");
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->ChildText("Ratio"), "2,5");
    EXPECT_EQ(child->Locale().DecimalSeparator, ',');
    EXPECT_TRUE(child->WriteTypeAttributes);
    EXPECT_TRUE(child->OmitAttributes);
    EXPECT_FALSE(child->UseXmlDateFormat);
}

// A second WriteObject under the same name reuses the existing child, so the count stays 1 and the
// latest text wins. Writing nullptr adds nothing, and the earlier child stays.
TEST(XmlElementTest, ObjectsAreFoundOrAdded) {
    TOwned<TXMLElement> root = MakeOwned<TXMLElement>("R");
    TOwned<TTestPlainRecord> plain = MakeOwned<TTestPlainRecord>();
    plain->Name = "first";
    root->WriteObject("Part", plain.get());
    plain->Name = "second";
    root->WriteObject("Part", plain.get());
    root->WriteObject("Part", nullptr);
    EXPECT_EQ(root->CountChildren("Part"), 1);
    EXPECT_EQ(root->FindChild("Part")->ChildText("Name"), "second");

    TOwned<TTestPlainRecord> back = MakeOwned<TTestPlainRecord>();
    back->Name = "unchanged";
    // Reading from a name that is absent leaves the object untouched.
    root->ReadObject("Missing", back.get());
    EXPECT_EQ(back->Name, "unchanged");
    root->ReadObject("Part", back.get());
    EXPECT_EQ(back->Name, "second");
}

// For a registered class, the xsi:type text given is replaced by "ns1:" followed by the registered
// name. An unregistered class keeps the attribute text as given. A null object writes no element,
// which is why None does not appear.
TEST(XmlElementTest, TypedObjectsCarryTheirRegisteredName) {
    TOwned<TXMLElement> root = MakeOwned<TXMLElement>("R");
    TOwned<TTestStageRecord> stage = MakeOwned<TTestStageRecord>();
    stage->StageName = "Burn-in";
    root->WriteTypedObject("Part xsi:type=\"xsd:anyType\"", stage.get());
    TOwned<TTestPortalObject> unregistered = MakeOwned<TTestPortalObject>();
    unregistered->GUID = "g";
    root->WriteTypedObject("Loose xsi:type=\"xsd:anyType\"", unregistered.get());
    root->WriteTypedObject("None", nullptr);
    EXPECT_TRUE(root->FindChild("Part")->TypedElement);
    EXPECT_EQ(RenderXml(*root), "<R>\r\n"
                                "    <Part xsi:type=\"ns1:XmlTest_Stage\">\r\n"
                                "        <GUID />\r\n"
                                "        <OwnerGUID />\r\n"
                                "        <StageName>Burn-in</StageName>\r\n"
                                "        <BoardKindGUID />\r\n"
                                "        <Index />\r\n"
                                "    </Part>\r\n"
                                "    <Loose xsi:type=\"xsd:anyType\">\r\n"
                                "        <GUID>g</GUID>\r\n"
                                "        <OwnerGUID />\r\n"
                                "    </Loose>\r\n"
                                "</R>\r\n");

    TOwned<TXMLElement> parsed = ParseXml(RenderXml(*root));
    // The class is resolved from xsi:type, so asking for the base TTestPortalObject still yields a
    // TTestStageRecord. The result is a new object, held here by TOwned.
    TOwned<TSerializable> read(parsed->ReadTypedObject("Part", TTestPortalObject::StaticClass()));
    ASSERT_EQ(read->ClassName(), "TTestStageRecord");
    EXPECT_EQ(static_cast<TTestStageRecord&>(*read).StageName, "Burn-in");
    // Even with no element, a new object of the requested class is returned.
    TOwned<TSerializable> missing(parsed->ReadTypedObject("Nothing", TTestValues::StaticClass()));
    EXPECT_EQ(missing->ClassName(), "TTestValues");
}

// One prefix before the first colon is dropped, and text after the first blank is ignored.
// Anything else falls back to the requested base class: a second colon, an unknown or empty name,
// no attribute, and also the registered XmlTest_Values name.
TEST(XmlElementTest, TypeResolutionFallsBackToTheBaseClass) {
    struct Case {
        const char* Element;
        const char* Expected;
    };
    const Case kCases[] = {
        {"<P xsi:type=\"ns1:XmlTest_Stage\"/>", "TTestStageRecord"},
        {"<P xsi:type=\"XmlTest_Stage\"/>", "TTestStageRecord"},
        {"<P xsi:type=\"ns1:XmlTest_Stage trailing\"/>", "TTestStageRecord"},
        {"<P xsi:type=\"a:b:XmlTest_Stage\"/>", "TTestPortalObject"},
        {"<P xsi:type=\"ns1:XmlTest_Values\"/>", "TTestPortalObject"},
        {"<P xsi:type=\"ns1:Unknown\"/>", "TTestPortalObject"},
        {"<P xsi:type=\"\"/>", "TTestPortalObject"},
        {"<P/>", "TTestPortalObject"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.Element);
        TOwned<TXMLElement> root = ParseXml(std::string("<R>") + c.Element + "</R>");
        TOwned<TSerializable> read(root->ReadTypedObject("P", TTestPortalObject::StaticClass()));
        EXPECT_EQ(read->ClassName(), c.Expected);
    }
}

// The container is written without attributes, even though WriteTypeAttributes is on and the name
// carries xsi:type. The existing Records child, stale content and all, is replaced by one holding
// an item element per entry.
TEST(XmlElementTest, ArraysRenderWithoutContainerAttributes) {
    TOwned<TXMLElement> root = MakeOwned<TXMLElement>("R");
    root->WriteTypeAttributes = true;
    TXMLElement* old = root->AddChild("Records xsi:type=\"old\"");
    old->AddChild("stale");
    TOwned<TSerializableList> list = PlainList({{"a", 1}, {"b & c", 2}});
    root->WriteArray("Records xsi:type=\"ns1:XmlTest_Plain\"", list.get());
    EXPECT_EQ(RenderXml(*root), "<R>\r\n"
                                "    <Records>\r\n"
                                "        <item>\r\n"
                                "            <Name>a</Name>\r\n"
                                "            <Size>1</Size>\r\n"
                                "        </item>\r\n"
                                "        <item>\r\n"
                                "            <Name>b &amp; c</Name>\r\n"
                                "            <Size>2</Size>\r\n"
                                "        </item>\r\n"
                                "    </Records>\r\n"
                                "</R>\r\n");

    TOwned<TXMLElement> parsed = ParseXml(RenderXml(*root));
    // ReadArray replaces the list contents, so the preset entry "x" is gone. A missing container
    // leaves the list empty.
    TOwned<TSerializableList> back = PlainList({{"x", 9}});
    parsed->ReadArray("Records", back.get());
    ASSERT_EQ(back->Count(), 2);
    EXPECT_EQ(Plain(*back, 1).Name, "b & c");
    EXPECT_EQ(Plain(*back, 1).Size, 2);
    parsed->ReadArray("Missing", back.get());
    EXPECT_EQ(back->Count(), 0);
}

// The comment between the two items is read as an entry of its own, giving a record with default
// fields between "a" and "b".
TEST(XmlElementTest, AnArrayContainerHoldingACommentReadsAnEntryForIt) {
    TOwned<TXMLElement> root =
        ParseXml("<R><Records><item><Name>a</Name></item><!-- note --><item><Name>b</Name></item>"
                 "</Records></R>");
    TOwned<TSerializableList> list = PlainList({});
    root->ReadArray("Records", list.get());
    ASSERT_EQ(list->Count(), 3);
    EXPECT_EQ(Plain(*list, 0).Name, "a");
    EXPECT_EQ(Plain(*list, 1).Name, "");
    EXPECT_EQ(Plain(*list, 2).Name, "b");
}

// WriteList writes entries as repeated siblings. A later write reuses the existing Entry siblings
// in order, even across the unrelated Between child, and appends what remains: c and d overwrite a
// and b, and e goes at the end.
TEST(XmlElementTest, ListsAreRepeatedSiblings) {
    TOwned<TXMLElement> root = MakeOwned<TXMLElement>("R");
    root->WriteList("Entry", PlainList({{"a", 1}, {"b", 2}}).get());
    root->AddChild("Between");
    root->WriteList("Entry", PlainList({{"c", 3}, {"d", 4}, {"e", 5}}).get());
    EXPECT_EQ(RenderXml(*root),
              "<R>\r\n"
              "    <Entry>\r\n        <Name>c</Name>\r\n        <Size>3</Size>\r\n"
              "    </Entry>\r\n"
              "    <Entry>\r\n        <Name>d</Name>\r\n        <Size>4</Size>\r\n"
              "    </Entry>\r\n"
              "    <Between />\r\n"
              "    <Entry>\r\n        <Name>e</Name>\r\n        <Size>5</Size>\r\n"
              "    </Entry>\r\n"
              "</R>\r\n");
    // ReadList replaces the preset entry with all three Entry siblings.
    TOwned<TSerializableList> back = PlainList({{"x", 0}});
    root->ReadList("Entry", back.get());
    ASSERT_EQ(back->Count(), 3);
    EXPECT_EQ(Plain(*back, 0).Name, "c");
    EXPECT_EQ(Plain(*back, 2).Size, 5);
}

// On writing, each entry gets its own registered xsi:type. On reading, the class is resolved from
// the first entry only and used for all of them, so the second entry is read as a TTestStageRecord
// too.
TEST(XmlElementTest, TypedListsResolveTheClassOfTheFirstEntry) {
    TOwned<TXMLElement> root = MakeOwned<TXMLElement>("R");
    TOwned<TSerializableList> list(
        TSerializableList::CreateForClass(TSerializable::StaticClass(), /*ownsItems=*/true));
    auto* stage = CreateSerializable<TTestStageRecord>();
    stage->StageName = "s";
    list->Add(stage);
    list->Add(CreateSerializable<TTestValues>());
    root->WriteTypedList("Entry xsi:type=\"xsd:anyType\"", list.get());
    ASSERT_EQ(root->CountChildren("Entry"), 2);
    EXPECT_EQ(root->FindChildN("Entry", 0)->AttributeValue("xsi:type"), "ns1:XmlTest_Stage");
    EXPECT_EQ(root->FindChildN("Entry", 1)->AttributeValue("xsi:type"), "ns1:XmlTest_Values");
    EXPECT_TRUE(root->FindChildN("Entry", 1)->TypedElement);

    TOwned<TSerializableList> back(
        TSerializableList::CreateForClass(TTestPortalObject::StaticClass(), /*ownsItems=*/true));
    root->ReadTypedList("Entry", back.get());
    ASSERT_EQ(back->Count(), 2);
    EXPECT_EQ(back->Items(0)->ClassName(), "TTestStageRecord");
    EXPECT_EQ(back->Items(1)->ClassName(), "TTestStageRecord");
    EXPECT_EQ(static_cast<TTestStageRecord*>(back->Items(0))->StageName, "s");
}

// WriteStrings writes repeated siblings, and a later write reuses them and adds more, so the
// result is c, d and an empty element. WriteStringArray drops the attribute text from its
// container, like WriteArray, and escapes each item.
TEST(XmlElementTest, StringsAndStringArrays) {
    TOwned<TXMLElement> root = MakeOwned<TXMLElement>("R");
    root->WriteStrings("S", {"a", "b"});
    root->WriteStrings("S", {"c", "d", ""});
    root->WriteStringArray("Names xsi:type=\"ns1:ArrayOfString\"", {"x", "y & z"});
    EXPECT_EQ(RenderXml(*root), "<R>\r\n"
                                "    <S>c</S>\r\n"
                                "    <S>d</S>\r\n"
                                "    <S />\r\n"
                                "    <Names>\r\n"
                                "        <item>x</item>\r\n"
                                "        <item>y &amp; z</item>\r\n"
                                "    </Names>\r\n"
                                "</R>\r\n");
    // Both reads replace the list's contents rather than append, and a missing array leaves it
    // empty.
    TStrings strings = {"old"};
    root->ReadStrings("S", strings);
    EXPECT_EQ(strings, (TStrings{"c", "d", ""}));
    root->ReadStringArray("Names", strings);
    EXPECT_EQ(strings, (TStrings{"x", "y & z"}));
    root->ReadStringArray("Missing", strings);
    EXPECT_TRUE(strings.empty());
}

// SetChildText with attribute text creates one A, and the plain "A" then finds and updates it.
// AddChild always adds, and the comment counts as a third child, at index 2.
TEST(XmlElementTest, ChildTextsAndSections) {
    TOwned<TXMLElement> root = MakeOwned<TXMLElement>("R");
    root->SetChildText("A xsi:type=\"t\"", "1");
    root->SetChildText("A", "2");
    root->AddChild("A", "3");
    root->AddComment("c");
    EXPECT_EQ(root->ChildCount(), 3);
    EXPECT_EQ(root->ChildText("A"), "2");
    EXPECT_EQ(root->FindChildN("A", 1)->Text(), "3");
    EXPECT_EQ(root->ChildText("B"), "");
    EXPECT_NE(dynamic_cast<TXmlCommentSection*>(root->Child(2)), nullptr);
    // An index past the last child gives null rather than failing.
    EXPECT_EQ(root->Child(3), nullptr);
    // Clear removes the children, the child list itself and the attributes.
    root->Clear();
    EXPECT_EQ(root->ChildCount(), 0);
    EXPECT_FALSE(root->HasChildList());
    EXPECT_EQ(root->Attributes(), nullptr);
}

// Builds a chain 200000 levels deep. Resetting the root must free it all, and the leaf's destroy
// callback must fire exactly once.
TEST(XmlElementTest, VeryDeepTreesAreFreedWithoutRecursion) {
    TOwned<TXMLElement> root = MakeOwned<TXMLElement>("R");
    TXMLElement* leaf = root.get();
    for (int i = 0; i < 200000; ++i) {
        leaf = leaf->AddChild("d");
    }
    leaf->SetText("bottom");
    int destroyed = 0;
    leaf->SetOnDestroy([&](TSerializable*) { ++destroyed; });
    root.reset();
    EXPECT_EQ(destroyed, 1);
}

} // namespace
} // namespace ostrel
