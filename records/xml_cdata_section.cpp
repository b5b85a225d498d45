#include "records/xml_cdata_section.h"

#include "records/xml_indent.h"
#include "records/xml_text.h"
#include "records/xml_text_serializer.h"

namespace ostrel {

void TXMLCDataSection::WriteTo(TSerializer& serializer) {
    std::string indentation;
    AppendIndentation(indentation);
    serializer.WriteLine(indentation + "<![CDATA[");
    std::string line;
    for (std::string_view text : SplitTextLines(Text())) {
        line.clear();
        if (!text.empty()) {
            line.append(indentation);
            line.append(text);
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
