// Rendering an element tree as indented XML text.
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

bool TXMLElement::WriteOpening(TSerializer& serializer, std::string& line, int& level) {
    line.clear();
    AppendIndentation(line, level);
    line.push_back('<');
    line.append(OmitAttributes ? ElementNameOf(name_) : std::string_view(name_));
    serializer.Write(line);
    if (attributes_ && !OmitAttributes) {
        ++level;
        {
            TTypeAttributesScope types(serializer, WriteTypeAttributes || TypedElement);
            attributes_->WriteTo(serializer);
        }
        --level;
    }
    line.clear();
    line.push_back('>');
    AppendEscapedXmlText(line, text_);
    if (children_) {
        serializer.WriteLine(line);
        ++level;
        return true;
    }
    if (text_.empty()) {
        serializer.WriteLine(" />");
        return false;
    }
    line.append("</");
    line.append(ElementNameOf(name_));
    line.push_back('>');
    serializer.WriteLine(line);
    return false;
}

void TXMLElement::WriteClosing(TSerializer& serializer, std::string& line, int& level) {
    --level;
    line.clear();
    AppendIndentation(line, level);
    line.append("</");
    line.append(ElementNameOf(name_));
    line.push_back('>');
    serializer.WriteLine(line);
}

void TXMLElement::WriteTo(TSerializer& serializer) {
    TIndentLevelRestorer restorer;
    int& level = IndentLevel();
    std::string line;
    struct TFrame {
        TXMLElement* Element;
        size_t Next;
    };
    std::vector<TFrame> open;
    if (WriteOpening(serializer, line, level)) {
        open.push_back({this, 0});
    }
    while (!open.empty()) {
        TXMLElement* element = open.back().Element;
        size_t next = open.back().Next++;
        if (next == element->children_->size()) {
            element->WriteClosing(serializer, line, level);
            open.pop_back();
            continue;
        }
        TXMLElement* child = (*element->children_)[next];
        if (&child->ClassType() != &TXMLElement::StaticClass()) {
            child->WriteTo(serializer);
        } else if (child->WriteOpening(serializer, line, level)) {
            open.push_back({child, 0});
        }
    }
}

} // namespace ostrel
