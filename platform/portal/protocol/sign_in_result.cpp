#include "platform/portal/protocol/sign_in_result.h"

#include "records/registry.h"

namespace ostrel {

OSTREL_RECORD_DEFINITION(TResult_SignIn, IResult_SignIn, ::ostrel::TPRT_Result,
                         OSTREL_FIELDS_PRT_Result, OSTREL_FIELDS_Result_SignIn, OSTREL_NO_LISTS)

namespace {
struct TSignInRegistrar {
    TSignInRegistrar() { RegisterSerializable("Result_SignIn", TResult_SignIn::StaticClass()); }
} const kSignInRegistrar;
} // namespace

} // namespace ostrel
