#include "records/serializable_list.h"

#include "records/serializer.h"

namespace ostrel {

TSerializableList::TSerializableList(const TSerializableClass& itemClass, bool ownsItems)
    : ItemClass(&itemClass), OwnsItems(ownsItems) {}

TSerializableList* TSerializableList::CreateForClass(const TSerializableClass& itemClass,
                                                     bool ownsItems) {
    return CreateSerializable<TSerializableList>(itemClass, ownsItems);
}

void TSerializableList::Clear() {
    if (OwnsItems) {
        // Entries are taken out first, so that a freed entry is never reached
        // again through the list.
        std::vector<TSerializable*> items;
        items.swap(items_);
        for (TSerializable* item : items) {
            if (item) {
                item->Free();
            }
        }
    }
    items_.clear();
}

TSerializable* TSerializableList::AddNew() {
    if (ItemClass == nullptr) {
        return nullptr;
    }
    TSerializable* item = ItemClass->Create();
    items_.push_back(item);
    return item;
}

TSerializable** TSerializableList::ItemPointer(int index) {
    if (index < 0 || index >= Count()) {
        return nullptr;
    }
    return &items_[static_cast<size_t>(index)];
}

void TSerializableList::Delete(int index) {
    if (index >= 0 && index < Count()) {
        items_.erase(items_.begin() + index);
    }
}

void TSerializableList::WriteItem(const std::string&, int index, TSerializer& serializer) {
    if (TSerializable* item = Items(index)) {
        item->WriteTo(serializer);
    }
}

void TSerializableList::ReadItem(const std::string&, int index, TSerializer& serializer) {
    if (TSerializable* item = Items(index)) {
        item->ReadFrom(serializer);
    }
}

TSerializable* TSerializableList::Items(int index) const {
    if (index < 0 || index >= Count()) {
        return nullptr;
    }
    return items_[static_cast<size_t>(index)];
}

int TSerializableList::Add(TSerializable* record) {
    items_.push_back(record);
    return Count() - 1;
}

void TSerializableList::ClearFreeingItems() {
    bool owned = OwnsItems;
    OwnsItems = true;
    try {
        Clear();
    } catch (...) {
        OwnsItems = owned;
        throw;
    }
    OwnsItems = owned;
}

void TSerializableList::Finalize() {
    Clear();
}

} // namespace ostrel
