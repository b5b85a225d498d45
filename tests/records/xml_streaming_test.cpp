// Streaming mode: a record written and read directly by the text serialiser
// as a sequence of element lines.
#include "records/portal_service_error.h"
#include "tests/records/xml_test_records.h"
#include "tests/records/xml_test_support.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testing::TDebugLogCapture;
using testing::TTestPlainRecord;

const std::string kEof(1, '\x1A');

template <class Write> std::string Stream(Write write, bool omitAttributes = false) {
    TOwned<TXMLStringSerializer> out = MakeOwned<TXMLStringSerializer>();
    out->OmitAttributes = omitAttributes;
    write(*out);
    out->Flush();
    return out->TakeText();
}

TEST(XmlStreamingTest, WritesElementLines) {
    TOwned<TTestPlainRecord> record = MakeOwned<TTestPlainRecord>();
    record->Name = "a & <b>";
    record->Size = 3;
    EXPECT_EQ(Stream([&](TXMLStringSerializer& s) { s.WriteObject("Rec", record.get()); }),
              "<Rec>\r\n    <Name>a &amp; &lt;b&gt;</Name>\r\n    <Size>3</Size>\r\n</Rec>\r\n");

    record->Name = "";
    record->Size = kNilInteger;
    EXPECT_EQ(Stream([&](TXMLStringSerializer& s) { s.WriteObject("Rec", record.get()); }),
              "<Rec>\r\n    <Name />\r\n    <Size>\xFFNIL\xFF</Size>\r\n</Rec>\r\n");

    struct Case {
        const char* Name;
        bool Omit;
        const char* Expected;
    };
    const Case kCases[] = {
        {"attribute text kept", false,
         "<Obj k=\"v\">\r\n    <Name t=\"x\">v</Name>\r\n    <Empty t=\"x\" />\r\n</Obj>\r\n"},
        {"attribute text omitted", true,
         "<Obj>\r\n    <Name>v</Name>\r\n    <Empty />\r\n</Obj>\r\n"},
    };
    class TTwoFields : public TSerializable {
    public:
        void WriteTo(TSerializer& s) override {
            s.WriteString("Name t=\"x\"", "v");
            s.WriteString("Empty t=\"x\"", "");
        }
    };
    TOwned<TTwoFields> fields = MakeOwned<TTwoFields>();
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(
            Stream([&](TXMLStringSerializer& s) { s.WriteObject("Obj k=\"v\"", fields.get()); },
                   c.Omit),
            c.Expected);
    }
}

TEST(XmlStreamingTest, ListsNestAndOtherCollectionsWriteNothing) {
    TOwned<TSerializableList> list(
        TSerializableList::CreateForClass(TTestPlainRecord::StaticClass(), /*ownsItems=*/true));
    static_cast<TTestPlainRecord*>(list->AddNew())->Name = "a";
    static_cast<TTestPlainRecord*>(list->AddNew())->Name = "b";
    EXPECT_EQ(Stream([&](TXMLStringSerializer& s) {
                  s.WriteList("Entry", list.get());
                  s.WriteStrings("S", {"x", ""});
                  s.WriteArray("Array", list.get());
                  s.WriteTypedList("Typed", list.get());
                  s.WriteStringArray("Strings", {"y"});
              }),
              "<Entry>\r\n"
              "    <Entry>\r\n        <Name>a</Name>\r\n        <Size>0</Size>\r\n    </Entry>\r\n"
              "    <Entry>\r\n        <Name>b</Name>\r\n        <Size>0</Size>\r\n    </Entry>\r\n"
              "</Entry>\r\n"
              "<S>x</S>\r\n"
              "<S />\r\n");
}

TEST(XmlStreamingTest, ReadsPastDeclarationsCommentsAndOtherElements) {
    TOwned<TXMLStringSerializer> in = MakeOwned<TXMLStringSerializer>();
    in->SetText("<?xml version=\"1.0\"?>\r\n"
                "<!-- header -->\r\n"
                "<Skip attr=\"1\">\r\n"
                "<Rec>\r\n"
                "    <Other>x</Other>\r\n"
                "    <Name>a &amp; b</Name>\r\n"
                "    <!-- between -->\r\n"
                "    <Size>3</Size>\r\n"
                "</Rec>\r\n"
                "<Rec><Name/><Size>\xFFNIL\xFF</Size></Rec>\r\n");
    TOwned<TTestPlainRecord> record = MakeOwned<TTestPlainRecord>();
    in->ReadObject("Rec", record.get());
    EXPECT_EQ(record->Name, "a & b");
    EXPECT_EQ(record->Size, 3);
    in->ReadObject("Rec", record.get());
    EXPECT_EQ(record->Name, "");
    EXPECT_EQ(record->Size, kNilInteger);
}

TEST(XmlStreamingTest, WrittenRecordsReadBack) {
    TOwned<TTestPlainRecord> record = MakeOwned<TTestPlainRecord>();
    record->Name = "x < y";
    record->Size = -5;
    TOwned<TXMLStringSerializer> io = MakeOwned<TXMLStringSerializer>();
    io->WriteObject("Rec", record.get());
    io->SetText(io->TakeText());
    TOwned<TTestPlainRecord> back = MakeOwned<TTestPlainRecord>();
    io->ReadObject("Rec", back.get());
    EXPECT_EQ(back->Name, "x < y");
    EXPECT_EQ(back->Size, -5);
}

TEST(XmlStreamingTest, ReachingTheEndBeforeAMatchIsAnError) {
    struct Case {
        const char* Name;
        std::string Text;
        bool Object;
        std::string Wanted;
        std::string Message;
    };
    const Case kCases[] = {
        {"object", "<?xml?>\r\n<Other/>\r\n", true, "Rec",
         "XML Parse error ( Reached EOF - Unable to find object tag name \"Rec\" ) in line : "
         "3:\r\n<<" +
             kEof + ">>"},
        {"string", "<Name>x</Name>", false, "Size",
         "XML Parse error ( Reached EOF - Unable to find string tag name \"Size\" ) in line : "
         "2:\r\n<<" +
             kEof + ">>"},
        {"a name with attribute text never matches", "<Name>x</Name>\r\n", false,
         "Name xsi:type=\"xsd:string\"",
         "XML Parse error ( Reached EOF - Unable to find string tag name \"Name "
         "xsi:type=\"xsd:string\"\" ) in line : 2:\r\n<<" +
             kEof + ">>"},
        {"a field missing inside its object", "<Name>x</Name></Rec>", false, "Size",
         "XML Parse error ( Expected : < ) in line : 1:\r\n<<<Name>x</Name></Rec>>>"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.Name);
        TDebugLogCapture log;
        TOwned<TXMLStringSerializer> in = MakeOwned<TXMLStringSerializer>();
        in->SetText(c.Text);
        try {
            if (c.Object) {
                in->ReadObject(c.Wanted, nullptr);
            } else {
                std::string value;
                in->ReadString(c.Wanted, value);
            }
            ADD_FAILURE() << "no error";
        } catch (const EPortalServiceError& error) {
            EXPECT_EQ(error.what(), c.Message);
        }
    }
}

} // namespace
} // namespace ostrel
