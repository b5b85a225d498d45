/*
 * Renders a comment as lines through the serialiser's WriteLine, indented by AppendIndentation,
 * and reads its content from the next token of an XML text serialiser; WriteTo and the tree's
 * rendering share WriteSection.
 */
#include "records/xml_comment_section.h"

#include "records/xml_indent.h"
#include "records/xml_text.h"
#include "records/xml_text_serializer.h"

namespace ostrel {

void TXmlCommentSection::WriteTo(TSerializer& serializer) {
    WriteSection(serializer, Text());
}

void TXmlCommentSection::WriteSection(TSerializer& serializer, std::string_view text) {
    std::string indentation;
    AppendIndentation(indentation);
    serializer.WriteLine(indentation + "<!--");
    // Unlike a CDATA section, empty lines get the indentation too.
    for (std::string_view line : SplitTextLines(text)) {
        serializer.WriteLine(indentation + std::string(line));
    }
    serializer.WriteLine(indentation + "-->");
}

void TXmlCommentSection::ReadFrom(TSerializer& serializer) {
    if (auto* source = dynamic_cast<TXMLTextSerializer*>(&serializer)) {
        SetText(SectionTextFromToken(source->ReadToken()));
    }
}

} // namespace ostrel
