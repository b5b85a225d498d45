#include "records/xml_text_arena.h"

#include "records/xml_page_pool.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace ostrel {

namespace {
// A tree of one record stays small; a large document gets pages from the
// page pool. A text larger than a quarter page gets a page of its own, so
// the page in use is not left half empty.
constexpr size_t kFirstPageBytes = 512;
constexpr size_t kPageHeader = 16;
constexpr size_t kPooledBytes = kXmlPageBytes - kPageHeader;
} // namespace

TXMLTextArena::~TXMLTextArena() {
    while (pages_ != nullptr) {
        TPage* page = pages_;
        pages_ = page->Next;
        if (page->Pooled) {
            ReleaseXmlPage(page);
        } else {
            std::free(page);
        }
    }
}

void* TXMLTextArena::AllocateInNewPage(size_t size) {
    pageBytes_ = pageBytes_ == 0 ? kFirstPageBytes : std::min(pageBytes_ * 2, kPooledBytes);
    const bool ownPage = size > pageBytes_ / 4;
    const bool pooled = !ownPage && pageBytes_ == kPooledBytes;
    const size_t bytes = ownPage ? size : pageBytes_;
    TPage* page = nullptr;
    if (pooled) {
        page = static_cast<TPage*>(AllocateXmlPage());
    } else {
        page = static_cast<TPage*>(std::malloc(kPageHeader + bytes));
        if (page == nullptr) {
            throw std::bad_alloc();
        }
    }
    page->Pooled = pooled;
    char* block = reinterpret_cast<char*>(page) + kPageHeader;
    if (ownPage && pages_ != nullptr) {
        // Behind the page in use, which goes on serving small blocks.
        page->Next = pages_->Next;
        pages_->Next = page;
        return block;
    }
    page->Next = pages_;
    pages_ = page;
    next_ = block + size;
    end_ = block + bytes;
    return block;
}

std::string_view TXMLTextArena::Copy(std::string_view text) {
    if (text.empty()) {
        return {};
    }
    auto* copy = static_cast<char*>(Allocate(text.size()));
    std::memcpy(copy, text.data(), text.size());
    return std::string_view(copy, text.size());
}

} // namespace ostrel
