// The HTTP interface shared by the portal server and the cache library:
// paths, headers and limits. HTTP.md beside the server describes it.
#pragma once

#include <cstddef>

namespace ostrel::portal {

inline constexpr const char* kSignInPath = "/epm/v1/signin";
inline constexpr const char* kSignOutPath = "/epm/v1/signout";
inline constexpr const char* kClassInfoPath = "/epm/v1/classinfo";
inline constexpr const char* kBoardDetailsPath = "/epm/v1/boarddetails";
inline constexpr const char* kBoardsPath = "/epm/v1/boards";
inline constexpr const char* kTestResultsPath = "/epm/v1/testresults";
inline constexpr const char* kRecordsPath = "/epm/v1/records";
inline constexpr const char* kRecordListPath = "/epm/v1/recordlist";
inline constexpr const char* kOwnershipPath = "/epm/v1/ownership";
// Followed by the attachment's GUID.
inline constexpr const char* kAttachmentsPath = "/epm/v1/attachments/";
// Followed by a record's GUID: the record's HTML page.
inline constexpr const char* kRecordPagesPath = "/records/";
// With ?unique=...: a page listing the boards with that unique identifier.
inline constexpr const char* kBoardSearchPath = "/records";
// The yield figures for ?from=YYYY-MM-DD&to=YYYY-MM-DD[&kind=GUID][&batch=GUID]:
// as an HTML page, as CSV, and as the plain text table of ostrel-tool yield.
inline constexpr const char* kYieldPagePath = "/yield";
inline constexpr const char* kYieldCsvPath = "/yield.csv";
inline constexpr const char* kYieldTextPath = "/yield.txt";

inline constexpr const char* kXmlContentType = "text/xml; charset=utf-8";
inline constexpr const char* kTextContentType = "text/plain; charset=utf-8";
inline constexpr const char* kFormContentType = "application/x-www-form-urlencoded";

// Header of a class info answer "304 Not Modified": the time of the answer as
// the records' LastRefreshed is written in XML ("2026-12-13T08:30:00.250Z").
inline constexpr const char* kAnswerTimeHeader = "Ostrel-Answer-Time";

// The root element of a request that carries several records.
inline constexpr const char* kRecordsElement = "Records";

// Largest request body the server reads; class info answers are not bounded.
inline constexpr size_t kMaxRequestBody = 16 * 1024 * 1024;
// Deepest element nesting a request may have; records need five levels
// (envelope, record, list, item, field).
inline constexpr int kMaxRequestDepth = 16;

} // namespace ostrel::portal
