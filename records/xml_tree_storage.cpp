/*
 * Stores a parsed XML tree. Nodes come from a fixed-size pool, while texts and child arrays come
 * from the texts_ arena. Each element name is interned once in an open-addressing hash table, so
 * nodes share one copy of every name text. Each name slot also holds one bit chosen by the hash of
 * its local name, and a parent keeps the OR of its children's bits in the word just before its
 * child array, as a filter of the names its children may have. Counters of live elements and
 * attribute sets let ClearTree drop a plain tree without visiting its nodes.
 */
#include "records/xml_tree_storage.h"

#include "records/xml_attributes.h"
#include "records/xml_element.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace ostrel {

namespace {

// The name table starts at 16 slots and only doubles, so its size stays a power of two and `&
// mask` serves as the modulo.
constexpr size_t kFirstNameSlots = 16;
// The capacity given to a child list that grows by one child.
constexpr size_t kFirstChildCapacity = 4;

// Sizes are kept as uint32_t; a larger value throws length_error instead of being truncated.
uint32_t CheckedSize(size_t size) {
    if (size > std::numeric_limits<uint32_t>::max()) {
        throw std::length_error("XML text longer than 4 GB");
    }
    return static_cast<uint32_t>(size);
}

// A hash of a short text, eight bytes at a time.
uint32_t HashText(std::string_view text) {
    // The length is mixed in first, so texts that differ only by trailing zero bytes in the tail
    // still hash differently.
    uint64_t hash = 0x9E3779B97F4A7C15ull ^ text.size();
    const char* data = text.data();
    size_t size = text.size();
    while (size >= 8) {
        uint64_t word;
        std::memcpy(&word, data, 8);
        hash = (hash ^ word) * 0xFF51AFD7ED558CCDull;
        hash ^= hash >> 32;
        data += 8;
        size -= 8;
    }
    // The last 0 to 7 bytes are copied into a zeroed word, so no byte past the text is read.
    uint64_t tail = 0;
    std::memcpy(&tail, data, size);
    hash = (hash ^ tail) * 0xC4CEB9FE1A85EC53ull;
    return static_cast<uint32_t>(hash ^ (hash >> 29));
}

} // namespace

TXMLTreeStorage::TXMLTreeStorage(size_t elementSize)
    : nodes_(sizeof(TXMLNode)), elements_(elementSize) {}

TXMLTreeStorage::~TXMLTreeStorage() = default;

TXMLNode* TXMLTreeStorage::NewNode(TXMLNodeKind kind, uint8_t options) {
    auto* node = static_cast<TXMLNode*>(nodes_.Allocate());
    *node = TXMLNode{};
    // NameText is never null, even for a node without a name.
    node->NameText = "";
    node->Kind = kind;
    node->Options = options;
    return node;
}

void TXMLTreeStorage::FreeNode(TXMLNode* node) {
    if (node->Element != nullptr) {
        // elementsMade_ counts live elements; ClearTree takes its fast path only when it is zero.
        --elementsMade_;
        node->Element->DetachFromTree();
        node->Element->Free();
    }
    ReplaceAttributes(*node, nullptr);
    nodes_.Release(node);
}

void TXMLTreeStorage::ClearTree(TXMLNode& root) {
    // With no elements and no attribute sets alive, only the root's child fields are reset and the
    // descendants are not visited.
    if (elementsMade_ == 0 && attributeSets_ == 0) {
        root.Children = nullptr;
        root.ChildCount = 0;
        root.ChildCapacity = 0;
        root.HasChildList = false;
        return;
    }
    ClearNode(root);
}

void TXMLTreeStorage::ClearNode(TXMLNode& node) {
    ReplaceAttributes(node, nullptr);
    if (node.ChildCount == 0) {
        node.HasChildList = false;
        return;
    }
    // Descendants are taken off their parents before they are freed, so
    // freeing never recurses however deep the tree is.
    std::vector<TXMLNode*> pending(node.Children, node.Children + node.ChildCount);
    node.Children = nullptr;
    node.ChildCount = 0;
    node.ChildCapacity = 0;
    node.HasChildList = false;
    while (!pending.empty()) {
        TXMLNode* next = pending.back();
        pending.pop_back();
        pending.insert(pending.end(), next->Children, next->Children + next->ChildCount);
        FreeNode(next);
    }
}

