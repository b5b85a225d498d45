#include "records/xml_node_arena.h"

#include "records/xml_page_pool.h"

#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define OSTREL_ARENA_POISONING 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OSTREL_ARENA_POISONING 1
#endif
#endif

#ifdef OSTREL_ARENA_POISONING
#include <sanitizer/asan_interface.h>
// Blocks not in use are poisoned, so that the address sanitizer reports a use
// of a freed element as it would for heap memory.
#define OSTREL_POISON(address, size) ASAN_POISON_MEMORY_REGION(address, size)
#define OSTREL_UNPOISON(address, size) ASAN_UNPOISON_MEMORY_REGION(address, size)
#else
#define OSTREL_POISON(address, size) static_cast<void>(0)
#define OSTREL_UNPOISON(address, size) static_cast<void>(0)
#endif

namespace ostrel {

namespace {
// Small trees (one record) stay small; large ones get pages from the page
// pool.
constexpr size_t kFirstPageBlocks = 8;
constexpr size_t kPageHeader = 16;
} // namespace

TXMLNodeArena::TXMLNodeArena(size_t blockSize)
    : blockSize_(blockSize < sizeof(TFreeBlock) ? sizeof(TFreeBlock) : blockSize),
      pageBlocks_(kFirstPageBlocks) {}

TXMLNodeArena::~TXMLNodeArena() {
    while (pages_ != nullptr) {
        TPage* page = pages_;
        pages_ = page->Next;
        if (page->Pooled) {
            OSTREL_UNPOISON(page, kXmlPageBytes);
            ReleaseXmlPage(page);
        } else {
            std::free(page);
        }
    }
}

void TXMLNodeArena::AddPage() {
    size_t blocks = pageBlocks_;
    const bool pooled = kPageHeader + 2 * blocks * blockSize_ > kXmlPageBytes &&
                        kPageHeader + blockSize_ <= kXmlPageBytes;
    TPage* page = nullptr;
    if (pooled) {
        blocks = (kXmlPageBytes - kPageHeader) / blockSize_;
        page = static_cast<TPage*>(AllocateXmlPage());
    } else {
        page = static_cast<TPage*>(std::malloc(kPageHeader + blocks * blockSize_));
        if (page == nullptr) {
            throw std::bad_alloc();
        }
        pageBlocks_ *= 2;
    }
    page->Next = pages_;
    page->Pooled = pooled;
    pages_ = page;
    next_ = reinterpret_cast<char*>(page) + kPageHeader;
    end_ = next_ + blocks * blockSize_;
    OSTREL_POISON(next_, end_ - next_);
}

void* TXMLNodeArena::Allocate() {
    if (free_ != nullptr) {
        TFreeBlock* block = free_;
        OSTREL_UNPOISON(block, blockSize_);
        free_ = block->Next;
        return block;
    }
    if (next_ == end_) {
        AddPage();
    }
    void* block = next_;
    next_ += blockSize_;
    OSTREL_UNPOISON(block, blockSize_);
    return block;
}

void TXMLNodeArena::Release(void* block) {
    auto* freed = static_cast<TFreeBlock*>(block);
    freed->Next = free_;
    free_ = freed;
    OSTREL_POISON(block, blockSize_);
}

} // namespace ostrel
