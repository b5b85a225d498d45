// The element tree as a serialiser: records write their fields into child
// elements and read them back. The tree never holds the NIL marker: an absent
// value is a missing element.
#include "records/registry.h"
#include "records/serializable_list.h"
#include "records/xml_element.h"
#include "records/xml_text.h"
#include "records/xml_tree_storage.h"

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
    return FindChildNode(*node_, name) != nullptr;
}

void TXMLElement::ReadString(const std::string& name, std::string& value) {
    if (name == kListItemName) {
        value = Text();
    } else if (const TXMLNode* child = FindChildNode(*node_, name)) {
        value = child->TextView();
    } else {
        value.clear();
    }
}

void TXMLElement::ReadWideString(const std::string& name, WideString& value) {
    if (name == kListItemName) {
        TSerializer::ReadWideString(name, value);
        return;
    }
    if (const TXMLNode* child = FindChildNode(*node_, name)) {
        value = WideTextOf(child->TextView());
    }
}

void TXMLElement::WriteString(const std::string& name, const std::string& value) {
    if (value == kNilMarker) {
        return;
    }
    if (name == kListItemName) {
        SetText(value);
    } else {
        SetChildTextNode(*node_, name, value);
    }
}

void TXMLElement::WriteWideString(const std::string& name, const WideString& value) {
    std::string& text = tree_->ConversionBuffer();
    AssignUtf8(text, value.View());
    WriteString(name, text);
}

void TXMLElement::ReadObject(const std::string& name, TSerializable* record) {
    TXMLNode* child = FindChildNode(*node_, name);
    if (child != nullptr && record != nullptr) {
        record->ReadFrom(*ElementOf(child));
    }
}

void TXMLElement::WriteObject(const std::string& name, TSerializable* record) {
    if (record == nullptr) {
        return;
    }
    TXMLNode* child = FindChildNode(*node_, name);
    if (child == nullptr) {
        child = AddChildNode(*node_, TXMLNodeKind::Element, name, {});
    }
    record->WriteTo(*ElementOf(child));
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
    TXMLNode* child = FindChildNode(*node_, name);
    if (child == nullptr) {
        return base;
    }
    TXMLAttributes* attributes = tree_->ParsedAttributes(*child);
    std::string type = attributes != nullptr ? attributes->Value("xsi:type") : std::string();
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
    TXmlNameKey key(name);
    for (uint32_t i = 0; i < node_->ChildCount; ++i) {
        const TXMLNode* child = node_->Children[i];
        if (key.Matches(child->Name())) {
            strings.emplace_back(child->TextView());
        }
    }
}

void TXMLElement::WriteStrings(const std::string& name, const TStrings& strings) {
    std::vector<TXMLNode*> existing;
    TXmlNameKey key(name);
    for (uint32_t i = 0; i < node_->ChildCount; ++i) {
        if (key.Matches(node_->Children[i]->Name())) {
            existing.push_back(node_->Children[i]);
        }
    }
    for (size_t i = 0; i < strings.size(); ++i) {
        if (i < existing.size()) {
            tree_->SetText(*existing[i], strings[i]);
        } else {
            AddChildNode(*node_, TXMLNodeKind::Element, name, strings[i]);
        }
    }
}

void TXMLElement::WriteStringArray(const std::string& name, const TStrings& strings) {
    TXMLNode* container = FindChildNode(*node_, name);
    if (container == nullptr) {
        container = AddChildNode(*node_, TXMLNodeKind::Element, name, {});
    }
    tree_->ClearNode(*container);
    for (const std::string& text : strings) {
        AddChildNode(*container, TXMLNodeKind::Element, kArrayItemName, text);
    }
}

void TXMLElement::ReadStringArray(const std::string& name, TStrings& strings) {
    strings.clear();
    if (const TXMLNode* container = FindChildNode(*node_, name)) {
        for (uint32_t i = 0; i < container->ChildCount; ++i) {
            strings.emplace_back(container->Children[i]->TextView());
        }
    }
}

} // namespace ostrel