const TXMLTreeStorage::TNameSlot& TXMLTreeStorage::Intern(std::string_view nameText) {
    // The table grows before it would be more than half full, so probing always meets an empty
    // slot. On the first call the table has 0 slots, 2 > 0 holds, and it grows to 16.
    if (2 * (nameCount_ + 1) > names_.size()) {
        GrowNames();
    }
    // The name found last is checked first, then the name that followed it last time, so a
    // repeated sequence of names is found without hashing.
    const TNameSlot& last = names_[lastName_];
    if (Holds(last, nameText)) {
        return last;
    }
    if (last.Next != 0 && Holds(names_[last.Next - 1], nameText)) {
        lastName_ = last.Next - 1;
        return names_[lastName_];
    }
    const uint32_t hash = HashText(nameText);
    const size_t mask = names_.size() - 1;
    // This is linear probing: an empty slot ends the search and takes the new name.
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        TNameSlot& slot = names_[i];
        if (slot.Text == nullptr) {
            std::string_view stored = texts_.Copy(nameText);
            const size_t blank = nameText.find(' ');
            const bool typesOnly =
                blank != std::string_view::npos &&
                TXMLAttributes::HoldsOnlyTypeAttributes(nameText.substr(blank + 1));
            // The local name is the text before the first blank, with any prefix up to ':'
            // removed: "x:item id=\"1\"" gives "item".
            std::string_view local = nameText.substr(0, blank);
            if (const size_t colon = local.find(':'); colon != std::string_view::npos) {
                local.remove_prefix(colon + 1);
            }
            // An empty name is stored as "" rather than null, because a null Text marks an empty
            // slot.
            slot = {stored.empty() ? "" : stored.data(),
                    CheckedSize(stored.size()),
                    hash,
                    typesOnly,
                    uint64_t{1} << (HashText(local) & 63),
                    0};
            ++nameCount_;
            return Found(i);
        }
        if (slot.Hash == hash && slot.Size == nameText.size() &&
            std::memcmp(slot.Text, nameText.data(), nameText.size()) == 0) {
            return Found(i);
        }
    }
}

bool TXMLTreeStorage::Holds(const TNameSlot& slot, std::string_view nameText) {
    return slot.Text != nullptr && slot.Size == nameText.size() &&
           std::memcmp(slot.Text, nameText.data(), nameText.size()) == 0;
}

const TXMLTreeStorage::TNameSlot& TXMLTreeStorage::Found(size_t slot) {
    // Links the previously found slot to this one. Next holds the slot index plus 1, so 0 means no
    // successor.
    if (names_[lastName_].Text != nullptr) {
        names_[lastName_].Next = slot + 1;
    }
    lastName_ = slot;
    return names_[slot];
}

void TXMLTreeStorage::GrowNames() {
    // Slots move: the names that came after others are learnt anew.
    lastName_ = 0;
    std::vector<TNameSlot> old = std::move(names_);
    names_.assign(old.empty() ? kFirstNameSlots : 2 * old.size(), TNameSlot{});
    const size_t mask = names_.size() - 1;
    for (const TNameSlot& slot : old) {
        if (slot.Text != nullptr) {
            size_t i = slot.Hash & mask;
            while (names_[i].Text != nullptr) {
                i = (i + 1) & mask;
            }
            names_[i] = slot;
            names_[i].Next = 0;
        }
    }
}

uint64_t TXMLTreeStorage::ChildNameBit(std::string_view nameText) {
    // An empty name sets every bit, so the filter can never rule it out.
    return nameText.empty() ? ~uint64_t{0} : Intern(nameText).LocalNameBit;
}

uint64_t TXMLTreeStorage::SetNameText(TXMLNode& node, std::string_view nameText) {
    if (nameText.empty()) {
        node.NameText = "";
        node.NameSize = 0;
        node.NameTextSize = 0;
        return ~uint64_t{0};
    }
    const TNameSlot& slot = Intern(nameText);
    node.NameText = slot.Text;
    node.NameTextSize = slot.Size;
    // NameSize covers the name up to the first blank and NameTextSize the whole stored text: "item
    // id=\"3\"" gives 4 and 11.
    node.NameSize = static_cast<uint32_t>(std::min(nameText.find(' '), nameText.size()));
    node.TypeAttributesOnly = slot.TypeAttributesOnly;
    return slot.LocalNameBit;
}

