// TXMLTextArena: the bytes of one element tree's names, texts and child
// lists, carved one after another from pages that grow with the tree. Nothing
// is given back one by one: every page goes when the arena is destroyed with
// the tree. Not synchronised: a tree is used by one thread at a time.
#pragma once

#include <cstddef>
#include <string_view>

namespace ostrel {

class TXMLTextArena {
public:
    TXMLTextArena() = default;
    ~TXMLTextArena();
    TXMLTextArena(const TXMLTextArena&) = delete;
    TXMLTextArena& operator=(const TXMLTextArena&) = delete;

    // size bytes aligned for any pointer; throws std::bad_alloc when memory
    // runs out.
    void* Allocate(size_t size) {
        size_t aligned = (size + kAlignment - 1) & ~(kAlignment - 1);
        if (static_cast<size_t>(end_ - next_) < aligned) {
            return AllocateInNewPage(aligned);
        }
        void* block = next_;
        next_ += aligned;
        return block;
    }
    // A copy of text in the arena; an empty text needs no bytes.
    std::string_view Copy(std::string_view text);

private:
    static constexpr size_t kAlignment = alignof(void*);
    struct TPage {
        TPage* Next;
        // Whether the page came from the page pool.
        bool Pooled;
    };

    void* AllocateInNewPage(size_t size);

    char* next_ = nullptr;
    char* end_ = nullptr;
    TPage* pages_ = nullptr;
    size_t pageBytes_ = 0;
};

} // namespace ostrel
