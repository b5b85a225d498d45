#include "platform/portal/server/record_page.h"
#include "platform/portal/server/record_page_reading.h"
#include "records/epm_records.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace ostrel {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

WideString W(std::string_view text) {
    return WideString::FromUtf8(text);
}

ComPtr<IEPM_TestResult> Result(const std::string& guid, const std::string& test, TDateTime date,
                               const char* outcome) {
    auto result = NewRecord<TEPM_TestResult>();
    result->SetGUID(W(guid));
    result->SetInstanceName(W("TR-" + guid));
    result->SetTestGUID(W(test));
    result->SetTestResult(W(outcome));
    result->SetLastModifiedDate(date);
    result->SetOperatorName(W("ann <lead>"));
    result->SetStationName(W("Station 2"));
    return result.As<IEPM_TestResult>();
}

TEST(RecordPageTest, ListsEveryFieldWithEscapedValues) {
    auto batch = NewRecord<TEPM_AssemblyBatch>();
    batch->SetGUID(W("{B}"));
    batch->SetInstanceName(W("<script>alert('x')</script>"));
    batch->SetBatchStatus(AssemblyBatchStatus::eAssemblyBatch_Closed);
    batch->SetBoardKindGUID(W("{K}"));
    batch->SetSiteGUID(W("{gone}"));
    TRecordPageData data;
    data.Record = batch.As<IPRT_Object>();
    data.Names["{K}"] = "QB & KX2";
    data.Boards = {{"{b1}", "U1", TFirstPassStatus::PassedFirst},
                   {"{b2}", "U2", TFirstPassStatus::FailedFirst},
                   {"{b3}", "U3", TFirstPassStatus::Incomplete}};
    std::string page = RecordPage(data);
    EXPECT_THAT(page, HasSubstr("<h1>Assembly batch &lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;"
                                "</h1>"));
    EXPECT_THAT(page, Not(HasSubstr("<script>")));
    EXPECT_THAT(page, HasSubstr("<th>BatchStatus</th><td>eAssemblyBatch_Closed</td>"));
    // A GUID of a stored record links with its name; one of no record is text.
    EXPECT_THAT(page, HasSubstr("<th>BoardKindGUID</th><td><a href=\"/records/{K}\">QB &amp; "
                                "KX2</a> <small>{K}</small></td>"));
    EXPECT_THAT(page, HasSubstr("<th>SiteGUID</th><td>{gone}</td>"));
    EXPECT_THAT(page, HasSubstr("<a href=\"/records/{b1}\">U1</a></td><td class=\"pass\">passed "
                                "first time</td>"));
    EXPECT_THAT(page, HasSubstr("<a href=\"/records/{b2}\">U2</a></td><td class=\"fail\">failed "
                                "first time</td>"));
    EXPECT_THAT(page, HasSubstr("<a href=\"/records/{b3}\">U3</a></td><td>incomplete</td>"));
    // The header offers the yield pages and the search by unique identifier.
    EXPECT_THAT(page, HasSubstr("<a class=\"home\" href=\"/yield\">Yield</a>"));
    EXPECT_THAT(page, HasSubstr("<form method=\"get\" action=\"/records\">"));
    EXPECT_THAT(page, HasSubstr("name=\"unique\""));
}

TEST(RecordPageTest, BoardListsItsResultsWithTheirTestsAndOutcomes) {
    auto board = NewRecord<TEPM_Board>();
    board->SetGUID(W("{board}"));
    board->SetUniqueID(W("0900000A1B2C3D01"));
    board->SetBoardKindGUID(W("{kind}"));
    board->SetBoardKindName(W("QB-KX2 (as registered)"));
    board->SetBoardBatchGUID(W("{gone}"));
    board->SetBoardBatchName(W("AB-<1>"));
    TRecordPageData data;
    data.Record = board.As<IPRT_Object>();
    data.Names["{power}"] = "Power <Rails>";
    data.Names["{kind}"] = "QB-KX2";
    data.Results = {Result("{r2}", "{power}", 46000.5, "Pass"),
                    Result("{r1}", "{power}", 46000.25, "Fail")};
    std::string page = RecordPage(data);
    EXPECT_THAT(page, HasSubstr("<h1>Board 0900000A1B2C3D01</h1>"));
    // Kind and batch by their current names when stored, else as registered.
    EXPECT_THAT(page, HasSubstr("<p>Board kind <a href=\"/records/{kind}\">QB-KX2</a>, assembly "
                                "batch AB-&lt;1&gt;.</p>"));
    size_t newer = page.find("<a href=\"/records/{r2}\">");
    size_t older = page.find("<a href=\"/records/{r1}\">");
    ASSERT_NE(newer, std::string::npos);
    ASSERT_NE(older, std::string::npos);
    EXPECT_LT(newer, older);
    EXPECT_THAT(page, HasSubstr("<tr><td>2025-12-09 12:00:00</td><td><a href=\"/records/{power}\">"
                                "Power &lt;Rails&gt;</a></td><td class=\"pass\">Pass</td>"
                                "<td>ann &lt;lead&gt;</td><td>Station 2</td>"));
    EXPECT_THAT(page, HasSubstr("<td>2025-12-09 06:00:00</td><td><a href=\"/records/{power}\">"
                                "Power &lt;Rails&gt;</a></td><td class=\"fail\">Fail</td>"));
}

