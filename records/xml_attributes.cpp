#include "records/xml_attributes.h"

#include "records/xml_indent.h"
#include "records/xml_text.h"
#include "records/xml_text_serializer.h"

namespace ostrel {

namespace {

constexpr size_t kAttributeLineLimit = 80;

bool IsTypeAttribute(const TXMLAttribute& attribute) {
    return attribute.Name.find("xsi:type") != std::string::npos;
}

} // namespace

const TXMLAttribute* TXMLAttributes::Items(int index) const {
    if (index < 0 || index >= Count()) {
        return nullptr;
    }
    return &items_[static_cast<size_t>(index)];
}

void TXMLAttributes::Add(std::string name, std::string value) {
    items_.push_back({std::move(name), std::move(value)});
}

const TXMLAttribute* TXMLAttributes::Find(std::string_view name) const {
    for (const TXMLAttribute& attribute : items_) {
        if (attribute.Name == name) {
            return &attribute;
        }
    }
    return nullptr;
}

std::string TXMLAttributes::Value(std::string_view name) const {
    const TXMLAttribute* attribute = Find(name);
    return attribute ? attribute->Value : std::string();
}

void TXMLAttributes::WriteTo(TSerializer& serializer) {
    const bool writeTypes = serializer.WriteTypeAttributes;
    size_t total = 0;
    for (const TXMLAttribute& attribute : items_) {
        if (writeTypes || !IsTypeAttribute(attribute)) {
            total += attribute.Name.size() + attribute.Value.size() + 4;
        }
    }
    std::string piece;
    for (size_t i = 0; i < items_.size(); ++i) {
        const TXMLAttribute& attribute = items_[i];
        if (!writeTypes && IsTypeAttribute(attribute)) {
            continue;
        }
        piece.clear();
        if (total <= kAttributeLineLimit || i == 0) {
            piece.push_back(' ');
        } else {
            serializer.WriteLine(std::string());
            AppendIndentation(piece);
        }
        piece.append(attribute.Name);
        piece.append("=\"");
        piece.append(attribute.Value);
        piece.push_back('"');
        serializer.Write(piece);
    }
}

void TXMLAttributes::ReadFrom(TSerializer& serializer) {
    auto* text = dynamic_cast<TXMLTextSerializer*>(&serializer);
    if (text == nullptr) {
        return;
    }
    for (;;) {
        const std::string& token = text->Token();
        if (token == ">" || token == "/>" || text->AtEndToken()) {
            return;
        }
        if (!StartsWithIdentifier(token)) {
            text->Fail("identifier expected.");
        }
        std::string name = token;
        if (text->ReadToken() != "=") {
            text->Fail("expected \"=\"");
        }
        std::string value = text->ReadToken();
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
            value = value.substr(1, value.size() - 2);
        }
        Add(std::move(name), std::move(value));
        text->ReadToken();
    }
}

} // namespace ostrel
