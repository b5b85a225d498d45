#include "records/xml_variant_schema.h"

#include "records/xml_string_serializer.h"

namespace ostrel {

void TXMLVariantSchema::SetText(std::string text) {
    if (text != text_) {
        text_ = std::move(text);
        tree_.reset();
    }
}

TXMLElement* TXMLVariantSchema::Tree() {
    if (!tree_ && !text_.empty()) {
        Parse();
    }
    return tree_.get();
}

void TXMLVariantSchema::Parse() {
    tree_.reset();
    TOwned<TXMLElement> root = MakeOwned<TXMLElement>();
    TOwned<TXMLStringSerializer> source = MakeOwned<TXMLStringSerializer>();
    source->SetText(text_);
    root->ReadFrom(*source);
    tree_ = std::move(root);
}

void TXMLVariantSchema::Initialize() {
    text_.clear();
    tree_.reset();
}

void TXMLVariantSchema::Finalize() {
    tree_.reset();
}

void TXMLVariantSchema::WriteTo(TSerializer& serializer) {
    if (TXMLElement* tree = Tree()) {
        tree->WriteTo(serializer);
    }
}

void TXMLVariantSchema::ReadFrom(TSerializer& serializer) {
    TOwned<TXMLStringSerializer> target = MakeOwned<TXMLStringSerializer>();
    serializer.WriteTo(*target);
    target->Flush();
    SetText(target->TakeText());
}

} // namespace ostrel