TEST(RecordPageTest, BoardKindShowsItsProgramme) {
    auto kind = NewRecord<TEPM_BoardKind>();
    kind->SetGUID(W("{kind}"));
    kind->SetBoardKindName(W("QB-KX2"));
    TRecordPageData data;
    data.Record = kind.As<IPRT_Object>();
    data.Names["{t1}"] = "Identity Chip";
    data.Programme = {{"{s1}", "Identification", {{"{e1}", "Program the chip", "{t1}"}}},
                      {"{s2}", "Functional", {{"{e2}", "Check LEDs", "{unknown}"}}}};
    std::string page = RecordPage(data);
    EXPECT_THAT(page, HasSubstr("<h3><a href=\"/records/{s1}\">Identification</a></h3>\n<ol>\n"
                                "<li><a href=\"/records/{e1}\">Program the chip</a> &ndash; test "
                                "<a href=\"/records/{t1}\">Identity Chip</a></li>"));
    EXPECT_THAT(page, HasSubstr("<li><a href=\"/records/{e2}\">Check LEDs</a></li>"));
    EXPECT_LT(page.find("Identification"), page.find("Functional"));
}

TEST(RecordPageTest, FirstPassStatusLooksAtTheEarliestResultOfEveryTest) {
    struct TCase {
        const char* Name;
        std::vector<ComPtr<IEPM_TestResult>> Results;
        TFirstPassStatus Status;
    };
    const std::vector<std::string> programme = {"{a}", "{b}"};
    const TCase cases[] = {
        {"no result", {}, TFirstPassStatus::NotTested},
        {"a test never run", {Result("1", "{a}", 10, "Pass")}, TFirstPassStatus::Incomplete},
        {"both pass",
         {Result("1", "{a}", 10, "Pass"), Result("2", "{b}", 11, "pass")},
         TFirstPassStatus::PassedFirst},
        {"a retest does not rescue a first failure",
         {Result("1", "{a}", 10, "Fail"), Result("2", "{a}", 11, "Pass"),
          Result("3", "{b}", 11, "Pass")},
         TFirstPassStatus::FailedFirst},
        {"stored out of order in time: the earlier date counts",
         {Result("1", "{a}", 12, "Pass"), Result("2", "{a}", 10, "Fail"),
          Result("3", "{b}", 11, "Pass")},
         TFirstPassStatus::FailedFirst},
        {"a later failure does not spoil a first pass",
         {Result("1", "{a}", 10, "Pass"), Result("2", "{b}", 10, "Pass"),
          Result("3", "{a}", 12, "Fail")},
         TFirstPassStatus::PassedFirst},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(FirstPassStatus(programme, c.Results), c.Status) << c.Name;
    }
}

TEST(RecordPageTest, SearchListsTheBoardsFound) {
    auto board = NewRecord<TEPM_Board>();
    board->SetGUID(W("{board}"));
    board->SetUniqueID(W("U<1>"));
    board->SetBoardKindName(W("QB-KX2"));
    board->SetBoardBatchName(W("AB-0000012"));
    std::string page = BoardSearchPage("u<1>", {board.As<IEPM_Board>()});
    EXPECT_THAT(page, HasSubstr("<li><a href=\"/records/{board}\">U&lt;1&gt;</a> &ndash; QB-KX2, "
                                "AB-0000012</li>"));
    EXPECT_THAT(BoardSearchPage("<none>", {}), HasSubstr("No board has the unique identifier "
                                                         "&ldquo;&lt;none&gt;&rdquo;"));
}

} // namespace
} // namespace ostrel
