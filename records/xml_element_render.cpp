// Rendering an element tree as indented XML text.
#include "records/xml_cdata_section.h"
#include "records/xml_comment_section.h"
#include "records/xml_element.h"
#include "records/xml_indent.h"
#include "records/xml_text.h"

namespace ostrel {

namespace {

// Sets a serialiser's WriteTypeAttributes for the rendering of one attribute
// set and restores it afterwards.
class TTypeAttributesScope {
public:
    TTypeAttributesScope(TSerializer& serializer, bool value)
        : serializer_(serializer), saved_(serializer.WriteTypeAttributes) {
        serializer.WriteTypeAttributes = value;
    }
    ~TTypeAttributesScope() { serializer_.WriteTypeAttributes = saved_; }
    TTypeAttributesScope(const TTypeAttributesScope&) = delete;
    TTypeAttributesScope& operator=(const TTypeAttributesScope&) = delete;

private:
    TSerializer& serializer_;
    bool saved_;
};

} // namespace

bool TXMLElement::WriteOpening(TXMLNode& node, TSerializer& serializer, std::string& line,
                               int& level) {
    const uint8_t options = OptionsOf(node);
    const bool omitAttributes = (options & kXmlOmitAttributes) != 0;
    const std::string_view name = node.Name();
    line.clear();
    AppendIndentation(line, level);
    line.push_back('<');
    line.append(omitAttributes ? ElementNameOf(name) : name);
    serializer.Write(line);
    // An attribute set, or attribute text rendered as the set made of it
    // would be.
    const bool writeTypes =
        (options & kXmlWriteTypes) != 0 || (node.Element != nullptr && node.Element->TypedElement);
    if (!omitAttributes &&
        (node.Attributes != nullptr ||
         (!node.AttributeText().empty() && (writeTypes || !node.TypeAttributesOnly)))) {
        ++level;
        {
            TTypeAttributesScope types(serializer, writeTypes);
            if (node.Attributes != nullptr) {
                node.Attributes->WriteTo(serializer);
            } else {
                TXMLAttributes::WriteText(serializer, node.AttributeText());
            }
        }
        --level;
    }
    line.clear();
    line.push_back('>');
    AppendEscapedXmlText(line, node.TextView());
    if (node.HasChildList) {
        serializer.WriteLine(line);
        ++level;
        return true;
    }
    if (node.TextSize == 0) {
        serializer.WriteLine(" />");
        return false;
    }
    line.append("</");
    line.append(ElementNameOf(name));
    line.push_back('>');
    serializer.WriteLine(line);
    return false;
}

void TXMLElement::WriteClosing(TXMLNode& node, TSerializer& serializer, std::string& line,
                               int& level) {
    --level;
    line.clear();
    AppendIndentation(line, level);
    line.append("</");
    line.append(ElementNameOf(node.Name()));
    line.push_back('>');
    serializer.WriteLine(line);
}

void TXMLElement::WriteTo(TSerializer& serializer) {
    TIndentLevelRestorer restorer;
    int& level = IndentLevel();
    std::string line;
    struct TFrame {
        TXMLNode* Node;
        uint32_t Next;
    };
    std::vector<TFrame> open;
    if (WriteOpening(*node_, serializer, line, level)) {
        open.push_back({node_, 0});
    }
    while (!open.empty()) {
        TXMLNode* node = open.back().Node;
        const uint32_t next = open.back().Next++;
        if (next == node->ChildCount) {
            WriteClosing(*node, serializer, line, level);
            open.pop_back();
            continue;
        }
        TXMLNode* child = node->Children[next];
        switch (child->Kind) {
        case TXMLNodeKind::CData:
            TXMLCDataSection::WriteSection(serializer, child->TextView());
            break;
        case TXMLNodeKind::Comment:
            TXmlCommentSection::WriteSection(serializer, child->TextView());
            break;
        case TXMLNodeKind::Element:
            if (WriteOpening(*child, serializer, line, level)) {
                open.push_back({child, 0});
            }
            break;
        }
    }
}

} // namespace ostrel
