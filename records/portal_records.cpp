// Definitions of every portal record class, generated from the field tables,
// and their registration under their registered names at library start-up.
#include "records/epm_results.h"
#include "records/registry.h"

namespace ostrel {

HResult TPortalSerializable::AssignTo(IPortalObject*) {
    return S_OK;
}

OSTREL_PORTAL_CORE_RECORDS(OSTREL_X_DEFINITION)
OSTREL_EPM_RECORDS(OSTREL_X_DEFINITION)
OSTREL_EPM_RESULTS(OSTREL_X_DEFINITION)

namespace {

// Registered name: the class name without its leading "T".
#define OSTREL_X_REGISTER(TName, IName, IBase, GuidText, Parent, BASE, FIELDS, LISTS, registered)  \
    if (registered) {                                                                              \
        RegisterSerializable(std::string_view(#TName).substr(1), TName::StaticClass());            \
    }

struct TPortalRecordRegistrar {
    TPortalRecordRegistrar() {
        OSTREL_PORTAL_CORE_RECORDS(OSTREL_X_REGISTER)
        OSTREL_EPM_RECORDS(OSTREL_X_REGISTER)
        OSTREL_EPM_RESULTS(OSTREL_X_REGISTER)
    }
} const kRegistrar;

#undef OSTREL_X_REGISTER

} // namespace
} // namespace ostrel
