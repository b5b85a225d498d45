#include "records/xml_attributes.h"

#include "records/xml_indent.h"
#include "records/xml_text.h"
#include "records/xml_text_serializer.h"

namespace ostrel {

namespace {

constexpr size_t kAttributeLineLimit = 80;

bool IsTypeAttribute(std::string_view name) {
    return name.find("xsi:type") != std::string_view::npos;
}

// Calls visit(name, value) for each attribute of attribute text, in order.
template <class Visit> void ForEachAttributeInText(std::string_view text, Visit&& visit) {
    while (!text.empty()) {
        size_t blank = text.find(' ');
        std::string_view piece = text.substr(0, blank);
        text = blank == std::string_view::npos ? std::string_view() : text.substr(blank + 1);
        if (piece.empty()) {
            continue;
        }
        size_t equals = piece.find('=');
        std::string_view name = piece.substr(0, equals);
        std::string_view value =
            equals == std::string_view::npos ? std::string_view() : piece.substr(equals + 1);
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
            value = value.substr(1, value.size() - 2);
        }
        visit(name, value);
    }
}

// Renders a sequence of attributes, given as forEach(visit) calling
// visit(name, value) for each one in order.
template <class ForEach> void WriteAttributes(TSerializer& serializer, ForEach&& forEach) {
    const bool writeTypes = serializer.WriteTypeAttributes;
    size_t total = 0;
    forEach([&](std::string_view name, std::string_view value) {
        if (writeTypes || !IsTypeAttribute(name)) {
            total += name.size() + value.size() + 4;
        }
    });
    if (total == 0) {
        return;
    }
    std::string piece;
    size_t position = 0;
    forEach([&](std::string_view name, std::string_view value) {
        const size_t i = position++;
        if (!writeTypes && IsTypeAttribute(name)) {
            return;
        }
        piece.clear();
        if (total <= kAttributeLineLimit || i == 0) {
            piece.push_back(' ');
        } else {
            serializer.WriteLine(std::string());
            AppendIndentation(piece);
        }
        piece.append(name);
        piece.append("=\"");
        piece.append(value);
        piece.push_back('"');
        serializer.Write(piece);
    });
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
    WriteAttributes(serializer, [this](auto&& visit) {
        for (const TXMLAttribute& attribute : items_) {
            visit(attribute.Name, attribute.Value);
        }
    });
}

void TXMLAttributes::WriteText(TSerializer& serializer, std::string_view text) {
    WriteAttributes(serializer, [text](auto&& visit) { ForEachAttributeInText(text, visit); });
}

bool TXMLAttributes::HoldsOnlyTypeAttributes(std::string_view text) {
    bool any = false;
    bool onlyTypes = true;
    ForEachAttributeInText(text, [&](std::string_view name, std::string_view) {
        any = true;
        onlyTypes = onlyTypes && IsTypeAttribute(name);
    });
    return any && onlyTypes;
}

void TXMLAttributes::AddFromText(std::string_view text) {
    ForEachAttributeInText(text, [this](std::string_view name, std::string_view value) {
        Add(std::string(name), std::string(value));
    });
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
