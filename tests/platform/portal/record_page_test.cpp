#include "platform/portal/server/record_page.h"
#include "records/epm_records.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(RecordPageTest, ListsEveryFieldWithEscapedValues) {
    auto batch = NewRecord<TEPM_AssemblyBatch>();
    batch->SetGUID(WideString::FromUtf8("{B}"));
    batch->SetInstanceName(WideString::FromUtf8("<script>alert('x')</script>"));
    batch->SetBatchStatus(AssemblyBatchStatus::eAssemblyBatch_Closed);
    std::string page = RecordPage(batch.As<IPRT_Object>().Get());
    EXPECT_NE(page.find("EPM_AssemblyBatch {B}"), std::string::npos);
    EXPECT_NE(page.find("&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;"), std::string::npos);
    EXPECT_EQ(page.find("<script>"), std::string::npos);
    EXPECT_NE(page.find("<th>BatchStatus</th><td>eAssemblyBatch_Closed</td>"), std::string::npos);
    EXPECT_NE(page.find("<th>SiteGUID</th>"), std::string::npos);
}

} // namespace
} // namespace ostrel
