// Reads from the store what a record's page shows besides the record: the
// names of the records it refers to, a board's results, a kind's programme,
// a batch's boards with their first-pass status.
#pragma once

#include "platform/portal/server/portal_store.h"
#include "platform/portal/server/record_page.h"

#include <string>
#include <vector>

namespace ostrel {

TRecordPageData ReadRecordPageData(IPortalStore& store, const ComPtr<IPRT_Object>& record);

// Whether a board passed first time: every test of its kind's programme has
// a result and the earliest result of each (by date, then stored order) is a
// pass. results are the board's, in stored order.
TFirstPassStatus FirstPassStatus(const std::vector<std::string>& programmeTests,
                                 const std::vector<ComPtr<IEPM_TestResult>>& results);

} // namespace ostrel
