// TResult_SignIn: the server's answer to a sign-in, a portal result record
// carrying the session the cache library works in from then on.
#pragma once

#include "records/portal_core.h"

// clang-format off
#define OSTREL_FIELDS_Result_SignIn(F)                                                             \
    F(SessionToken, ::ostrel::TTextField, "xsd:string")                                            \
    F(SessionGUID, ::ostrel::TTextField, "xsd:string")                                             \
    F(SessionName, ::ostrel::TTextField, "xsd:string")                                             \
    F(UserGUID, ::ostrel::TTextField, "xsd:string")                                                \
    F(UserName, ::ostrel::TTextField, "xsd:string")                                                \
    F(CanEditDefinitions, ::ostrel::TBooleanField, "xsd:boolean")                                  \
    F(ExpiresAt, ::ostrel::TDateTimeField, "xsd:dateTime")
// clang-format on

namespace ostrel {

OSTREL_RECORD_INTERFACE(IResult_SignIn, ::ostrel::IPRT_Result,
                        "{DB9AB18D-C8CF-4BC1-8EC9-103460E741BF}", OSTREL_FIELDS_Result_SignIn,
                        OSTREL_NO_LISTS)
OSTREL_RECORD_CLASS(TResult_SignIn, IResult_SignIn, ::ostrel::TPRT_Result, OSTREL_FIELDS_PRT_Result,
                    OSTREL_FIELDS_Result_SignIn, OSTREL_NO_LISTS)

} // namespace ostrel
