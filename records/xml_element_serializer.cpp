// The element tree as a serialiser: records write their fields into child
// elements and read them back. The tree never holds the NIL marker: an absent
// value is a missing element.
#include "records/registry.h"
#include "records/serializable_list.h"
#include "records/xml_element.h"
#include "records/xml_text.h"

namespace ostrel {

namespace {

const std::string kListItemName = "_listitem_";
constexpr std::string_view kArrayItemName = "item";

// Element text as UTF-16. Short plain-ASCII text, the usual field value, is
// widened on the stack and allocated once; anything else goes through the
// general conversion.
WideString WideTextOf(std::string_view text) {
    constexpr size_t kShortText = 256;
    if (text.size() > kShortText) {
        return WideString::FromUtf8(text);
    }
    char16_t wide[kShortText];
    for (size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            return WideString::FromUtf8(text);
        }
        wide[i] = c;
    }
    return WideString(std::u16string_view(wide, text.size()));
}

} // namespace

bool TXMLElement::HasValue(const std::string& name) {
    return FindChild(name) != nullptr;
}

void TXMLElement::ReadString(const std::string& name, std::string& value) {
    if (name == kListItemName) {
        value = text_;
    } else if (const TXMLElement* child = FindChild(name)) {
        value = child->text_;
    } else {
        value.clear();
    }
}

void TXMLElement::ReadWideString(const std::string& name, WideString& value) {
    if (name == kListItemName) {
        TSerializer::ReadWideString(name, value);
        return;
    }
    if (const TXMLElement* child = FindChild(name)) {
        value = WideTextOf(child->text_);
    }
}

void TXMLElement::WriteString(const std::string& name, const std::string& value) {
    if (value == kNilMarker) {
        return;
    }
    if (name == kListItemName) {
        text_ = value;
    } else {
        SetChildText(name, value);
    }
}

void TXMLElement::ReadObject(const std::string& name, TSerializable* record) {
    TXMLElement* child = FindChild(name);
    if (child != nullptr && record != nullptr) {
        record->ReadFrom(*child);
    }
}

void TXMLElement::WriteObject(const std::string& name, TSerializable* record) {
    if (record == nullptr) {
        return;
    }
    TXMLElement* child = FindChild(name);
    if (child == nullptr) {
        child = AddChild(name);
    }
    record->WriteTo(*child);
}

std::string TXMLElement::TypedNameText(std::string_view name, const TSerializable* record) const {
    std::string registered = GetSerializableName(record);
    if (registered.empty()) {
        return std::string(name);
    }
    std::string text(ElementNameOf(name));
    text.append(" xsi:type=\"ns1:");
    text.append(registered);
    text.push_back('"');
    return text;
}

const TSerializableClass& TXMLElement::ResolveClass(std::string_view name,
                                                    const TSerializableClass& base) const {
    TXMLElement* child = FindChild(name);
    if (child == nullptr) {
        return base;
    }
    std::string type = child->AttributeValue("xsi:type");
    std::string_view value = ElementNameOf(type);
    size_t colon = value.find(':');
    if (colon != std::string_view::npos) {
        value = value.substr(colon + 1);
    }
    return value.empty() ? base : FindSerializableClass(value, base);
}

TSerializable* TXMLElement::ReadTypedObject(const std::string& name,
                                            const TSerializableClass& base) {
    TOwned<TSerializable> record(ResolveClass(name, base).Create());
    ReadObject(name, record.get());
    return record.release();
}

void TXMLElement::WriteTypedObject(const std::string& name, TSerializable* record) {
    if (record == nullptr) {
        return;
    }
    std::string nameText = TypedNameText(name, record);
    TXMLElement* child = FindChild(nameText);
    if (child == nullptr) {
        child = AddChild(nameText);
    }
    child->TypedElement = true;
    record->WriteTo(*child);
}

