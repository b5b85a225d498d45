// TXMLNodeArena: blocks of one size for the nodes (or the element
// serialisers) of one tree, carved from pages that grow with the tree; a
// freed block is kept for the next one, and every page goes back when the
// arena is destroyed with the tree's root. Not synchronised: a tree is used
// by one thread at a time.
#pragma once

#include <cstddef>

namespace ostrel {

class TXMLNodeArena {
public:
    explicit TXMLNodeArena(size_t blockSize);
    ~TXMLNodeArena();
    TXMLNodeArena(const TXMLNodeArena&) = delete;
    TXMLNodeArena& operator=(const TXMLNodeArena&) = delete;

    size_t BlockSize() const { return blockSize_; }
    // A block of BlockSize bytes; throws std::bad_alloc when memory runs out.
    void* Allocate();
    // Takes back a block that Allocate gave out.
    void Release(void* block);

private:
    struct TFreeBlock {
        TFreeBlock* Next;
    };
    struct TPage {
        TPage* Next;
        // Whether the page came from the page pool.
        bool Pooled;
    };

    void AddPage();

    size_t blockSize_;
    size_t pageBlocks_;
    TFreeBlock* free_ = nullptr;
    char* next_ = nullptr;
    char* end_ = nullptr;
    TPage* pages_ = nullptr;
};

} // namespace ostrel
