// Bad requests against a running server: each gets an error result with a
// message, nothing is stored, and the server keeps answering.
#include "platform/portal/protocol/portal_protocol.h"
#include "platform/portal/protocol/record_xml.h"
#include "platform/portal/protocol/sign_in_result.h"
#include "records/epm_results.h"
#include "tests/support/test_server.h"

#include <gtest/gtest.h>
#include <httplib.h>

namespace ostrel {
namespace {

using testing::StoreKindName;
using testing::TStoreKind;
using testing::TTestServer;

// Each test runs once per store kind listed in the instantiation at the end, so the same requests
// must give the same answers on both stores.
class PortalBadRequestTest : public ::testing::TestWithParam<TStoreKind> {};

// One bad request and what must come back: the HTTP status and a fragment that the result's
// message has to contain.
struct TBadRequest {
    const char* Why;
    const char* Method; // "GET" or "POST"
    std::string Path;
    std::string Body;
    // When false, no Authorization header is sent at all; the only such case expects 401.
    bool WithSession;
    int Status;
    const char* MessagePart;
};

// Posts basic credentials with an empty body and reads the answer's XML into a sign-in result; the
// token comes back as UTF-8, and callers treat an empty string as a failed sign-in.
std::string SignIn(httplib::Client& client, const std::string& user, const std::string& password) {
    httplib::Headers headers{httplib::make_basic_authentication_header(user, password)};
    auto answer = client.Post(portal::kSignInPath, headers, "", portal::kTextContentType);
    auto result = NewRecord<TResult_SignIn>();
    ReadRecordXml(answer->body, result.As<IPortalObject>().Get(), 8);
    WideString token;
    result->GetSessionToken(&token);
    return token.ToUtf8();
}

// An envelope holding one test element with the given fields.
std::string Element(const std::string& fields) {
    // The instance name is always present, so each case built on this differs only in the fields
    // it passes, and the expected message names the offending field.
    return "<Records><EPM_TestElement><InstanceName>T1</InstanceName>" + fields +
           "</EPM_TestElement></Records>";
}

// All cases share one editor session, and the row counts of three tables are compared before and
// after, so that a request that is refused but half stored still fails the test.
TEST_P(PortalBadRequestTest, EveryBadRequestGetsAnErrorResultAndChangesNothing) {
    TTestServer server(GetParam());
    httplib::Client client("127.0.0.1", server.Port());
    std::string editorToken = SignIn(client, "editor", server.Password("editor"));
    ASSERT_FALSE(editorToken.empty());
    // A hundred bare '<' characters are not tags at all, so this body is expected to fail as XML
    // rather than on depth.
    const std::string deep = "<Records>" + std::string(100, '<') + "</Records>";
    // Forty opened <a> tags are never closed; the case expects "nested deeper", so the depth limit
    // has to be reported before the missing closing tags are.
    std::string nested = "<Records><EPM_TestStage>";
    for (int i = 0; i < 40; ++i) {
        nested += "<a>";
    }
    const std::string board = "<EPM_Board><UniqueID>B1</UniqueID></EPM_Board>";
    // The integer cases bracket the 32-bit range: 2147483648 is one past the largest value, and
    // -2147483648, the smallest, is refused too, while the second test stores -2147483647. The
    // oversized body is kMaxRequestBody plus one byte.
    const TBadRequest kCases[] = {
        {"no session", "POST", portal::kBoardsPath, board, false, 401, "sign in"},
        {"malformed XML", "POST", portal::kBoardsPath, "<EPM_Board><UniqueID>x</EPM_", true, 400,
         "XML"},
        {"not XML at all", "POST", portal::kRecordsPath, "\x01\x02 garbage", true, 400, "XML"},
        {"record of the wrong kind", "POST", portal::kBoardsPath, "<EPM_TestStage />", true, 400,
         "expected an EPM_Board"},
        {"unknown record class", "POST", portal::kRecordsPath, "<Records><EPM_Nothing /></Records>",
         true, 400, "unknown record class"},
        {"board through AddRecords", "POST", portal::kRecordsPath,
         "<Records>" + board + "</Records>", true, 400, "one at a time"},
        {"nesting too deep", "POST", portal::kRecordsPath, nested, true, 400, "nested deeper"},
        {"unbalanced tags", "POST", portal::kRecordsPath, deep, true, 400, "XML"},
        {"unknown class asked for", "GET",
         std::string(portal::kClassInfoPath) + "?classes=EPM_Nope", "", true, 400, "unknown class"},
        {"all boards asked for", "GET", std::string(portal::kClassInfoPath) + "?classes=EPM_Board",
         "", true, 400, "by board"},
        {"attachment body not base64", "POST", portal::kRecordsPath,
         "<Records><PRT_Attachment><Body>*not base64*</Body></PRT_Attachment></Records>", true, 400,
         "base64"},
        {"update of an unknown record", "POST", portal::kRecordsPath,
         "<Records><EPM_Test><GUID>{00000000-0000-0000-0000-00000000ABCD}</GUID></EPM_Test></"
         "Records>",
         true, 404, "no EPM_Test"},
        {"ownership without owner", "POST", portal::kOwnershipPath, "<Records />", true, 400,
         "owner"},
        {"body too large", "POST", portal::kRecordsPath,
         std::string(portal::kMaxRequestBody + 1, 'x'), true, 413, "too large"},
        {"no such operation", "POST", "/epm/v1/nothing", "", true, 404, "no such operation"},
        {"control character in a text", "POST", portal::kRecordsPath,
         "<Records><EPM_TestStage><StageName>a\x01</StageName></EPM_TestStage></Records>", true,
         400, "control character 1"},
        {"integer not a number", "POST", portal::kRecordsPath,
         Element("<TestIdentifier>abc</TestIdentifier>"), true, 400,
         "EPM_TestElement field TestIdentifier"},
        {"integer out of range", "POST", portal::kRecordsPath,
         Element("<TestIdentifier>2147483648</TestIdentifier>"), true, 400,
         "EPM_TestElement field TestIdentifier"},
        {"integer with blanks", "POST", portal::kRecordsPath,
         Element("<TestIdentifier> 12 </TestIdentifier>"), true, 400,
         "EPM_TestElement field TestIdentifier"},
        {"integer the absent mark", "POST", portal::kRecordsPath,
         Element("<TestIdentifier>-2147483648</TestIdentifier>"), true, 400,
         "EPM_TestElement field TestIdentifier"},
        {"Boolean neither true nor false", "POST", portal::kRecordsPath,
         Element("<DownloadReset>maybe</DownloadReset>"), true, 400,
         "EPM_TestElement field DownloadReset"},
        {"unknown enumeration name", "POST", portal::kRecordsPath,
         Element("<Kind>eTestElement_Nothing</Kind>"), true, 400, "EPM_TestElement field Kind"},
        {"date that does not convert", "POST", portal::kRecordsPath,
         Element("<LastModifiedDate>yesterday</LastModifiedDate>"), true, 400,
         "EPM_TestElement field LastModifiedDate"},
        {"CDATA field content", "POST", portal::kRecordsPath,
         Element("<Description><![CDATA[a < b]]></Description>"), true, 400,
         "EPM_TestElement field Description: holds a CDATA"},
        {"character reference", "POST", portal::kRecordsPath,
         Element("<Description>caf&#233;</Description>"), true, 400,
         "EPM_TestElement field Description: holds a character reference"},
        {"field given twice", "POST", portal::kRecordsPath,
         Element("<TestIdentifier>1</TestIdentifier><TestIdentifier>2</TestIdentifier>"), true, 400,
         "EPM_TestElement field TestIdentifier: given more than once"},
        {"character reference in a board", "POST", portal::kBoardsPath,
         "<EPM_Board><UniqueID>B&#49;</UniqueID></EPM_Board>", true, 400,
         "EPM_Board field UniqueID: holds a character reference"},
        {"character reference outside the fields", "POST", portal::kRecordsPath,
         Element("<Extra>&#65;</Extra>"), true, 400, "character reference (&#...;) at byte"},
    };
    // Counts are taken after sign-in and compared as the query's text, so only a change in the
    // number matters.
    const std::string boardsBefore = server.Query("SELECT COUNT(*) FROM EPM_Board");
    const std::string testsBefore = server.Query("SELECT COUNT(*) FROM EPM_Test");
    const std::string elementsBefore = server.Query("SELECT COUNT(*) FROM EPM_TestElement");
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Why);
        httplib::Headers headers;
        if (c.WithSession) {
            headers.emplace("Authorization", "Bearer " + editorToken);
        }
        // A GET sends no body; every POST carries its body with the XML content type, even the
        // cases whose body is not XML.
        auto answer = std::string(c.Method) == "GET"
                          ? client.Get(c.Path, headers)
                          : client.Post(c.Path, headers, c.Body, portal::kXmlContentType);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, c.Status);
        // Whatever the status, each error answer must still parse as an add/update result;
        // ASSERT_NO_THROW stops the test at the first body that doesn't parse.
        auto result = NewRecord<TResult_AddUpdate>();
        ASSERT_NO_THROW(ReadRecordXml(answer->body, result.As<IPortalObject>().Get(), 8))
            << answer->body;
        // Starting at 1 means the check below passes only if the result really reports failure.
        uint8_t success = 1;
        WideString message;
        result->GetSuccess(&success);
        result->GetMessage(&message);
        EXPECT_EQ(success, 0);
        EXPECT_NE(message.ToUtf8().find(c.MessagePart), std::string::npos) << message.ToUtf8();
    }
    // No case may leave a row behind in any of the three tables.
    EXPECT_EQ(server.Query("SELECT COUNT(*) FROM EPM_Board"), boardsBefore);
    EXPECT_EQ(server.Query("SELECT COUNT(*) FROM EPM_Test"), testsBefore);
    EXPECT_EQ(server.Query("SELECT COUNT(*) FROM EPM_TestElement"), elementsBefore);

    // Still serving: a garbage token is refused, a good request answered.
    auto garbage =
        client.Post(portal::kBoardDetailsPath, httplib::Headers{{"Authorization", "Bearer 1234"}},
                    "X", portal::kTextContentType);
    // A token of four digits is refused with 401, which shows the server still answers after the
    // whole series of errors.
    ASSERT_TRUE(garbage);
    EXPECT_EQ(garbage->status, 401);
    // A well-formed request with the real session must still succeed, so the earlier failures did
    // not spoil the session.
    auto good = client.Post(portal::kBoardDetailsPath,
                            httplib::Headers{{"Authorization", "Bearer " + editorToken}},
                            "0900000A1B2C3D01", portal::kTextContentType);
    ASSERT_TRUE(good);
    EXPECT_EQ(good->status, 200);
}

