// TInterfaceList: the list fields of portal records. Entries are interface
// references that keep their records alive; every operation takes the list's
// own lock, so two threads may add and read entries of one list.
#pragma once

#include "common/com/com_ptr.h"

#include <mutex>
#include <stdexcept>
#include <vector>

namespace ostrel {

class TInterfaceList {
public:
    int32_t Count() const {
        std::lock_guard lock(mutex_);
        return static_cast<int32_t>(entries_.size());
    }
    // Throws std::out_of_range outside 0..Count-1.
    ComPtr<IUnknown> Item(int32_t index) const {
        std::lock_guard lock(mutex_);
        return entries_.at(CheckedIndex(index));
    }
    void Clear() {
        std::vector<ComPtr<IUnknown>> released;
        {
            std::lock_guard lock(mutex_);
            released.swap(entries_);
        }
    }
    void Add(IUnknown* entry) {
        ComPtr<IUnknown> held(entry);
        std::lock_guard lock(mutex_);
        entries_.push_back(std::move(held));
    }
    void Delete(int32_t index) {
        ComPtr<IUnknown> released;
        std::lock_guard lock(mutex_);
        size_t at = CheckedIndex(index);
        released = std::move(entries_[at]);
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(at));
    }
    // A copy of the entries, for walking the list without holding the lock.
    std::vector<ComPtr<IUnknown>> Snapshot() const {
        std::lock_guard lock(mutex_);
        return entries_;
    }

private:
    size_t CheckedIndex(int32_t index) const {
        if (index < 0 || static_cast<size_t>(index) >= entries_.size()) {
            throw std::out_of_range("list index out of range");
        }
        return static_cast<size_t>(index);
    }

    mutable std::mutex mutex_;
    std::vector<ComPtr<IUnknown>> entries_;
};

} // namespace ostrel
