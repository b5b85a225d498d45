// TXMLTreeStorage: the memory of one element tree, owned by its root. Nodes
// come from a block arena, names, texts and child arrays from a text arena;
// each distinct name text is stored once. The TXMLElement serialisers of the
// tree's elements are made from a block arena of their own.
#pragma once

#include "records/xml_node.h"
#include "records/xml_node_arena.h"
#include "records/xml_text_arena.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

class TXMLTreeStorage {
public:
    // elementSize: the size of the largest TXMLElement class made for a node.
    explicit TXMLTreeStorage(size_t elementSize);
    ~TXMLTreeStorage();
    TXMLTreeStorage(const TXMLTreeStorage&) = delete;
    TXMLTreeStorage& operator=(const TXMLTreeStorage&) = delete;

    // A node of the kind with no name, text or children.
    TXMLNode* NewNode(TXMLNodeKind kind, uint8_t options);
    // Frees every descendant of node, with their serialisers and attribute
    // sets, and node's own attributes; node is left without a children list.
    // Works without recursion, so a tree of any depth can be cleared.
    void ClearNode(TXMLNode& node);

    // The part of nameText before its first blank becomes the name, the rest
    // the attribute text. The text is stored once per distinct name text.
    // Returns the name's bit (see ChildNameBit).
    uint64_t SetNameText(TXMLNode& node, std::string_view nameText);
    // A bit standing for the local name (after the first ":") of the element
    // name of nameText; every bit for an empty name text. An element's child
    // list notes the bits of the children added to it, so that a child
    // search can tell at once that no child has a name.
    uint64_t ChildNameBit(std::string_view nameText);
    // False when no child of parent can match a name of that bit.
    bool MayHoldChild(const TXMLNode& parent, uint64_t bit) const {
        return parent.ChildCount > 0 && (namesChanged_ || (ChildNameBits(parent) & bit) != 0);
    }
    // node takes the name text of another node of the tree.
    static void ShareNameText(TXMLNode& node, const TXMLNode& from) {
        node.NameText = from.NameText;
        node.NameSize = from.NameSize;
        node.NameTextSize = from.NameTextSize;
        node.TypeAttributesOnly = from.TypeAttributesOnly;
    }
    // A new name for an element that keeps its attributes: attribute text is
    // parsed into a set first. The child name bits of the tree no longer
    // hold from then on (a renamed node's parent is not known here).
    void Rename(TXMLNode& node, std::string_view name);
    void SetText(TXMLNode& node, std::string_view text);
    void AppendText(TXMLNode& node, std::string_view text);

    // The attribute set of node, parsed from its attribute text when it has
    // not been yet; null when there are no attributes.
    TXMLAttributes* ParsedAttributes(TXMLNode& node);
    // Replaces node's attributes by set (owned from then on; may be null).
    void ReplaceAttributes(TXMLNode& node, TXMLAttributes* set);

    // Appends a child whose name has the bits given.
    void AppendChild(TXMLNode& parent, TXMLNode* child, uint64_t nameBits) {
        AppendChildren(parent, &child, 1, nameBits);
    }
    // Appends count children at once (none: nothing changes, no children
    // list is made); a list made here holds exactly the children it has, a
    // list grown one child at a time doubles. Without the bits of their
    // names, a search looks at every child.
    void AppendChildren(TXMLNode& parent, TXMLNode* const* children, size_t count,
                        uint64_t nameBits = ~uint64_t{0});

    // Frees the whole tree below root as the root goes; nothing needs
    // freeing one by one when no element and no attribute set was made.
    void ClearTree(TXMLNode& root);

    // Memory of the tree's TXMLElement serialisers; each one made is noted,
    // and the tree frees it with its node.
    TXMLNodeArena& Elements() { return elements_; }
    void NoteElementMade() { ++elementsMade_; }

    // Where the tree's serialisers convert a text before storing it.
    std::string& ConversionBuffer() { return conversion_; }

private:
    struct TNameSlot {
        const char* Text;
        uint32_t Size;
        uint32_t Hash;
        bool TypeAttributesOnly;
        uint64_t LocalNameBit;
        // The slot of the name looked up after this one last time, plus one
        // (0: none yet).
        size_t Next;
    };

    // The bits of a child list's names are kept in the slot before its
    // first child.
    static uint64_t ChildNameBits(const TXMLNode& parent) {
        uint64_t bits;
        std::memcpy(&bits, parent.Children - 1, sizeof bits);
        return bits;
    }

    const TNameSlot& Intern(std::string_view nameText);
    static bool Holds(const TNameSlot& slot, std::string_view nameText);
    // Makes slot the one found last, noting that it came after the one
    // before.
    const TNameSlot& Found(size_t slot);
    void GrowNames();
    void FreeNode(TXMLNode* node);
    std::string_view StoredText(std::string_view text);

    TXMLNodeArena nodes_;
    TXMLNodeArena elements_;
    TXMLTextArena texts_;
    std::vector<TNameSlot> names_;
    size_t nameCount_ = 0;
    // Elements (other than the root's) and attribute sets alive in the tree.
    size_t elementsMade_ = 0;
    size_t attributeSets_ = 0;
    // The slot found last. Records write a field's name twice (to search
    // and to add) and their fields in the same order each time, so a name is
    // mostly the one found last or the one that came after it last time.
    size_t lastName_ = 0;
    bool namesChanged_ = false;
    std::string conversion_;
};

} // namespace ostrel
