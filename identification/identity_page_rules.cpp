#include "identification/identity_page_rules.h"

#include "common/hex_digits.h"

#include <algorithm>
#include <array>

namespace ostrel {

namespace {
std::string DumpClassField(TConstIdentityPage page) {
    return HexText(page.first(kClassIdSize), " ");
}
} // namespace

int FirstReadablePage(const TIdentityPages& pages) {
    for (int page = 0; page < TIdentityPages::kPageCount; ++page) {
        if (!IsPageScratched(pages.Page(page)) && !IsPageUnwritten(pages.Page(page))) {
            return page;
        }
    }
    return -1;
}

bool HasValidRecord(const TIdentityPages& pages) {
    for (int page = 0; page < TIdentityPages::kPageCount; ++page) {
        if (!IsPageScratched(pages.Page(page))) {
            return HasFullClassField(pages.Page(page));
        }
    }
    return false;
}

int FirstDataPage(const TIdentityPages& pages) {
    for (int page = 0; page < TIdentityPages::kPageCount; ++page) {
        if (!IsPageScratched(pages.Page(page)) && !IsPageBlank(pages.Page(page))) {
            return page;
        }
    }
    return -1;
}

int FirstRecordPage(const TIdentityPages& pages) {
    for (int page = 0; page < TIdentityPages::kPageCount; ++page) {
        if (!IsPageScratched(pages.Page(page)) && HasFullClassField(pages.Page(page))) {
            return page;
        }
    }
    return -1;
}

int FindProgrammablePage(TIdentityPages& pages, const TIdentityLog& log, std::string_view classId,
                         int32_t batchId, int32_t vendorId) {
    std::array<uint8_t, kIdentityPageSize> record{};
    if (!EncodeIdentity(classId, batchId, vendorId, record)) {
        return -1;
    }
    for (int page = 0; page < TIdentityPages::kPageCount; ++page) {
        log("Old: " + DumpClassField(pages.Page(page)));
        log("New: " + DumpClassField(record));
        if (CanOverwrite(pages.Page(page), record)) {
            return page;
        }
        std::ranges::fill(pages.Page(page), 0x00);
    }
    return -1;
}

} // namespace ostrel
