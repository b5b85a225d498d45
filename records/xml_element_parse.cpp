// Parsing an element tree from the tokens of an XML text serialiser. Open
// elements are kept on an explicit stack, so deep documents cannot exhaust
// the call stack; nesting beyond kMaxDepth is a parse error.
#include "records/xml_cdata_section.h"
#include "records/xml_comment_section.h"
#include "records/xml_element.h"
#include "records/xml_text.h"
#include "records/xml_text_serializer.h"

namespace ostrel {

namespace {

// Reads the end tag of an element whose content has been read.
void ReadEndTag(TXMLTextSerializer& source, const std::string& name) {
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

bool TXMLElement::ReadStartTag(TXMLTextSerializer& source) {
    // Every token is read into the same buffer of the source.
    source.SkipDeclarations();
    const std::string& token = source.Token();
    if (!SameText(token, "<")) {
        source.Fail("expecting \"<\" but found \"" + token + "\"");
    }
    source.ReadToken();
    if (!SameText(name_, token)) {
        if (!StartsWithIdentifier(token)) {
            source.Fail("Identifier expected.");
        }
        name_ = token;
    }
    source.ReadToken();
    if (!SameText(token, ">") && !SameText(token, "/>")) {
        attributes_ = MakeOwned<TXMLAttributes>();
        attributes_->ReadFrom(source);
    }
    if (SameText(token, "/>")) {
        source.ReadToken();
        return false;
    }
    if (SameText(token, ">")) {
        source.ReadToken();
        return true;
    }
    ReadEndTag(source, name_);
    return false;
}

void TXMLElement::Parse(TXMLTextSerializer& source) {
    if (!ReadStartTag(source)) {
        return;
    }
    std::vector<TXMLElement*> open{this};
    while (!open.empty()) {
        TXMLElement* parent = open.back();
        source.SkipDeclarations();
        const std::string& token = source.Token();
        if (SameText(token, "</") || source.AtEndToken()) {
            ReadEndTag(source, parent->name_);
            open.pop_back();
        } else if (SameText(token, "<![CDATA[")) {
            parent->NewChild<TXMLCDataSection>()->ReadFrom(source);
            source.ReadToken();
        } else if (SameText(token, "<!--")) {
            parent->NewChild<TXmlCommentSection>()->ReadFrom(source);
            source.ReadToken();
        } else if (!SameText(token, "<")) {
            AppendUnescapedXmlText(parent->text_, token);
            source.ReadToken();
        } else {
            if (static_cast<int>(open.size()) >= kMaxDepth) {
                source.Fail("Element nesting deeper than " + std::to_string(kMaxDepth) + " levels");
            }
            TXMLElement* child = parent->NewChild<TXMLElement>();
            if (!source.ReadSimpleElement(child->name_, child->text_) &&
                child->ReadStartTag(source)) {
                open.push_back(child);
            }
        }
    }
}

} // namespace ostrel
