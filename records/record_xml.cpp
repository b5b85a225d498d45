#include "records/record_xml.h"

#include "records/xml_element.h"
#include "records/xml_string_serializer.h"

namespace ostrel {

std::string RecordToXml(TSerializable& record, const std::string& rootName,
                        const TRecordXmlOptions& options) {
    TOwned<TXMLElement> root = MakeOwned<TXMLElement>(rootName);
    root->WriteTypeAttributes = options.WriteTypeAttributes;
    root->OmitAttributes = options.OmitAttributes;
    record.WriteTo(*root);
    TOwned<TXMLStringSerializer> out = MakeOwned<TXMLStringSerializer>();
    out->WriteTypeAttributes = options.WriteTypeAttributes;
    out->OmitAttributes = options.OmitAttributes;
    root->WriteTo(*out);
    out->Flush();
    return out->TakeText();
}

void RecordFromXml(TSerializable& record, std::string_view text) {
    TOwned<TXMLStringSerializer> in = MakeOwned<TXMLStringSerializer>();
    in->ReadText(text);
    TOwned<TXMLElement> root = MakeOwned<TXMLElement>();
    root->ReadFrom(*in);
    record.ReadFrom(*root);
}

} // namespace ostrel
