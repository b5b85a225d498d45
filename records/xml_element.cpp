#include "records/xml_element.h"

#include "records/xml_cdata_section.h"
#include "records/xml_comment_section.h"
#include "records/xml_node_arena.h"
#include "records/xml_text.h"

namespace ostrel {

namespace {

// Records have a handful to a few dozen fields; one allocation serves most.
constexpr size_t kFirstChildCapacity = 16;

} // namespace

TXMLElement::TXMLElement() = default;

TXMLElement::TXMLElement(std::string_view nameText, std::string text) : text_(std::move(text)) {
    SetNameText(nameText);
}

TXMLElement::~TXMLElement() {
    Clear();
    if (!inArena_) {
        delete arena_;
    }
}

void* TXMLElement::operator new(size_t size) {
    return ::operator new(size);
}

void TXMLElement::operator delete(void* block) {
    ::operator delete(block);
}

void* TXMLElement::operator new(size_t size, TXMLNodeArena& arena) {
    return size <= arena.BlockSize() ? arena.Allocate() : throw std::bad_alloc();
}

void TXMLElement::operator delete(void* block, TXMLNodeArena& arena) {
    arena.Release(block);
}

void TXMLElement::operator delete(TXMLElement* element, std::destroying_delete_t) {
    TXMLNodeArena* arena = element->inArena_ ? element->arena_ : nullptr;
    element->~TXMLElement();
    if (arena != nullptr) {
        arena->Release(element);
    } else {
        ::operator delete(element);
    }
}

TXMLNodeArena& TXMLElement::ChildArena() {
    if (arena_ == nullptr) {
        arena_ = new TXMLNodeArena(sizeof(TXMLElement));
    }
    return *arena_;
}

template <class T> T* TXMLElement::NewChild() {
    static_assert(sizeof(T) == sizeof(TXMLElement), "arena blocks hold plain elements");
    TXMLNodeArena& arena = ChildArena();
    T* child = new (arena) T();
    child->arena_ = &arena;
    child->inArena_ = true;
    try {
        child->Initialize();
    } catch (...) {
        child->Free();
        throw;
    }
    AdoptChild(child);
    return child;
}

template TXMLElement* TXMLElement::NewChild<TXMLElement>();
template TXMLCDataSection* TXMLElement::NewChild<TXMLCDataSection>();
template TXmlCommentSection* TXMLElement::NewChild<TXmlCommentSection>();

void TXMLElement::SetNameText(std::string_view nameText) {
    name_ = ElementNameOf(nameText);
    if (name_.size() < nameText.size()) {
        std::string_view attributeText = nameText.substr(name_.size() + 1);
        if (!attributeText.empty()) {
            ParseAttributes(attributeText);
        }
    }
}

std::string_view TXMLElement::LocalName() const {
    std::string_view name = name_;
    size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

TXMLElement* TXMLElement::Child(int index) const {
    if (index < 0 || index >= ChildCount()) {
        return nullptr;
    }
    return (*children_)[static_cast<size_t>(index)];
}

TXMLElement* TXMLElement::FindChild(std::string_view name) const {
    return FindChildN(name, 0);
}

TXMLElement* TXMLElement::FindChildN(std::string_view name, int n) const {
    if (!children_) {
        return nullptr;
    }
    TXmlNameKey key(name);
    for (TXMLElement* child : *children_) {
        if (key.Matches(child->Name()) && n-- == 0) {
            return child;
        }
    }
    return nullptr;
}

int TXMLElement::CountChildren(std::string_view name) const {
    return static_cast<int>(FindChildren(name).size());
}

std::vector<TXMLElement*> TXMLElement::FindChildren(std::string_view name) const {
    std::vector<TXMLElement*> found;
    if (children_) {
        TXmlNameKey key(name);
        for (TXMLElement* child : *children_) {
            if (key.Matches(child->Name())) {
                found.push_back(child);
            }
        }
    }
    return found;
}

TXMLElement* TXMLElement::AdoptChild(TXMLElement* child) {
    TOwned<TXMLElement> owned(child);
    if (!children_) {
        children_ = std::make_unique<std::vector<TXMLElement*>>();
        children_->reserve(kFirstChildCapacity);
    }
    child->parent_ = this;
    child->WriteTypeAttributes = WriteTypeAttributes;
    child->OmitAttributes = OmitAttributes;
    child->UseXmlDateFormat = UseXmlDateFormat;
    child->ShareLocale(*this);
    children_->push_back(child);
    return owned.release();
}

TXMLElement* TXMLElement::AddChild(std::string_view nameText, std::string text) {
    TXMLElement* child = NewChild<TXMLElement>();
    child->SetNameText(nameText);
    child->text_ = std::move(text);
    return child;
}

TXMLElement* TXMLElement::SetChildText(std::string_view nameText, std::string text) {
    if (TXMLElement* child = FindChild(nameText)) {
        child->text_ = std::move(text);
        return child;
    }
    return AddChild(nameText, std::move(text));
}

std::string TXMLElement::ChildText(std::string_view name) const {
    TXMLElement* child = FindChild(name);
    return child ? child->text_ : std::string();
}

TXMLElement* TXMLElement::AddCData(std::string text) {
    TXMLElement* section = NewChild<TXMLCDataSection>();
    section->text_ = std::move(text);
    return section;
}

TXMLElement* TXMLElement::AddComment(std::string text) {
    TXMLElement* section = NewChild<TXmlCommentSection>();
    section->text_ = std::move(text);
    return section;
}

TXMLAttributes& TXMLElement::EnsureAttributes() {
    if (!attributes_) {
        attributes_ = MakeOwned<TXMLAttributes>();
    }
    return *attributes_;
}

const TXMLAttribute* TXMLElement::FindAttribute(std::string_view name) const {
    return attributes_ ? attributes_->Find(name) : nullptr;
}

std::string TXMLElement::AttributeValue(std::string_view name) const {
    return attributes_ ? attributes_->Value(name) : std::string();
}

void TXMLElement::ParseAttributes(std::string_view text) {
    if (attributes_) {
        attributes_->Clear();
    }
    while (!text.empty()) {
        size_t blank = text.find(' ');
        std::string_view piece = text.substr(0, blank);
        text = blank == std::string_view::npos ? std::string_view() : text.substr(blank + 1);
        if (piece.empty()) {
            continue;
        }
        size_t equals = piece.find('=');
        std::string_view name = piece.substr(0, equals);
        std::string_view value =
            equals == std::string_view::npos ? std::string_view() : piece.substr(equals + 1);
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
            value = value.substr(1, value.size() - 2);
        }
        EnsureAttributes().Add(std::string(name), std::string(value));
    }
}

void TXMLElement::Clear() {
    attributes_.reset();
    if (!children_) {
        return;
    }
    // Descendants are detached from their parents before they are freed, so
    // freeing never recurses however deep the tree is.
    std::vector<TXMLElement*> pending = std::move(*children_);
    children_.reset();
    while (!pending.empty()) {
        TXMLElement* node = pending.back();
        pending.pop_back();
        if (node->children_) {
            pending.insert(pending.end(), node->children_->begin(), node->children_->end());
            node->children_.reset();
        }
        node->Free();
    }
}

void TXMLElement::Finalize() {
    Clear();
    TSerializer::Finalize();
}

} // namespace ostrel
