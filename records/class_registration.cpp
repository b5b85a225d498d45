// Registers the library's record classes by name when the library is loaded,
// before any record is read.
#include "records/registry.h"
#include "records/xml_variant_schema.h"

namespace ostrel {
namespace {

struct TClassRegistrar {
    TClassRegistrar() { RegisterSerializable("schema", TXMLVariantSchema::StaticClass()); }
};

const TClassRegistrar kClassRegistrar;

} // namespace
} // namespace ostrel
