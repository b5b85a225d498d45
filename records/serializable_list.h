// TSerializableList: a list of records of one item class, owning its entries
// or not.
#pragma once

#include "records/serializable.h"

#include <string>
#include <vector>

namespace ostrel {

class TSerializableList : public TSerializable {
    OSTREL_SERIALIZABLE_CLASS(TSerializableList, TSerializable)
public:
    TSerializableList() = default;
    // The CreateForClass constructor.
    TSerializableList(const TSerializableClass& itemClass, bool ownsItems);
    // CreateForClass through the record constructor.
    static TSerializableList* CreateForClass(const TSerializableClass& itemClass, bool ownsItems);

    // Frees every entry first when OwnsItems, then empties the list.
    virtual void Clear();
    // Appends a new ItemClass instance; nothing (and null) without ItemClass.
    virtual TSerializable* AddNew();
    // Address of the entry; null outside 0..Count-1.
    virtual TSerializable** ItemPointer(int index);
    // Removes the entry without freeing it; an index out of range does nothing.
    virtual void Delete(int index);
    // The entry writes itself to / reads itself from the serialiser; the name
    // is not used.
    virtual void WriteItem(const std::string& name, int index, TSerializer& serializer);
    virtual void ReadItem(const std::string& name, int index, TSerializer& serializer);

    int Count() const { return static_cast<int>(items_.size()); }
    // Null outside 0..Count-1.
    TSerializable* Items(int index) const;
    // Appends, returns the index.
    int Add(TSerializable* record);

    // Clear that frees the entries whatever OwnsItems says (used by the
    // element tree's list readers).
    void ClearFreeingItems();

    // Destruction runs Clear, so an owning list frees its entries.
    void Finalize() override;

    const TSerializableClass* ItemClass = &TSerializable::StaticClass();
    bool OwnsItems = false;

private:
    std::vector<TSerializable*> items_;
};

} // namespace ostrel
