// The class info read while it arrives gives the records that reading the
// whole answer's element tree gives, however the text is cut into pieces.
#include "platform/portal/cache/class_info_stream.h"
#include "records/portal_service_error.h"
#include "tests/platform/portal/class_info_oracle.h"
#include "tests/records/xml_test_support.h"

#include <gtest/gtest.h>
#include <optional>

namespace ostrel {
namespace {

std::string TestElement(int n) {
    return "<item><GUID>{E" + std::to_string(n) + "}</GUID><InstanceName>Element " +
           std::to_string(n) + " &amp; &lt;more&gt;</InstanceName><Index>" + std::to_string(n) +
           "</Index><Kind>eElemKind_Simple</Kind><DownloadReset>true</DownloadReset></item>\n";
}

// A class info of many test elements (several batches) and a few of
// everything the reader must take as the tree does.
std::string LargeClassInfo() {
    std::string text = "<EPM_ClassInfo>\n<Message>many</Message><Success>true</Success>\n"
                       "<Boards />\n<BoardKinds>\n"
                       "  <item><BoardKindName>QB-KX2</BoardKindName><VendorID>1</VendorID>"
                       "<IdMethod>eIdBy_OneWire</IdMethod></item>\n"
                       "  <item other='c/>' note=\"a > b\"><BoardKindName>DB-IO8</BoardKindName>"
                       "</item>\n  <item/>\n</BoardKinds>\n<TestElements>\n";
    for (int i = 0; i < 2000; ++i) {
        text += TestElement(i);
    }
    text += "</TestElements>\n"
            "<StationConfigurations><item><ConfigurationName>Bench</ConfigurationName>"
            "<Instructions><item><Detail>Plug in</Detail></item></Instructions></item>"
            "</StationConfigurations>\n"
            // Only a list's first container is read, also by the tree.
            "<BoardKinds><item><BoardKindName>ignored</BoardKindName></item></BoardKinds>\n"
            "<ns1:Tests><item><TestClassName>Prefixed</TestClassName></item></ns1:Tests>\n"
            "</EPM_ClassInfo>\n";
    return text;
}

// The answer read in pieces, rendered; the reader keeps the answer as it
// arrived.
std::optional<std::string> ReadStreamed(const std::string& text, size_t pieceSize, bool reserve) {
    testing::TStreamedClassInfo streamed = testing::ReadClassInfoStreamed(text, pieceSize, reserve);
    if (streamed.Rendered) {
        EXPECT_EQ(streamed.KeptText, text);
    }
    return streamed.Rendered;
}

TEST(ClassInfoStreamTest, ReadsWhatTheWholeTreeReads) {
    const std::string large = LargeClassInfo();
    struct Case {
        const char* Name;
        std::string Text;
        bool Readable;
    };
    const Case kCases[] = {
        {"many entries in several batches", large, true},
        {"a comment in a list: read whole",
         "<EPM_ClassInfo><Success>true</Success><BoardKinds><!-- > --><item><BoardKindName>A"
         "</BoardKindName></item></BoardKinds></EPM_ClassInfo>",
         true},
        {"a CDATA section in an entry",
         "<EPM_ClassInfo><BoardKinds><item><Description><![CDATA[</item>]]></Description>"
         "</item></BoardKinds></EPM_ClassInfo>",
         true},
        {"a declaration first",
         "<?xml version=\"1.0\"?>\n<EPM_ClassInfo><BoardKinds><item><VendorID>7</VendorID>"
         "</item></BoardKinds></EPM_ClassInfo>",
         true},
        {"a refusal of another class",
         "<Result_AddUpdate><Message>session expired</Message><Success>false</Success>"
         "<GUID /></Result_AddUpdate>",
         true},
        {"entries after the root are not read",
         "<EPM_ClassInfo><Success>true</Success></EPM_ClassInfo>\n<Other><BoardKinds><item>"
         "<BoardKindName>late</BoardKindName></item></BoardKinds></Other>",
         true},
        {"entries after a self-closed root are not read",
         "<EPM_ClassInfo/>\n<Other><BoardKinds><item><BoardKindName>late</BoardKindName>"
         "</item><item/></BoardKinds></Other>",
         true},
        {"cut short in an entry", large.substr(0, large.size() / 2), false},
        {"an entry closed by the wrong tag",
         "<EPM_ClassInfo><BoardKinds><item><VendorID>1</VendorID></wrong></BoardKinds>"
         "</EPM_ClassInfo>",
         false},
        {"empty", "", false},
        {"nested too deeply in an entry",
         "<EPM_ClassInfo><BoardKinds><item>" + testing::NestedElements(30) +
             "</item></BoardKinds></EPM_ClassInfo>",
         false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.Name);
        std::optional<std::string> whole = testing::ReadClassInfoWhole(c.Text);
        EXPECT_EQ(whole.has_value(), c.Readable);
        for (size_t pieceSize : {size_t{1}, size_t{7}, size_t{4096}, c.Text.size() + 1}) {
            for (bool reserve : {false, true}) {
                SCOPED_TRACE(std::to_string(pieceSize) + (reserve ? " bytes, reserved" : " bytes"));
                EXPECT_EQ(ReadStreamed(c.Text, pieceSize, reserve), whole);
            }
        }
    }
}

TEST(ClassInfoStreamTest, EntriesKeepTheirOrderAndFields) {
    TClassInfoStreamReader reader(32);
    reader.Append(LargeClassInfo());
    ComPtr<IEPM_ClassInfo> info = reader.Finish();
    int32_t count = 0;
    ASSERT_EQ(info->TestElementsCount(&count), S_OK);
    ASSERT_EQ(count, 2000);
    for (int32_t i : {0, 1, 999, 1999}) {
        ComPtr<IEPM_TestElement> element;
        ASSERT_EQ(info->GetTestElementsItem(i, element.Out()), S_OK);
        WideString name;
        element->GetInstanceName(&name);
        EXPECT_EQ(name.ToUtf8(), "Element " + std::to_string(i) + " & <more>");
    }
    ASSERT_EQ(info->BoardKindsCount(&count), S_OK);
    EXPECT_EQ(count, 3);
    ASSERT_EQ(info->TestsCount(&count), S_OK);
    EXPECT_EQ(count, 1);
}

TEST(ClassInfoStreamTest, TooDeepTextIsRefusedAsItArrives) {
    TClassInfoStreamReader reader(8);
    EXPECT_THROW(reader.Append("<EPM_ClassInfo><BoardKinds><item>" + testing::NestedElements(6)),
                 EPortalServiceError);
}

} // namespace
} // namespace ostrel
