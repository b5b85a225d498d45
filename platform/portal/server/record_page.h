// The record server's traceability view: one record as an HTML page listing
// its fields, every GUID of a stored record linked to that record's page with
// its name beside it; a board with its test results, newest first; a board
// kind with its programme; an assembly batch with its boards and whether
// each passed first time. Every text is escaped.
#pragma once

#include "platform/portal/server/html_page.h"
#include "records/epm_records.h"

#include <map>
#include <string>
#include <vector>

namespace ostrel {

enum class TFirstPassStatus { NotTested, Incomplete, FailedFirst, PassedFirst };

struct TProgrammeElement {
    std::string Guid;
    std::string Name;
    std::string TestGuid;
};

struct TProgrammeStage {
    std::string Guid;
    std::string Name;
    // In the order of their Index.
    std::vector<TProgrammeElement> Elements;
};

struct TBatchBoard {
    std::string Guid;
    std::string UniqueId;
    TFirstPassStatus Status = TFirstPassStatus::NotTested;
};

// What a record's page shows.
struct TRecordPageData {
    ComPtr<IPRT_Object> Record;
    // The names of the stored records that the page names by GUID (its GUID
    // fields, its results' tests, its programme's tests), by GUID. A GUID
    // not here has no record and is shown as text.
    std::map<std::string, std::string> Names;
    // A board's test results, newest first.
    std::vector<ComPtr<IEPM_TestResult>> Results;
    // A board kind's programme, stages in the order of their Index.
    std::vector<TProgrammeStage> Programme;
    // An assembly batch's boards, in the order they were registered.
    std::vector<TBatchBoard> Boards;
};

// The name a record is known by: a board's UniqueID, a kind's name, a test's
// class name, a stage's name, ...; empty for a class without one.
std::string RecordName(IPRT_Object* record);

std::string RecordPage(const TRecordPageData& data);

// The boards found for a search by unique identifier, each linked.
std::string BoardSearchPage(std::string_view uniqueId,
                            const std::vector<ComPtr<IEPM_Board>>& boards);

} // namespace ostrel
