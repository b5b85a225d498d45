/*
 * Builds and queries the element tree. A root owns a TXMLTreeStorage whose nodes hold names,
 * texts, options and children; a TXMLElement is made for a node lazily by ElementOf, placed in a
 * block of the tree's arena and cached in the node's Element field. Node-level helpers add, find
 * and set children without making elements, and only public methods that hand a child out call
 * ElementOf. Freeing goes through the destroying delete, which returns each element's memory to
 * the heap or the arena according to isRoot_.
 */
#include "records/xml_element.h"

#include "records/xml_cdata_section.h"
#include "records/xml_comment_section.h"
#include "records/xml_text.h"
#include "records/xml_tree_storage.h"

#include <memory>

namespace ostrel {

// The arena's blocks are sizeof(TXMLElement) bytes and ElementOf constructs any of the three
// classes in one, so the section classes may add no fields.
static_assert(sizeof(TXMLCDataSection) == sizeof(TXMLElement) &&
                  sizeof(TXmlCommentSection) == sizeof(TXMLElement),
              "the tree's element blocks hold every element class");

TXMLElement::TXMLElement() : TXMLElement(TXMLNodeKind::Element) {}

// The unique_ptr frees the storage if NewNode throws; ownership passes to tree_ only once the node
// is linked to this element.
TXMLElement::TXMLElement(TXMLNodeKind kind) : isRoot_(true) {
    auto tree = std::make_unique<TXMLTreeStorage>(sizeof(TXMLElement));
    node_ = tree->NewNode(kind, 0);
    node_->Element = this;
    tree_ = tree.release();
}

// Delegating first gives the element its tree and node before the name and text are stored.
TXMLElement::TXMLElement(std::string_view nameText, std::string_view text) : TXMLElement() {
    tree_->SetNameText(*node_, nameText);
    tree_->SetText(*node_, text);
}

// The options come from the node's bits, which AddChildNode and parsing copy from the parent
// through OptionsOf; setting node.Element makes ElementOf return this element from now on.
TXMLElement::TXMLElement(TXMLTreeStorage& tree, TXMLNode& node, TXMLElement* parent)
    : node_(&node), tree_(&tree), parent_(parent) {
    WriteTypeAttributes = (node.Options & kXmlWriteTypes) != 0;
    OmitAttributes = (node.Options & kXmlOmitAttributes) != 0;
    UseXmlDateFormat = (node.Options & kXmlDateFormat) != 0;
    if (parent != nullptr) {
        ShareLocale(*parent);
    }
    node.Element = this;
}

// Only a root owns its tree; the memory of other elements is the tree's.
TXMLElement::~TXMLElement() {
    if (isRoot_) {
        delete tree_;
    }
}

void* TXMLElement::operator new(size_t size) {
    return ::operator new(size);
}

void TXMLElement::operator delete(void* block) {
    ::operator delete(block);
}

// The arena is looked up before the destructor runs, since the element's fields must not be read
// after it.
void TXMLElement::operator delete(TXMLElement* element, std::destroying_delete_t) {
    TXMLNodeArena* arena = element->isRoot_ ? nullptr : &element->tree_->Elements();
    element->~TXMLElement();
    if (arena != nullptr) {
        arena->Release(element);
    } else {
        ::operator delete(element);
    }
}

TXMLElement* TXMLElement::ElementOf(TXMLNode* child) const {
    if (child->Element != nullptr) {
        return child->Element;
    }
    // Children keep a non-const parent pointer, though lookups that make them are const.
    auto* parent = const_cast<TXMLElement*>(this);
    TXMLNodeArena& arena = tree_->Elements();
    void* block = arena.Allocate();
    TXMLElement* element = nullptr;
    switch (child->Kind) {
    case TXMLNodeKind::CData:
        element = ::new (block) TXMLCDataSection(*tree_, *child, parent);
        break;
    case TXMLNodeKind::Comment:
        element = ::new (block) TXmlCommentSection(*tree_, *child, parent);
        break;
    case TXMLNodeKind::Element:
        element = ::new (block) TXMLElement(*tree_, *child, parent);
        break;
    }
    tree_->NoteElementMade();
    return element;
}

// The element's current flags, so a change to WriteTypeAttributes after creation reaches children
// added later.
uint8_t TXMLElement::ChildOptions() const {
    return static_cast<uint8_t>((WriteTypeAttributes ? kXmlWriteTypes : 0) |
                                (OmitAttributes ? kXmlOmitAttributes : 0) |
                                (UseXmlDateFormat ? kXmlDateFormat : 0));
}

// A node with an element uses the element's live flags; otherwise the bits it took when it was
// made.
uint8_t TXMLElement::OptionsOf(const TXMLNode& node) {
    return node.Element != nullptr ? node.Element->ChildOptions() : node.Options;
}

// The bit SetNameText gives for the child's name is handed to AppendChild along with the child.
TXMLNode* TXMLElement::AddChildNode(TXMLNode& parent, TXMLNodeKind kind, std::string_view nameText,
                                    std::string_view text) const {
    TXMLNode* child = tree_->NewNode(kind, OptionsOf(parent));
    const uint64_t nameBit = tree_->SetNameText(*child, nameText);
    tree_->SetText(*child, text);
    tree_->AppendChild(parent, child, nameBit);
    return child;
}

// For example "xsi:type" gives "type", and "a:b:c" gives "b:c".
std::string_view TXMLElement::LocalName() const {
    std::string_view name = Name();
    size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

void TXMLElement::SetText(std::string_view text) {
    tree_->SetText(*node_, text);
}

TXMLElement* TXMLElement::Child(int index) const {
    if (index < 0 || index >= ChildCount()) {
        return nullptr;
    }
    return ElementOf(node_->Children[index]);
}

// n is counted down at each match, so n = 1 returns the second match; a negative n never reaches 0
// and gives null.
TXMLNode* TXMLElement::FindChildNode(const TXMLNode& parent, std::string_view name, int n) {
    TXmlNameKey key(name);
    for (uint32_t i = 0; i < parent.ChildCount; ++i) {
        TXMLNode* child = parent.Children[i];
        if (key.Matches(child->Name()) && n-- == 0) {
            return child;
        }
    }
    return nullptr;
}

TXMLElement* TXMLElement::FindChild(std::string_view name) const {
    return FindChildN(name, 0);
}

TXMLElement* TXMLElement::FindChildN(std::string_view name, int n) const {
    TXMLNode* child = FindChildNode(*node_, name, n);
    return child != nullptr ? ElementOf(child) : nullptr;
}

int TXMLElement::CountChildren(std::string_view name) const {
    TXmlNameKey key(name);
    int count = 0;
    for (uint32_t i = 0; i < node_->ChildCount; ++i) {
        count += key.Matches(node_->Children[i]->Name()) ? 1 : 0;
    }
    return count;
}

std::vector<TXMLElement*> TXMLElement::FindChildren(std::string_view name) const {
    std::vector<TXMLElement*> found;
    TXmlNameKey key(name);
    for (uint32_t i = 0; i < node_->ChildCount; ++i) {
        TXMLNode* child = node_->Children[i];
        if (key.Matches(child->Name())) {
            found.push_back(ElementOf(child));
        }
    }
    return found;
}

TXMLElement* TXMLElement::AddChild(std::string_view nameText, std::string_view text) {
    return ElementOf(AddChildNode(*node_, TXMLNodeKind::Element, nameText, text));
}

TXMLNode* TXMLElement::SetChildTextNode(TXMLNode& parent, std::string_view nameText,
                                        std::string_view text) const {
    // Records write each field once: the search is mostly known to find
    // nothing without looking at the children.
    if (!tree_->MayHoldChild(parent, tree_->ChildNameBit(nameText))) {
        return AddChildNode(parent, TXMLNodeKind::Element, nameText, text);
    }
    // Passing the bit test does not prove a match, so the children are still searched.
    if (TXMLNode* child = FindChildNode(parent, nameText)) {
        tree_->SetText(*child, text);
        return child;
    }
    return AddChildNode(parent, TXMLNodeKind::Element, nameText, text);
}

TXMLElement* TXMLElement::SetChildText(std::string_view nameText, std::string_view text) {
    return ElementOf(SetChildTextNode(*node_, nameText, text));
}

// Copied, since the view into tree memory is valid only until the text changes.
std::string TXMLElement::ChildText(std::string_view name) const {
    TXMLNode* child = FindChildNode(*node_, name);
    return child ? std::string(child->TextView()) : std::string();
}

TXMLElement* TXMLElement::AddCData(std::string_view text) {
    return ElementOf(AddChildNode(*node_, TXMLNodeKind::CData, {}, text));
}

TXMLElement* TXMLElement::AddComment(std::string_view text) {
    return ElementOf(AddChildNode(*node_, TXMLNodeKind::Comment, {}, text));
}

TXMLAttributes* TXMLElement::Attributes() const {
    return tree_->ParsedAttributes(*node_);
}

TXMLAttributes& TXMLElement::EnsureAttributes() {
    if (TXMLAttributes* set = Attributes()) {
        return *set;
    }
    // ReplaceAttributes runs while set still owns the object, so it is freed if that call throws;
    // afterwards the tree holds it.
    TOwned<TXMLAttributes> set = MakeOwned<TXMLAttributes>();
    tree_->ReplaceAttributes(*node_, set.get());
    return *set.release();
}

const TXMLAttribute* TXMLElement::FindAttribute(std::string_view name) const {
    TXMLAttributes* set = Attributes();
    return set ? set->Find(name) : nullptr;
}

std::string TXMLElement::AttributeValue(std::string_view name) const {
    TXMLAttributes* set = Attributes();
    return set ? set->Value(name) : std::string();
}

// An existing set is emptied and kept even when text yields nothing; a new set is kept only when
// it got attributes, so Attributes stays null for empty text.
void TXMLElement::ParseAttributes(std::string_view text) {
    if (TXMLAttributes* set = Attributes()) {
        set->Clear();
        set->AddFromText(text);
        return;
    }
    TOwned<TXMLAttributes> set = MakeOwned<TXMLAttributes>();
    set->AddFromText(text);
    if (set->Count() > 0) {
        tree_->ReplaceAttributes(*node_, set.release());
    }
}

void TXMLElement::Clear() {
    // node_ is null once DetachFromTree has run, and then nothing is cleared.
    if (node_ != nullptr) {
        tree_->ClearNode(*node_);
    }
}

void TXMLElement::Finalize() {
    // A root clears its whole tree through ClearTree; any other element frees only what Clear
    // frees, leaving its node in place.
    if (isRoot_) {
        tree_->ClearTree(*node_);
    } else {
        Clear();
    }
    TSerializer::Finalize();
}

} // namespace ostrel