void TXMLElement::WriteArray(const std::string& name, TSerializableList* list) {
    if (list == nullptr) {
        return;
    }
    TXMLElement* container = FindChild(name);
    if (container == nullptr) {
        container = AddChild(name);
    }
    container->Clear();
    for (int i = 0; i < list->Count(); ++i) {
        list->WriteItem(kListItemName, i, *container->AddChild(kArrayItemName));
    }
}

void TXMLElement::ReadArray(const std::string& name, TSerializableList* list) {
    if (list == nullptr) {
        return;
    }
    list->Clear();
    TXMLElement* container = FindChild(name);
    for (int i = 0; container != nullptr && i < container->ChildCount(); ++i) {
        list->AddNew();
        list->ReadItem(kListItemName, i, *container->Child(i));
    }
}

void TXMLElement::ReadList(const std::string& name, TSerializableList* list) {
    if (list == nullptr) {
        return;
    }
    list->ClearFreeingItems();
    if (list->ItemClass == nullptr) {
        return;
    }
    for (TXMLElement* child : FindChildren(name)) {
        TOwned<TSerializable> record(list->ItemClass->Create());
        record->ReadFrom(*child);
        list->Add(record.release());
    }
}

void TXMLElement::WriteList(const std::string& name, TSerializableList* list) {
    if (list == nullptr) {
        return;
    }
    std::vector<TXMLElement*> existing = FindChildren(name);
    for (int i = 0; i < list->Count(); ++i) {
        size_t index = static_cast<size_t>(i);
        TXMLElement* child = index < existing.size() ? existing[index] : AddChild(name);
        if (TSerializable* record = list->Items(i)) {
            record->WriteTo(*child);
        }
    }
}

void TXMLElement::ReadTypedList(const std::string& name, TSerializableList* list) {
    if (list == nullptr) {
        return;
    }
    list->ClearFreeingItems();
    if (list->ItemClass == nullptr) {
        return;
    }
    const TSerializableClass& itemClass = ResolveClass(name, *list->ItemClass);
    for (TXMLElement* child : FindChildren(name)) {
        TOwned<TSerializable> record(itemClass.Create());
        record->ReadFrom(*child);
        list->Add(record.release());
    }
}

void TXMLElement::WriteTypedList(const std::string& name, TSerializableList* list) {
    if (list == nullptr) {
        return;
    }
    std::vector<TXMLElement*> existing = FindChildren(name);
    for (int i = 0; i < list->Count(); ++i) {
        size_t index = static_cast<size_t>(i);
        TSerializable* record = list->Items(i);
        TXMLElement* child =
            index < existing.size() ? existing[index] : AddChild(TypedNameText(name, record));
        child->TypedElement = true;
        if (record != nullptr) {
            record->WriteTo(*child);
        }
    }
}

void TXMLElement::ReadStrings(const std::string& name, TStrings& strings) {
    strings.clear();
    for (TXMLElement* child : FindChildren(name)) {
        strings.push_back(child->text_);
    }
}

void TXMLElement::WriteStrings(const std::string& name, const TStrings& strings) {
    std::vector<TXMLElement*> existing = FindChildren(name);
    for (size_t i = 0; i < strings.size(); ++i) {
        if (i < existing.size()) {
            existing[i]->text_ = strings[i];
        } else {
            AddChild(name, strings[i]);
        }
    }
}

void TXMLElement::WriteStringArray(const std::string& name, const TStrings& strings) {
    TXMLElement* container = FindChild(name);
    if (container == nullptr) {
        container = AddChild(name);
    }
    container->Clear();
    for (const std::string& text : strings) {
        container->AddChild(kArrayItemName, text);
    }
}

void TXMLElement::ReadStringArray(const std::string& name, TStrings& strings) {
    strings.clear();
    if (TXMLElement* container = FindChild(name)) {
        for (int i = 0; i < container->ChildCount(); ++i) {
            strings.push_back(container->Child(i)->text_);
        }
    }
}

} // namespace ostrel
