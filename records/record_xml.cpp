#include "records/record_xml.h"

#include "records/xml_element.h"
#include "records/xml_string_serializer.h"

namespace ostrel {

namespace {

// Counts the bytes a string serialiser would hold after a rendering: every
// Write, every WriteLine with its line end.
class TRenderedLength : public TSerializer {
public:
    size_t Bytes = 0;

    void Write(const std::string& text) override { Bytes += text.size(); }
    void WriteLine(const std::string& text) override { Bytes += text.size() + 2; }
};

} // namespace

std::string RecordToXml(TSerializable& record, const std::string& rootName,
                        const TRecordXmlOptions& options) {
    TOwned<TXMLElement> root = MakeOwned<TXMLElement>(rootName);
    root->WriteTypeAttributes = options.WriteTypeAttributes;
    root->OmitAttributes = options.OmitAttributes;
    record.WriteTo(*root);
    // The text's length first, so that it is written once into memory of its
    // final size: the rendering costs less than growing a large text.
    TOwned<TRenderedLength> length = MakeOwned<TRenderedLength>();
    length->WriteTypeAttributes = options.WriteTypeAttributes;
    length->OmitAttributes = options.OmitAttributes;
    root->WriteTo(*length);
    TOwned<TXMLStringSerializer> out = MakeOwned<TXMLStringSerializer>();
    out->WriteTypeAttributes = options.WriteTypeAttributes;
    out->OmitAttributes = options.OmitAttributes;
    out->Reserve(length->Bytes);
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
