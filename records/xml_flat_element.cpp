#include "records/xml_flat_element.h"

#include "records/portal_service_error.h"
#include "records/serializable_list.h"
#include "records/xml_string_serializer.h"
#include "records/xml_text.h"

namespace ostrel {

namespace {

// The name under which string arrays read their entries' own text.
const std::string kListItemName = "_listitem_";

} // namespace

TXMLFlatElement::TXMLFlatElement() : source_(MakeOwned<TXMLStringSerializer>()) {}
TXMLFlatElement::~TXMLFlatElement() = default;

bool TXMLFlatElement::Parse(std::string_view text) {
    count_ = 0;
    source_->SetText(text);
    try {
        return ParseFrom(*source_);
    } catch (const EPortalServiceError&) {
        // Not well formed: the element tree's parse tells why.
        return false;
    }
}

// Follows the element tree's parse token by token, for an element holding
// only plain text elements; anything else answers false.
bool TXMLFlatElement::ParseFrom(TXMLStringSerializer& source) {
    if (source.IsToken("<?") || !SameToken(source.Token(), "<")) {
        return false;
    }
    const std::string& token = source.ReadToken();
    if (!StartsWithIdentifier(token)) {
        return false;
    }
    name_ = token;
    source.ReadToken();
    if (SameToken(token, "/>")) {
        return true;
    }
    if (!SameToken(token, ">")) {
        return false;
    }
    source.ReadToken();
    for (;;) {
        if (source.IsToken("<?") || source.IsToken("<![CDATA[") || source.IsToken("<!--")) {
            return false;
        }
        if (source.AtEndToken()) {
            return false;
        }
        if (SameToken(token, "</")) {
            return SameToken(source.ReadToken(), name_) && SameToken(source.ReadToken(), ">");
        }
        if (!SameToken(token, "<")) {
            // The element's own text: not read by records.
            source.ReadToken();
            continue;
        }
        if (count_ == children_.size()) {
            children_.emplace_back();
        }
        TChild& child = children_[count_];
        child.Text.clear();
        if (!source.ReadSimpleElement(child.Name, child.Text)) {
            // Only an empty element is flat beside the simple ones.
            if (!StartsWithIdentifier(source.ReadToken())) {
                return false;
            }
            child.Name = token;
            if (!SameToken(source.ReadToken(), "/>")) {
                return false;
            }
            source.ReadToken();
        }
        ++count_;
    }
}

bool TXMLFlatElement::Read(TSerializable& record) {
    try {
        record.ReadFrom(*this);
        return true;
    } catch (const TNotFlat&) {
        return false;
    }
}

const TXMLFlatElement::TChild* TXMLFlatElement::Find(std::string_view name) const {
    TXmlNameKey key(name);
    for (size_t i = 0; i < count_; ++i) {
        if (key.Matches(children_[i].Name)) {
            return &children_[i];
        }
    }
    return nullptr;
}

bool TXMLFlatElement::HasValue(const std::string& name) {
    return Find(name) != nullptr;
}

void TXMLFlatElement::ReadString(const std::string& name, std::string& value) {
    if (name == kListItemName) {
        throw TNotFlat();
    }
    const TChild* child = Find(name);
    if (child != nullptr) {
        value = child->Text;
    } else {
        value.clear();
    }
}

void TXMLFlatElement::ReadWideString(const std::string& name, WideString& value) {
    if (name == kListItemName) {
        throw TNotFlat();
    }
    if (const TChild* child = Find(name)) {
        value = WideString::FromUtf8(child->Text);
    }
}

void TXMLFlatElement::ReadArray(const std::string&, TSerializableList* list) {
    // A plain text element holds no entries: the array is emptied, whether
    // its element is there or not.
    if (list != nullptr) {
        list->Clear();
    }
}

void TXMLFlatElement::ReadObject(const std::string&, TSerializable*) {
    throw TNotFlat();
}

TSerializable* TXMLFlatElement::ReadTypedObject(const std::string&, const TSerializableClass&) {
    throw TNotFlat();
}

void TXMLFlatElement::ReadList(const std::string&, TSerializableList*) {
    throw TNotFlat();
}

void TXMLFlatElement::ReadTypedList(const std::string&, TSerializableList*) {
    throw TNotFlat();
}

void TXMLFlatElement::ReadStrings(const std::string&, TStrings&) {
    throw TNotFlat();
}

void TXMLFlatElement::ReadStringArray(const std::string&, TStrings&) {
    throw TNotFlat();
}

} // namespace ostrel
