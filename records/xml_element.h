// TXMLElement: an in-memory XML element tree that is also a serialiser.
// Records write their fields into an element (each field a child element) and
// read them back from one; the tree renders itself as XML text into a text
// serialiser and parses itself from one.
//
// The tree is stored as small nodes (TXMLNode) in memory that the root owns;
// a TXMLElement is made for a node when it is first handed out (a child
// found, added or read through), and lives as long as its node. Names and
// texts are views into the tree's memory, valid until they change or the
// element goes.
#pragma once

#include "records/serializer.h"
#include "records/xml_attributes.h"
#include "records/xml_node.h"

#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

class TXMLTextSerializer;
class TXMLTreeStorage;

class TXMLElement : public TSerializer {
    OSTREL_SERIALIZABLE_CLASS(TXMLElement, TSerializer)
public:
    // Nesting depth beyond which parsing stops with an error; the root is
    // level 1.
    static constexpr int kMaxDepth = 10000;

    // A root: the element of a tree of its own.
    TXMLElement();
    // The part of `nameText` before its first blank is the name; the rest,
    // when not empty, is the attribute text (see ParseAttributes).
    explicit TXMLElement(std::string_view nameText, std::string_view text = {});

    // Roots live on the heap, the elements of their trees in the tree's
    // memory. Freeing an element, however it is reached, destroys it and
    // gives its memory back to where it came from.
    static void* operator new(size_t size);
    static void operator delete(void* block);
    static void operator delete(TXMLElement* element, std::destroying_delete_t);

    // The name as written in a tag, possibly with a namespace prefix.
    std::string_view Name() const { return node_->Name(); }
    // The part after the first ":" (the whole name when there is none).
    std::string_view LocalName() const;
    // The element's own character content, unescaped.
    std::string_view Text() const { return node_->TextView(); }
    void SetText(std::string_view text);
    // The element this one is a child of; null for a root.
    TXMLElement* Parent() const { return parent_; }

    // Children, in order: elements and sections. An element that has a
    // children list, even an empty one, renders a closing tag.
    bool HasChildList() const { return node_->HasChildList; }
    int ChildCount() const { return static_cast<int>(node_->ChildCount); }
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
    TXMLElement* AddChild(std::string_view nameText, std::string_view text = {});
    // Sets the text of the first matching child, or appends a new child.
    TXMLElement* SetChildText(std::string_view nameText, std::string_view text);
    // The text of the first matching child; empty when there is none.
    std::string ChildText(std::string_view name) const;
    // Appends a CDATA section or a comment holding `text`.
    TXMLElement* AddCData(std::string_view text);
    TXMLElement* AddComment(std::string_view text);

    // The attribute set; null until the first attribute is made.
    TXMLAttributes* Attributes() const;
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
    // WriteLine at the current IndentLevel. Works without recursion.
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
    // The text is converted in the tree's conversion buffer, not a new string.
    void WriteWideString(const std::string& name, const WideString& value) override;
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
    // A root whose node is of the given kind (sections made on their own).
    explicit TXMLElement(TXMLNodeKind kind);
    // The element of a node of the tree, made by ElementOf.
    TXMLElement(TXMLTreeStorage& tree, TXMLNode& node, TXMLElement* parent);

private:
    friend class TXMLTreeStorage;

    // The element of a child node, made on first need.
    TXMLElement* ElementOf(TXMLNode* child) const;
    // The tree is going: the element no longer reaches its node.
    void DetachFromTree() { node_ = nullptr; }
    // The serialiser options a new child takes from this element, and those
    // of a node: its element's, or the ones it took from its parent.
    uint8_t ChildOptions() const;
    static uint8_t OptionsOf(const TXMLNode& node);
    // Node-level work, which makes no element for the children it touches.
    TXMLNode* AddChildNode(TXMLNode& parent, TXMLNodeKind kind, std::string_view nameText,
                           std::string_view text) const;
    static TXMLNode* FindChildNode(const TXMLNode& parent, std::string_view name, int n = 0);
    TXMLNode* SetChildTextNode(TXMLNode& parent, std::string_view nameText,
                               std::string_view text) const;
    // Rendering: the opening line of node, and its closing line when it has
    // no children list. True when the children come next. `level` is the
    // IndentLevel, passed on to save looking it up.
    static bool WriteOpening(TXMLNode& node, TSerializer& serializer, std::string& line,
                             int& level);
    static void WriteClosing(TXMLNode& node, TSerializer& serializer, std::string& line,
                             int& level);
    // Rendering into a string serialiser, straight into its text: what the
    // lines above give it, appended to a sink of text (or of its length).
    template <class Sink> static void RenderNodes(TXMLNode& root, Sink& sink);
    template <class Sink> static bool RenderOpening(TXMLNode& node, Sink& sink, int& level);
    // Parsing: the start tag of node (true when content follows), then the
    // content of all open elements.
    static bool ReadStartTag(TXMLTreeStorage& tree, TXMLNode& node, TXMLTextSerializer& source);
    void Parse(TXMLTextSerializer& source);
    // The class named by the xsi:type of the first child called `name`.
    const TSerializableClass& ResolveClass(std::string_view name,
                                           const TSerializableClass& base) const;
    std::string TypedNameText(std::string_view name, const TSerializable* record) const;

    TXMLNode* node_ = nullptr;
    TXMLTreeStorage* tree_ = nullptr;
    TXMLElement* parent_ = nullptr;
    // Whether this element is a root, which owns tree_ and lives on the heap
    // (otherwise its memory is a block of the tree's).
    bool isRoot_ = false;

public:
    // Set on elements written for typed objects and typed list entries: their
    // xsi:type attribute is rendered even without WriteTypeAttributes.
    bool TypedElement = false;
};

} // namespace ostrel
