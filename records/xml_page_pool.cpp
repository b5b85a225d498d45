/*
 * Recycles fixed-size pages of kXmlPageBytes through one process-wide stack of kept pages, up to
 * kMaxKeptPages (8196 pages, 256 MB). A page released past that bound goes back to free. A kept
 * page's first bytes hold the link to the next kept page, so the stack needs no memory of its own.
 * Both calls hold the pool's mutex only while they touch the stack, never across malloc or free.
 */
#include "records/xml_page_pool.h"

#include <cstdlib>
#include <mutex>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define OSTREL_POOL_POISONING 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OSTREL_POOL_POISONING 1
#endif
#endif

#ifdef OSTREL_POOL_POISONING
#include <sanitizer/asan_interface.h>
#endif

namespace ostrel {

namespace {

// Pages kept: enough for the trees of documents of about 100 MB.
constexpr size_t kMaxKeptPages = (256u << 20) / kXmlPageBytes;

struct TKeptPage {
    TKeptPage* Next;
};

struct TPagePool {
    std::mutex Lock;
    TKeptPage* Pages = nullptr;
    size_t Count = 0;
};

// Never destroyed: trees freed while the process ends still return pages.
TPagePool& Pool() {
    static TPagePool* pool = new TPagePool();
    return *pool;
}

} // namespace

void* AllocateXmlPage() {
    TPagePool& pool = Pool();
    {
        std::lock_guard<std::mutex> lock(pool.Lock);
        if (TKeptPage* page = pool.Pages) {
#ifdef OSTREL_POOL_POISONING
            // The whole page, link included, becomes addressable again before its new owner writes
            // anywhere in it.
            ASAN_UNPOISON_MEMORY_REGION(page, kXmlPageBytes);
#endif
            pool.Pages = page->Next;
            --pool.Count;
            return page;
        }
    }
    void* page = std::malloc(kXmlPageBytes);
    if (page == nullptr) {
        throw std::bad_alloc();
    }
    return page;
}

void ReleaseXmlPage(void* page) {
    TPagePool& pool = Pool();
    {
        std::lock_guard<std::mutex> lock(pool.Lock);
        // Past the bound the page is freed instead, so no more than kMaxKeptPages pages are kept
        // at once.
        if (pool.Count < kMaxKeptPages) {
            auto* kept = static_cast<TKeptPage*>(page);
            kept->Next = pool.Pages;
            pool.Pages = kept;
            ++pool.Count;
#ifdef OSTREL_POOL_POISONING
            ASAN_POISON_MEMORY_REGION(reinterpret_cast<char*>(page) + sizeof(TKeptPage),
                                      kXmlPageBytes - sizeof(TKeptPage));
#endif
            return;
        }
    }
    std::free(page);
}

} // namespace ostrel
