#include "records/large_text_pages.h"

#include <cstdint>
#include <sys/mman.h>

namespace ostrel {

namespace {
constexpr uintptr_t kLargePageBytes = uintptr_t{2} << 20;
} // namespace

void PreferLargePages(std::string& text) {
    const auto begin = reinterpret_cast<uintptr_t>(text.data());
    const uintptr_t first = (begin + kLargePageBytes - 1) & ~(kLargePageBytes - 1);
    const uintptr_t last = (begin + text.capacity()) & ~(kLargePageBytes - 1);
    if (last > first) {
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
    }
}

} // namespace ostrel
