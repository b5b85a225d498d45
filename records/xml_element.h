// TXMLElement: an in-memory XML element tree that is also a serialiser.
// Records write their fields into an element (each field a child element) and
// read them back from one; the tree renders itself as XML text into a text
// serialiser and parses itself from one.
#pragma once

#include "records/serializer.h"
#include "records/xml_attributes.h"

#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

class TXMLNodeArena;
class TXMLTextSerializer;

class TXMLElement : public TSerializer {
    OSTREL_SERIALIZABLE_CLASS(TXMLElement, TSerializer)
public:
    // Nesting depth beyond which parsing stops with an error; the root is
    // level 1.
    static constexpr int kMaxDepth = 10000;

    TXMLElement();
    // The part of `nameText` before its first blank is the name; the rest,
    // when not empty, is parsed as attribute text (ParseAttributes).
    explicit TXMLElement(std::string_view nameText, std::string text = {});

    // Elements made by their parent live in the arena of the tree, which the
    // root owns; all others (roots) on the heap. Freeing an element, however
    // it is reached, destroys it and gives its memory back to where it came
    // from.
    static void* operator new(size_t size);
    static void operator delete(void* block);
    static void* operator new(size_t size, TXMLNodeArena& arena);
    static void operator delete(void* block, TXMLNodeArena& arena);
    static void operator delete(TXMLElement* element, std::destroying_delete_t);

    // The name as written in a tag, possibly with a namespace prefix.
    const std::string& Name() const { return name_; }
    // The part after the first ":" (the whole name when there is none).
    std::string_view LocalName() const;
    // The element's own character content, unescaped.
    const std::string& Text() const { return text_; }
    void SetText(std::string text) { text_ = std::move(text); }
    // The element this one is a child of; null for a root.
    TXMLElement* Parent() const { return parent_; }

    // Children, in order: elements and sections. An element that has a
    // children list, even an empty one, renders a closing tag.
    bool HasChildList() const { return children_ != nullptr; }
    int ChildCount() const { return children_ ? static_cast<int>(children_->size()) : 0; }
    // Null outside 0..ChildCount-1.
    TXMLElement* Child(int index) const;

    // Child lookup by the part of `name` before its first blank: compared with
    // each child's full Name when that part contains ":", otherwise with its
    // LocalName; exact and case-sensitive. FindChildN gives the n-th match
    // counting from 0.
    TXMLElement* FindChild(std::string_view name) const;
    TXMLElement* FindChildN(std::string_view name, int n) const;
    int CountChildren(std::string_view name) const;
    // Every match, in order.
    std::vector<TXMLElement*> FindChildren(std::string_view name) const;

    // Appends a new child made from a name text; the child takes this
    // element's serialiser options and locale.
    TXMLElement* AddChild(std::string_view nameText, std::string text = {});
    // Sets the text of the first matching child, or appends a new child.
    TXMLElement* SetChildText(std::string_view nameText, std::string text);
    // The text of the first matching child; empty when there is none.
    std::string ChildText(std::string_view name) const;
    // Appends a CDATA section or a comment holding `text`.
    TXMLElement* AddCData(std::string text);
    TXMLElement* AddComment(std::string text);

    // The attribute set; null until the first attribute is made.
    TXMLAttributes* Attributes() const { return attributes_.get(); }
    TXMLAttributes& EnsureAttributes();
    // Exact, case-sensitive attribute name; null or empty when absent.
    const TXMLAttribute* FindAttribute(std::string_view name) const;
    std::string AttributeValue(std::string_view name) const;
    // Drops the attributes and parses new ones from attribute text: pieces
    // separated by blanks, each "name=value" or a bare name; a value enclosed
    // in double quotes loses them. Values therefore cannot hold blanks.
    void ParseAttributes(std::string_view text);

    // Frees all children and the attribute set. Works without recursion, so
    // a tree of any depth can be freed.
    virtual void Clear();
    void Finalize() override;

    // Renders the tree as XML text through the serialiser's Write and
    // WriteLine at the current IndentLevel. Works without recursion for
    // plain elements; sections and other subclasses render themselves.
    void WriteTo(TSerializer& serializer) override;
    // Parses one element, with everything inside it, from an XML text
    // serialiser's tokens; new children are appended after existing ones.
    // Errors raise EPortalServiceError through the serialiser's Error. Other
    // serialisers supply no tokens; nothing is read from them.
    void ReadFrom(TSerializer& serializer) override;

    // The element as a serialiser (records write their fields into it).
    bool HasValue(const std::string& name) override;
    void ReadString(const std::string& name, std::string& value) override;
    // One search for the child, whose text is converted without a copy.
    void ReadWideString(const std::string& name, WideString& value) override;
    void WriteString(const std::string& name, const std::string& value) override;
    void ReadObject(const std::string& name, TSerializable* record) override;
    void WriteObject(const std::string& name, TSerializable* record) override;
    TSerializable* ReadTypedObject(const std::string& name,
                                   const TSerializableClass& base) override;
    void WriteTypedObject(const std::string& name, TSerializable* record) override;
    void WriteArray(const std::string& name, TSerializableList* list) override;
    void ReadArray(const std::string& name, TSerializableList* list) override;
    void ReadList(const std::string& name, TSerializableList* list) override;
    void WriteList(const std::string& name, TSerializableList* list) override;
    void ReadTypedList(const std::string& name, TSerializableList* list) override;
    void WriteTypedList(const std::string& name, TSerializableList* list) override;
    void ReadStrings(const std::string& name, TStrings& strings) override;
    void WriteStrings(const std::string& name, const TStrings& strings) override;
    void WriteStringArray(const std::string& name, const TStrings& strings) override;
    void ReadStringArray(const std::string& name, TStrings& strings) override;

protected:
    ~TXMLElement() override;
    // Appends a child made by the caller; the element takes ownership and
    // gives the child its serialiser options and locale.
    TXMLElement* AdoptChild(TXMLElement* child);

private:
    // The arena that this element's children come from: the tree's, or for
    // a root one it makes on first use and owns.
    TXMLNodeArena& ChildArena();
    // A new child of class T made in the tree's arena and appended.
    template <class T> T* NewChild();
    void SetNameText(std::string_view nameText);
    // One step of rendering: the opening line, and the closing one when the
    // element has no children list. True when the children come next. `level`
    // is the IndentLevel, passed on to save looking it up.
    bool WriteOpening(TSerializer& serializer, std::string& line, int& level);
    void WriteClosing(TSerializer& serializer, std::string& line, int& level);
    // Parsing: the start tag of this element (true when content follows),
    // then the content of all open elements.
    bool ReadStartTag(TXMLTextSerializer& source);
    void Parse(TXMLTextSerializer& source);
    // The class named by the xsi:type of the first child called `name`.
    const TSerializableClass& ResolveClass(std::string_view name,
                                           const TSerializableClass& base) const;
    std::string TypedNameText(std::string_view name, const TSerializable* record) const;

    std::string name_;
    std::string text_;
    TOwned<TXMLAttributes> attributes_;
    std::unique_ptr<std::vector<TXMLElement*>> children_;
    TXMLElement* parent_ = nullptr;
    TXMLNodeArena* arena_ = nullptr;
    // Whether this element's memory is a block of arena_ (otherwise the
    // element owns arena_, when it has one).
    bool inArena_ = false;

public:
    // Set on elements written for typed objects and typed list entries: their
    // xsi:type attribute is rendered even without WriteTypeAttributes. Kept
    // last, beside the flag above, to keep the element small.
    bool TypedElement = false;
};

} // namespace ostrel
