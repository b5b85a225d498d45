// Rendering an element tree as indented XML text.
#include "records/xml_cdata_section.h"
#include "records/xml_comment_section.h"
#include "records/xml_element.h"
#include "records/xml_indent.h"
#include "records/xml_string_serializer.h"
#include "records/xml_text.h"

#include <typeinfo>

namespace ostrel {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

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

// Where a string serialiser's rendering goes, written straight: the text it
// would hold, or only its length.
class TTextSink {
public:
    explicit TTextSink(std::string& out) : out_(out) {}
    void Append(std::string_view text) { out_.append(text); }
    void Append(char c) { out_.push_back(c); }
    void Indent(int level) { AppendIndentation(out_, level); }
    void AppendEscaped(std::string_view text) { AppendEscapedXmlText(out_, text); }

private:
    std::string& out_;
};

// The length of the text, but for what escaping adds: the texts are not
// read, and a text that escaping makes longer is rare.
class TSizeSink {
public:
    size_t Size = 0;
    void Append(std::string_view text) { Size += text.size(); }
    void Append(char) { ++Size; }
    void Indent(int level) { Size += level > 0 ? 4 * static_cast<size_t>(level) : 0; }
    void AppendEscaped(std::string_view text) { Size += text.size(); }
};

// The text that a piece of rendering through the serialiser interface
// (attributes, sections) gives a string serialiser.
template <class Render> std::string RenderedText(bool writeTypes, Render&& render) {
    TOwned<TXMLStringSerializer> capture = MakeOwned<TXMLStringSerializer>();
    capture->WriteTypeAttributes = writeTypes;
    render(*capture);
    capture->Flush();
    return capture->TakeText();
}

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

template <class Sink> bool TXMLElement::RenderOpening(TXMLNode& node, Sink& sink, int& level) {
    const uint8_t options = OptionsOf(node);
    const bool omitAttributes = (options & kXmlOmitAttributes) != 0;
    // A name holds no blank: it is the part of a name text before the first.
    const std::string_view name = node.Name();
    sink.Indent(level);
    sink.Append('<');
    sink.Append(name);
    const bool writeTypes =
        (options & kXmlWriteTypes) != 0 || (node.Element != nullptr && node.Element->TypedElement);
    if (!omitAttributes &&
        (node.Attributes != nullptr ||
         (!node.AttributeText().empty() && (writeTypes || !node.TypeAttributesOnly)))) {
        ++level;
        sink.Append(RenderedText(writeTypes, [&node](TSerializer& serializer) {
            if (node.Attributes != nullptr) {
                node.Attributes->WriteTo(serializer);
            } else {
                TXMLAttributes::WriteText(serializer, node.AttributeText());
            }
        }));
        --level;
    }
    if (node.HasChildList) {
        sink.Append('>');
        sink.AppendEscaped(node.TextView());
        sink.Append(kLineEnd);
        ++level;
        return true;
    }
    if (node.TextSize == 0) {
        sink.Append(" />");
    } else {
        sink.Append('>');
        sink.AppendEscaped(node.TextView());
        sink.Append("</");
        sink.Append(name);
        sink.Append('>');
    }
    sink.Append(kLineEnd);
    return false;
}

template <class Sink> void TXMLElement::RenderNodes(TXMLNode& root, Sink& sink) {
    // Attributes and sections render through the serialiser interface, which
    // takes the indentation from IndentLevel.
    int& level = IndentLevel();
    struct TFrame {
        TXMLNode* Node;
        uint32_t Next;
    };
    std::vector<TFrame> open;
    if (RenderOpening(root, sink, level)) {
        open.push_back({&root, 0});
    }
    while (!open.empty()) {
        TXMLNode* node = open.back().Node;
        const uint32_t next = open.back().Next++;
        if (next == node->ChildCount) {
            --level;
            sink.Indent(level);
            sink.Append("</");
            sink.Append(node->Name());
            sink.Append('>');
            sink.Append(kLineEnd);
            open.pop_back();
            continue;
        }
        TXMLNode* child = node->Children[next];
        switch (child->Kind) {
        case TXMLNodeKind::CData:
            sink.Append(RenderedText(false, [child](TSerializer& serializer) {
                TXMLCDataSection::WriteSection(serializer, child->TextView());
            }));
            break;
        case TXMLNodeKind::Comment:
            sink.Append(RenderedText(false, [child](TSerializer& serializer) {
                TXmlCommentSection::WriteSection(serializer, child->TextView());
            }));
            break;
        case TXMLNodeKind::Element:
            if (RenderOpening(*child, sink, level)) {
                open.push_back({child, 0});
            }
            break;
        }
    }
}

void TXMLElement::WriteTo(TSerializer& serializer) {
    TIndentLevelRestorer restorer;
    // A string serialiser holds the concatenation of what it is given: the
    // tree's text is appended to it straight, in memory made once for it
    // (with room for some escaping) instead of a large text growing.
    if (typeid(serializer) == typeid(TXMLStringSerializer)) {
        auto& text = static_cast<TXMLStringSerializer&>(serializer);
        TSizeSink size;
        RenderNodes(*node_, size);
        text.Flush();
        std::string& out = text.OutputBuffer(size.Size + size.Size / 64);
        TTextSink sink(out);
        RenderNodes(*node_, sink);
        return;
    }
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
