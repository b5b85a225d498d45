/*
 * Renders a CDATA section as lines through the serialiser's WriteLine, each indented by
 * AppendIndentation, and reads its content from the next token of an XML text serialiser. WriteTo
 * and the tree's rendering both go through the static WriteSection.
 */
#include "records/xml_cdata_section.h"

#include "records/xml_indent.h"
#include "records/xml_text.h"
#include "records/xml_text_serializer.h"

namespace ostrel {

void TXMLCDataSection::WriteTo(TSerializer& serializer) {
    WriteSection(serializer, Text());
}

void TXMLCDataSection::WriteSection(TSerializer& serializer, std::string_view text) {
    std::string indentation;
    AppendIndentation(indentation);
    serializer.WriteLine(indentation + "<![CDATA[");
    std::string line;
    for (std::string_view piece : SplitTextLines(text)) {
        line.clear();
        // An empty content line is written as an empty line, without trailing indentation.
        if (!piece.empty()) {
            line.append(indentation);
            line.append(piece);
        }
        serializer.WriteLine(line);
    }
    serializer.Flush();
    serializer.WriteLine(indentation + "]]>");
}

void TXMLCDataSection::ReadFrom(TSerializer& serializer) {
    if (auto* source = dynamic_cast<TXMLTextSerializer*>(&serializer)) {
        SetText(SectionTextFromToken(source->ReadToken()));
    }
}

} // namespace ostrel
