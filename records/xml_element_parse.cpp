// Parsing an element tree from the tokens of an XML text serialiser. Open
// elements are kept on an explicit stack, so deep documents cannot exhaust
// the call stack; nesting beyond kMaxDepth is a parse error.
#include "records/xml_element.h"
#include "records/xml_text.h"
#include "records/xml_text_serializer.h"
#include "records/xml_tree_storage.h"

#include <cstring>

namespace ostrel {

namespace {

// Reads the end tag of an element whose content has been read.
void ReadEndTag(TXMLTextSerializer& source, std::string_view name) {
    source.Expect("</");
    source.Expect(name);
    source.Expect(">");
}

} // namespace

void TXMLElement::ReadFrom(TSerializer& serializer) {
    if (auto* source = dynamic_cast<TXMLTextSerializer*>(&serializer)) {
        Parse(*source);
    }
}

bool TXMLElement::ReadStartTag(TXMLTreeStorage& tree, TXMLNode& node, TXMLTextSerializer& source) {
    // Every token is read into the same buffer of the source.
    source.SkipDeclarations();
    const std::string& token = source.Token();
    if (!SameToken(token, "<")) {
        source.Fail("expecting \"<\" but found \"" + token + "\"");
    }
    source.ReadToken();
    if (!SameToken(node.Name(), token)) {
        if (!StartsWithIdentifier(token)) {
            source.Fail("Identifier expected.");
        }
        tree.Rename(node, token);
    }
    source.ReadToken();
    if (!SameToken(token, ">") && !SameToken(token, "/>")) {
        TOwned<TXMLAttributes> set = MakeOwned<TXMLAttributes>();
        TXMLAttributes& attributes = *set;
        tree.ReplaceAttributes(node, set.release());
        attributes.ReadFrom(source);
    }
    if (SameToken(token, "/>")) {
        source.ReadToken();
        return false;
    }
    if (SameToken(token, ">")) {
        source.ReadToken();
        return true;
    }
    ReadEndTag(source, node.Name());
    return false;
}

void TXMLElement::Parse(TXMLTextSerializer& source) {
    TXMLTreeStorage& tree = *tree_;
    if (!ReadStartTag(tree, *node_, source)) {
        return;
    }
    // The children of the open elements are gathered here and handed to
    // their parent in one list of the right size when it closes, or when
    // parsing stops with an error (the partly built tree stays complete).
    // Records repeat: the children of an element mostly have the names of
    // the children of the element before it (its model), in the same order,
    // and take their name text from there instead of looking it up.
    struct TOpen {
        TXMLNode* Node;
        size_t FirstChild;
        const TXMLNode* Model;
        const TXMLNode* LastWithChildren;
    };
    std::vector<TOpen> open{{node_, 0, nullptr, nullptr}};
    std::vector<TXMLNode*> children;
    std::string unescaped;
    auto closeInnermost = [&] {
        const TOpen top = open.back();
        tree.AppendChildren(*top.Node, children.data() + top.FirstChild,
                            children.size() - top.FirstChild);
        children.resize(top.FirstChild);
        open.pop_back();
        if (!open.empty() && top.Node->ChildCount > 0) {
            open.back().LastWithChildren = top.Node;
        }
    };
    auto newChild = [&](TXMLNodeKind kind, const TXMLNode& parent) {
        TXMLNode* child = tree.NewNode(kind, OptionsOf(parent));
        children.push_back(child);
        return child;
    };
    auto setName = [&](TXMLNode& child, std::string_view name) {
        const TOpen& top = open.back();
        const size_t index = children.size() - 1 - top.FirstChild;
        if (top.Model != nullptr && index < top.Model->ChildCount) {
            const TXMLNode& model = *top.Model->Children[index];
            if (model.NameTextSize == name.size() &&
                std::memcmp(model.NameText, name.data(), name.size()) == 0) {
                TXMLTreeStorage::ShareNameText(child, model);
                return;
            }
        }
        tree.SetNameText(child, name);
    };
    try {
        while (!open.empty()) {
            TXMLNode& parent = *open.back().Node;
            source.SkipDeclarations();
            const std::string& token = source.Token();
            if (SameToken(token, "</") || source.AtEndToken()) {
                ReadEndTag(source, parent.Name());
                closeInnermost();
            } else if (SameToken(token, "<![CDATA[") || SameToken(token, "<!--")) {
                TXMLNode* section = newChild(
                    SameToken(token, "<!--") ? TXMLNodeKind::Comment : TXMLNodeKind::CData, parent);
                tree.SetText(*section, SectionTextFromToken(source.ReadToken()));
                source.ReadToken();
            } else if (!SameToken(token, "<")) {
                unescaped.clear();
                AppendUnescapedXmlText(unescaped, token);
                tree.AppendText(parent, unescaped);
                source.ReadToken();
            } else {
                if (static_cast<int>(open.size()) >= kMaxDepth) {
                    source.Fail("Element nesting deeper than " + std::to_string(kMaxDepth) +
                                " levels");
                }
                TXMLNode* child = newChild(TXMLNodeKind::Element, parent);
                std::string_view name;
                std::string_view content;
                TXMLTextSerializer::TSimpleText kind;
                if (source.PeekSimpleElement(name, content, kind)) {
                    setName(*child, name);
                    if (kind == TXMLTextSerializer::TSimpleText::Plain) {
                        tree.SetText(*child, content);
                    } else if (kind == TXMLTextSerializer::TSimpleText::Escaped) {
                        unescaped.clear();
                        AppendUnescapedXmlText(unescaped, content);
                        tree.SetText(*child, unescaped);
                    }
                    source.SkipSimpleElement();
                } else if (ReadStartTag(tree, *child, source)) {
                    open.push_back({child, children.size(), open.back().LastWithChildren, nullptr});
                }
            }
        }
    } catch (...) {
        while (!open.empty()) {
            closeInnermost();
        }
        throw;
    }
}

} // namespace ostrel
