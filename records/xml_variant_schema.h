// TXMLVariantSchema: a field value that is an arbitrary XML fragment, kept as
// text and, on demand, as the element tree parsed from it.
#pragma once

#include "records/serializable.h"
#include "records/xml_element.h"

#include <string>

namespace ostrel {

class TXMLVariantSchema : public TSerializable {
    OSTREL_SERIALIZABLE_CLASS(TXMLVariantSchema, TSerializable)
public:
    const std::string& Text() const { return text_; }
    // A different text drops the parsed tree.
    void SetText(std::string text);
    // The tree parsed from the text, parsing first when there is none; null
    // for an empty text. Parse errors raise EPortalServiceError.
    TXMLElement* Tree();

    // Creates a root element and parses the text into it through a string
    // serialiser, replacing any earlier tree.
    virtual void Parse();

    void Initialize() override;
    void Finalize() override;
    // The tree renders itself to the serialiser. Into an element tree this
    // writes nothing (elements ignore Write and WriteLine); in streaming mode
    // the fragment appears inside the field's element.
    void WriteTo(TSerializer& serializer) override;
    // The source renders itself as text, its own tag included, and that text
    // becomes the value.
    void ReadFrom(TSerializer& serializer) override;

private:
    std::string text_;
    TOwned<TXMLElement> tree_;
};

} // namespace ostrel
