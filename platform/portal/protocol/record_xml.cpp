#include "platform/portal/protocol/record_xml.h"

#include "platform/portal/protocol/portal_protocol.h"
#include "platform/portal/protocol/xml_depth.h"
#include "records/portal_service_error.h"
#include "records/registry.h"
#include "records/xml_record_writer.h"
#include "records/xml_string_serializer.h"

namespace ostrel {

namespace {

TSerializable& ObjectOf(IPortalObject* record) {
    TSerializable* object = nullptr;
    if (record == nullptr || Failed(record->GetObject(&object)) || object == nullptr) {
        throw EPortalServiceError("no record to write");
    }
    return *object;
}

std::string Render(TXMLElement& root) {
    TOwned<TXMLStringSerializer> text = MakeOwned<TXMLStringSerializer>();
    root.WriteTo(*text);
    text->Flush();
    return text->TakeText();
}

} // namespace

std::string RegisteredNameOf(IPortalObject* record) {
    TSerializable* object = nullptr;
    if (record == nullptr || Failed(record->GetObject(&object))) {
        return {};
    }
    return GetSerializableName(object);
}

std::string RecordToXml(IPortalObject* record, std::string_view rootName) {
    TSerializable& object = ObjectOf(record);
    // Written straight as text where the record allows; the same text as its
    // element tree renders.
    if (std::optional<std::string> text = TXMLRecordWriter::TryRender(object, rootName)) {
        return std::move(*text);
    }
    TOwned<TXMLElement> root = MakeOwned<TXMLElement>(rootName);
    object.WriteTo(*root);
    return Render(*root);
}

std::string RecordToXml(IPortalObject* record) {
    return RecordToXml(record, RegisteredNameOf(record));
}

TOwned<TXMLElement> ParseXml(std::string_view text, int maxDepth) {
    if (XmlNestingDepth(text, maxDepth) > maxDepth) {
        throw EPortalServiceError("XML nested deeper than " + std::to_string(maxDepth) + " levels");
    }
    return ParseXmlOfBoundedDepth(text);
}

TOwned<TXMLElement> ParseXmlOfBoundedDepth(std::string_view text) {
    TOwned<TXMLStringSerializer> source = MakeOwned<TXMLStringSerializer>();
    source->SetText(text);
    TOwned<TXMLElement> root = MakeOwned<TXMLElement>();
    root->ReadFrom(*source);
    return root;
}

void ReadRecord(TXMLElement& element, IPortalObject* record) {
    ObjectOf(record).ReadFrom(element);
}

void ReadRecordXml(std::string_view text, IPortalObject* record, int maxDepth) {
    TOwned<TXMLElement> root = ParseXml(text, maxDepth);
    ReadRecord(*root, record);
}

std::string RecordsToXml(const std::vector<ComPtr<IPRT_Object>>& records) {
    TOwned<TXMLElement> root = MakeOwned<TXMLElement>(portal::kRecordsElement);
    for (const auto& record : records) {
        ComPtr<IPortalObject> object = record.As<IPortalObject>();
        ObjectOf(object.Get()).WriteTo(*root->AddChild(RegisteredNameOf(object.Get())));
    }
    return Render(*root);
}

ComPtr<IPRT_Object> NewDataRecord(std::string_view name) {
    const TSerializableClass& cls = FindSerializableClass(name, TPRT_Object::StaticClass());
    if (&cls == &TPRT_Object::StaticClass()) {
        return {};
    }
    TSerializable* object = cls.Create();
    ComPtr<IPRT_Object> record;
    if (Failed(object->QueryInterface(IPRT_Object::IID, record.OutVoid()))) {
        object->Free();
        return {};
    }
    return record;
}

std::vector<ComPtr<IPRT_Object>> ReadRecords(TXMLElement& envelope) {
    std::vector<ComPtr<IPRT_Object>> records;
    for (int i = 0; i < envelope.ChildCount(); ++i) {
        TXMLElement* child = envelope.Child(i);
        if (child->Name().empty()) {
            continue; // a comment or CDATA section
        }
        std::string name(child->LocalName());
        ComPtr<IPRT_Object> record = NewDataRecord(name);
        if (!record) {
            throw EPortalServiceError("unknown record class \"" + name + "\"");
        }
        ReadRecord(*child, record.As<IPortalObject>().Get());
        records.push_back(std::move(record));
    }
    return records;
}

} // namespace ostrel
