#include "records/xml_text_arena.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace ostrel {

namespace {
// A tree of one record stays small; a large document gets pages of 32 KB,
// small enough for malloc to keep for the next tree (see the node arena). A
// text larger than a quarter page gets a page of its own, so the page in use
// is not left half empty.
constexpr size_t kFirstPageBytes = 512;
constexpr size_t kMaxPageBytes = 32 * 1024 - 16;
constexpr size_t kPageHeader = 16;
} // namespace

TXMLTextArena::~TXMLTextArena() {
    while (pages_ != nullptr) {
        TPage* page = pages_;
        pages_ = page->Next;
        std::free(page);
    }
}

void* TXMLTextArena::AllocateInNewPage(size_t size) {
    pageBytes_ = pageBytes_ == 0 ? kFirstPageBytes : std::min(pageBytes_ * 2, kMaxPageBytes);
    const bool ownPage = size > pageBytes_ / 4;
    const size_t bytes = kPageHeader + (ownPage ? size : pageBytes_);
    auto* page = static_cast<TPage*>(std::malloc(bytes));
    if (page == nullptr) {
        throw std::bad_alloc();
    }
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
    end_ = block + (ownPage ? size : pageBytes_);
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
