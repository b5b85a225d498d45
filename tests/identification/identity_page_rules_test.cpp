// The device-level rules over a chip's four identity pages.
#include "identification/identity_page_rules.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace ostrel {
namespace {

enum class TPageState { Unwritten, Scratched, RecordTB, RecordTC, CutShort, BlankClassField };

TIdentityPages Pages(std::vector<TPageState> states) {
    TIdentityPages pages;
    for (int n = 0; n < static_cast<int>(states.size()); ++n) {
        TIdentityPage page = pages.Page(n);
        switch (states[static_cast<size_t>(n)]) {
        case TPageState::Unwritten:
            break;
        case TPageState::Scratched:
            std::ranges::fill(page, 0x00);
            break;
        case TPageState::RecordTB:
            EncodeIdentity("TB", 5, 1, page);
            break;
        case TPageState::RecordTC:
            EncodeIdentity("TC", 9, 1, page);
            break;
        case TPageState::CutShort:
            page[0] = 'Q';
            page[1] = 'M';
            break;
        case TPageState::BlankClassField:
            page[16] = 0x00;
            break;
        }
    }
    return pages;
}

TEST(IdentityPageRulesTest, FindsTheCurrentRecord) {
    using enum TPageState;
    struct TCase {
        const char* Name;
        std::vector<TPageState> States;
        int Readable;
        bool Valid;
        int Data;
        int Record;
    };
    const TCase cases[] = {
        {"unwritten chip", {}, -1, false, -1, -1},
        {"record in page 0", {RecordTB}, 0, true, 0, 0},
        {"page 0 scratched, record in page 1", {Scratched, RecordTB}, 1, true, 1, 1},
        {"all four pages scratched",
         {Scratched, Scratched, Scratched, Scratched},
         -1,
         false,
         -1,
         -1},
        {"class field cut short: read, not valid", {CutShort, RecordTB}, 0, false, 0, 1},
        {"blank class field with later bytes written", {BlankClassField, RecordTB}, 1, false, 1, 1},
        {"unwritten page before a record", {Unwritten, RecordTB}, 1, false, 1, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TIdentityPages pages = Pages(c.States);
        EXPECT_EQ(FirstReadablePage(pages), c.Readable);
        EXPECT_EQ(HasValidRecord(pages), c.Valid);
        EXPECT_EQ(FirstDataPage(pages), c.Data);
        EXPECT_EQ(FirstRecordPage(pages), c.Record);
    }
}

TEST(IdentityPageRulesTest, FindsTheFirstPageThatCanTakeTheRecord) {
    using enum TPageState;
    const std::string unwritten = "FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF";
    const std::string tb = "54 42 20 20 20 20 20 20 20 20 20 20 20 20 20 20";
    const std::string tc = "54 43 20 20 20 20 20 20 20 20 20 20 20 20 20 20";
    const std::string zero = "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00";
    struct TCase {
        const char* Name;
        std::vector<TPageState> States;
        int Page;
        std::vector<std::string> Log;
        std::vector<TPageState> StatesAfter;
    };
    const TCase cases[] = {
        {"unwritten chip takes it in page 0", {}, 0, {"Old: " + unwritten, "New: " + tb}, {}},
        {"the same record again finds its page",
         {RecordTB},
         0,
         {"Old: " + tb, "New: " + tb},
         {RecordTB}},
        {"a different record goes behind the current one",
         {RecordTC},
         1,
         {"Old: " + tc, "New: " + tb, "Old: " + unwritten, "New: " + tb},
         {Scratched}},
        {"after a retired record",
         {Scratched, Scratched},
         2,
         {"Old: " + zero, "New: " + tb, "Old: " + zero, "New: " + tb, "Old: " + unwritten,
          "New: " + tb},
         {Scratched, Scratched}},
        {"all pages scratched: none",
         {Scratched, Scratched, Scratched, Scratched},
         -1,
         {"Old: " + zero, "New: " + tb, "Old: " + zero, "New: " + tb, "Old: " + zero, "New: " + tb,
          "Old: " + zero, "New: " + tb},
         {Scratched, Scratched, Scratched, Scratched}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TIdentityPages pages = Pages(c.States);
        std::vector<std::string> log;
        EXPECT_EQ(FindProgrammablePage(
                      pages, [&](const std::string& line) { log.push_back(line); }, "TB", 5, 1),
                  c.Page);
        EXPECT_EQ(log, c.Log);
        // Pages passed over are zero in the image; the found one and those
        // after it are untouched.
        std::vector<TPageState> after = c.StatesAfter;
        for (int n = static_cast<int>(after.size()); n < TIdentityPages::kPageCount; ++n) {
            after.push_back(n < static_cast<int>(c.States.size()) ? c.States[static_cast<size_t>(n)]
                                                                  : Unwritten);
        }
        EXPECT_EQ(pages.Bytes, Pages(after).Bytes);
    }
}

TEST(IdentityPageRulesTest, RefusedRecordQualifiesNoPageAndLogsNothing) {
    TIdentityPages pages;
    std::vector<std::string> log;
    auto logLine = [&](const std::string& line) { log.push_back(line); };
    EXPECT_EQ(FindProgrammablePage(pages, logLine, "TB", /*batchId=*/0, 1), -1);
    EXPECT_EQ(FindProgrammablePage(pages, logLine, "TB", 5, /*vendorId=*/0), -1);
    EXPECT_EQ(FindProgrammablePage(pages, logLine, "", 5, 1), -1);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(pages.Bytes, TIdentityPages().Bytes);
}

} // namespace
} // namespace ostrel
