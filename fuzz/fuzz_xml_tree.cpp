// Fuzz target: arbitrary bytes parsed into an element tree, rendered back to
// text, and read the way records read a tree (arrays, lists, typed objects,
// strings). Parse errors are expected; anything else escaping is a bug. The
// text a string serialiser is given straight must be the text that the
// line-by-line rendering gives any other serialiser.
#include "records/portal_service_error.h"
#include "records/serializable_list.h"
#include "records/xml_element.h"
#include "records/xml_string_serializer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

using namespace ostrel;

// A string serialiser of another class: the tree renders into it line by
// line.
class TLineByLineSerializer : public TXMLStringSerializer {};

std::string Rendered(TXMLElement& root, TXMLStringSerializer& out) {
    root.WriteTo(out);
    out.Flush();
    return out.TakeText();
}

// Reads every kind of collection and object from the tree's first children.
void ReadLikeARecord(TXMLElement& root) {
    TOwned<TSerializableList> list(
        TSerializableList::CreateForClass(TSerializable::StaticClass(), /*ownsItems=*/true));
    TStrings strings;
    for (int i = 0; i < root.ChildCount() && i < 4; ++i) {
        const std::string name(root.Child(i)->Name());
        root.ReadArray(name, list.get());
        root.ReadList(name, list.get());
        root.ReadTypedList(name, list.get());
        root.ReadStrings(name, strings);
        root.ReadStringArray(name, strings);
        TOwned<TSerializable> typed(root.ReadTypedObject(name, TSerializable::StaticClass()));
        typed->ReadFrom(root);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TOwned<TXMLStringSerializer> in = MakeOwned<TXMLStringSerializer>();
    in->SetText(std::string(reinterpret_cast<const char*>(data), size));
    TOwned<TXMLElement> root = MakeOwned<TXMLElement>();
    try {
        root->ReadFrom(*in);
    } catch (const EPortalServiceError&) {
        // A partial tree stays with its owner; it is rendered and freed below.
    }
    TOwned<TXMLStringSerializer> straight = MakeOwned<TXMLStringSerializer>();
    TOwned<TLineByLineSerializer> byLine = MakeOwned<TLineByLineSerializer>();
    if (Rendered(*root, *straight) != Rendered(*root, *byLine)) {
        std::abort();
    }
    ReadLikeARecord(*root);
    return 0;
}