void TXMLTreeStorage::Rename(TXMLNode& node, std::string_view name) {
    namesChanged_ = true;
    // Attributes still held in the old name text are parsed into a set first, so they survive when
    // the new name replaces that text.
    ParsedAttributes(node);
    SetNameText(node, name);
}

std::string_view TXMLTreeStorage::StoredText(std::string_view text) {
    CheckedSize(text.size());
    return texts_.Copy(text);
}

void TXMLTreeStorage::SetText(TXMLNode& node, std::string_view text) {
    if (text.empty()) {
        node.TextSize = 0;
        return;
    }
    if (text.size() <= node.TextSize) {
        // The old text's bytes serve the new one.
        std::memmove(const_cast<char*>(node.Text), text.data(), text.size());
    } else {
        node.Text = StoredText(text).data();
    }
    node.TextSize = static_cast<uint32_t>(text.size());
}

void TXMLTreeStorage::AppendText(TXMLNode& node, std::string_view text) {
    if (text.empty()) {
        return;
    }
    if (node.TextSize == 0) {
        SetText(node, text);
        return;
    }
    // The joined text is written to a new arena block; the old bytes are left where they are.
    const size_t size = CheckedSize(node.TextSize + text.size());
    auto* joined = static_cast<char*>(texts_.Allocate(size));
    std::memcpy(joined, node.Text, node.TextSize);
    std::memcpy(joined + node.TextSize, text.data(), text.size());
    node.Text = joined;
    node.TextSize = static_cast<uint32_t>(size);
}

TXMLAttributes* TXMLTreeStorage::ParsedAttributes(TXMLNode& node) {
    std::string_view text = node.AttributeText();
    if (!text.empty()) {
        TOwned<TXMLAttributes> set = MakeOwned<TXMLAttributes>();
        set->AddFromText(text);
        // The name text keeps only the name: the set replaces its attributes.
        node.NameTextSize = node.NameSize;
        // An empty set is not kept, but the name text has already been cut to the name.
        if (set->Count() > 0) {
            ReplaceAttributes(node, set.release());
        }
    }
    return node.Attributes;
}

void TXMLTreeStorage::ReplaceAttributes(TXMLNode& node, TXMLAttributes* set) {
    // Whenever a set is attached or removed, the name text is cut to the bare name, so attributes
    // are never held both in the text and in a set.
    node.NameTextSize = node.NameSize;
    if (node.Attributes == set) {
        return;
    }
    if (node.Attributes != nullptr) {
        // attributeSets_ counts the sets held; ClearTree's fast path needs it to be zero.
        --attributeSets_;
        node.Attributes->Free();
    }
    node.Attributes = set;
    if (set != nullptr) {
        ++attributeSets_;
    }
}

void TXMLTreeStorage::AppendChildren(TXMLNode& parent, TXMLNode* const* children, size_t count,
                                     uint64_t nameBits) {
    static_assert(sizeof(TXMLNode*) == sizeof(uint64_t), "a child slot holds the name bits");
    if (count == 0) {
        return;
    }
    parent.HasChildList = true;
    const size_t needed = parent.ChildCount + count;
    if (needed > parent.ChildCapacity) {
        // Appending a single child doubles the capacity, to at least 4, while a batch gets exactly
        // the room it needs. For example, a full list of 4 plus one child gets capacity 8, and 9
        // words are allocated.
        size_t capacity =
            count == 1 ? std::max(kFirstChildCapacity, 2 * size_t{parent.ChildCapacity}) : needed;
        capacity = std::max(capacity, needed);
        auto** grown =
            static_cast<TXMLNode**>(texts_.Allocate((capacity + 1) * sizeof(TXMLNode*))) + 1;
        uint64_t bits = 0;
        if (parent.ChildCount > 0) {
            std::memcpy(grown, parent.Children, parent.ChildCount * sizeof(TXMLNode*));
            bits = ChildNameBits(parent);
        }
        std::memcpy(grown - 1, &bits, sizeof bits);
        parent.Children = grown;
        parent.ChildCapacity = CheckedSize(capacity);
    }
    // ORs the new children's bits into the filter word; the children's pointers follow after the
    // existing ones.
    const uint64_t bits = ChildNameBits(parent) | nameBits;
    std::memcpy(parent.Children - 1, &bits, sizeof bits);
    std::memcpy(parent.Children + parent.ChildCount, children, count * sizeof(TXMLNode*));
    parent.ChildCount = static_cast<uint32_t>(needed);
}

} // namespace ostrel
