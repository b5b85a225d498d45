// The streaming mode of TXMLTextSerializer: a record written and read as a
// sequence of element lines instead of through an element tree.
#include "records/serializable_list.h"
#include "records/xml_indent.h"
#include "records/xml_text.h"
#include "records/xml_text_serializer.h"

namespace ostrel {

std::string_view TXMLTextSerializer::TagText(const std::string& name) const {
    return OmitAttributes ? ElementNameOf(name) : std::string_view(name);
}

void TXMLTextSerializer::WriteString(const std::string& name, const std::string& value) {
    std::string line;
    AppendIndentation(line);
    AppendTextElement(line, TagText(name), ElementNameOf(name), value);
    WriteLine(line);
}

void TXMLTextSerializer::WriteObject(const std::string& name, TSerializable* record) {
    if (record == nullptr) {
        return;
    }
    std::string line;
    AppendIndentation(line);
    line.push_back('<');
    line.append(TagText(name));
    line.push_back('>');
    WriteLine(line);
    {
        TIndentLevelRestorer restorer;
        ++IndentLevel();
        record->WriteTo(*this);
    }
    line.clear();
    AppendIndentation(line);
    line.append("</");
    line.append(ElementNameOf(name));
    line.push_back('>');
    WriteLine(line);
}

void TXMLTextSerializer::WriteList(const std::string& name, TSerializableList* list) {
    if (list == nullptr) {
        return;
    }
    std::string line;
    AppendIndentation(line);
    line.push_back('<');
    line.append(TagText(name));
    line.push_back('>');
    WriteLine(line);
    {
        TIndentLevelRestorer restorer;
        ++IndentLevel();
        for (int i = 0; i < list->Count(); ++i) {
            WriteObject(name, list->Items(i));
        }
    }
    line.clear();
    AppendIndentation(line);
    line.append("</");
    line.append(ElementNameOf(name));
    line.push_back('>');
    WriteLine(line);
}

void TXMLTextSerializer::WriteStrings(const std::string& name, const TStrings& strings) {
    for (const std::string& text : strings) {
        WriteString(name, text);
    }
}

// Reads elements until one named exactly `name` is found; elements of other
// names are read and passed over. A name given with attribute text never
// matches.
void TXMLTextSerializer::ReadString(const std::string& name, std::string& value) {
    for (;;) {
        SkipDeclarationsAndComments();
        while (Token() == "\n") {
            ReadToken();
        }
        if (AtEndToken()) {
            Fail("Reached EOF - Unable to find string tag name \"" + name + "\"");
        }
        Expect("<");
        const bool match = Token() == name;
        if (ReadToken() == "/>") {
            ReadToken();
            if (match) {
                value.clear();
                return;
            }
            continue;
        }
        Expect(">");
        std::string content;
        while (token_ != "<" && token_ != "</" && !AtEndToken()) {
            AppendUnescapedXmlText(content, token_);
            ReadToken();
        }
        Expect("</");
        if (match) {
            Expect(name);
        } else {
            ReadToken();
        }
        Expect(">");
        if (match) {
            value = std::move(content);
            return;
        }
    }
}

// Passes over open tags until one named `name`, lets the record read its
// fields from the elements that follow and expects the closing tag.
void TXMLTextSerializer::ReadObject(const std::string& name, TSerializable* record) {
    for (;;) {
        SkipDeclarationsAndComments();
        while (Token() == "\n") {
            ReadToken();
        }
        if (AtEndToken()) {
            Fail("Reached EOF - Unable to find object tag name \"" + name + "\"");
        }
        Expect("<");
        const bool match = Token() == name;
        while (ReadToken() != ">" && token_ != "/>" && !AtEndToken()) {
        }
        if (AtEndToken()) {
            continue;
        }
        ReadToken();
        if (match) {
            break;
        }
    }
    if (record != nullptr) {
        record->ReadFrom(*this);
    }
    SkipDeclarationsAndComments();
    Expect("</");
    Expect(name);
    Expect(">");
}

} // namespace ostrel