// Valid values of every field kind must come back exactly as they were sent, on both stores.
TEST_P(PortalBadRequestTest, FieldsOfTheirKindAreStoredAsSent) {
    TTestServer server(GetParam());
    httplib::Client client("127.0.0.1", server.Port());
    httplib::Headers headers{
        {"Authorization", "Bearer " + SignIn(client, "editor", server.Password("editor"))}};
    // -2147483647 is the smallest integer accepted. The description mixes a raw UTF-8 é, an
    // escaped ampersand and escaped angle brackets: "&amp;#233;" must come back as the plain text
    // "&#233;" and "&lt;b&gt;" as "<b>", while a bare character reference is refused in the first
    // test.
    const std::string body =
        "<Records><EPM_TestElement><InstanceName>Sent</InstanceName>"
        "<TestIdentifier>-2147483647</TestIdentifier><DownloadReset>true</DownloadReset>"
        "<DownloadFlashWrite>false</DownloadFlashWrite><Kind>eTestElement_OneWireProg</Kind>"
        "<Description>caf\xC3\xA9 &amp;#233; &lt;b&gt;</Description></EPM_TestElement></Records>";
    auto stored = client.Post(portal::kRecordsPath, headers, body, portal::kXmlContentType);
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->status, 200) << stored->body;

    // The value is read back through the class-info query rather than the database, so both the
    // writing and the reading paths are checked.
    auto answer =
        client.Get(std::string(portal::kClassInfoPath) + "?classes=EPM_TestElement", headers);
    ASSERT_TRUE(answer);
    auto info = NewRecord<TEPM_ClassInfo>();
    ReadRecordXml(answer->body, info.As<IPortalObject>().Get(), 8);
    int32_t count = 0;
    info->TestElementsCount(&count);
    ComPtr<IEPM_TestElement> element;
    // Other test elements may already be in the store, so the one sent is found by its instance
    // name, and the loop stops at the first match.
    for (int32_t i = 0; i < count && !element; ++i) {
        ComPtr<IEPM_TestElement> item;
        info->GetTestElementsItem(i, item.Out());
        WideString name;
        item->GetInstanceName(&name);
        if (name.ToUtf8() == "Sent") {
            element = item;
        }
    }
    ASSERT_TRUE(element) << answer->body;
    int32_t identifier = 0;
    uint8_t reset = 0;
    // Each start value is the opposite of the expected one, so a getter that leaves its output
    // untouched fails the check.
    uint8_t flashWrite = 1;
    TestElementKind kind{};
    WideString description;
    element->GetTestIdentifier(&identifier);
    element->GetDownloadReset(&reset);
    element->GetDownloadFlashWrite(&flashWrite);
    element->GetKind(&kind);
    element->GetDescription(&description);
    EXPECT_EQ(identifier, -2147483647);
    EXPECT_EQ(reset, 1);
    EXPECT_EQ(flashWrite, 0);
    EXPECT_EQ(kind, TestElementKind::eTestElement_OneWireProg);
    // UTF-8 passes through unchanged and the escapes are decoded once, not twice.
    EXPECT_EQ(description.ToUtf8(), "caf\xC3\xA9 &#233; <b>");
}

// Test names end in the store's name as given by StoreKindName, so a failure shows which store it
// came from.
INSTANTIATE_TEST_SUITE_P(Stores, PortalBadRequestTest,
                         ::testing::Values(TStoreKind::Sqlite, TStoreKind::Postgres),
                         [](const auto& info) { return StoreKindName(info.param); });

} // namespace
} // namespace ostrel
