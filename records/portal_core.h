// The portal-core records: the two record bases TPRT_Object and TPRT_Result,
// attachments, and the results of add, update, delete, object-list and
// modification calls.
#pragma once

#include "records/record_macros.h"

// clang-format off
#define OSTREL_FIELDS_PRT_Object(F)                                                                \
    F(LastModifiedDate, ::ostrel::TDateTimeField, "xsd:dateTime")                                  \
    F(LastRefreshed, ::ostrel::TDateTimeField, "xsd:dateTime")                                     \
    F(GUID, ::ostrel::TTextField, "xsd:string")                                                    \
    F(OwnerGUID, ::ostrel::TTextField, "xsd:string")

#define OSTREL_FIELDS_PRT_Result(F)                                                                \
    F(Message, ::ostrel::TTextField, "xsd:string")                                                 \
    F(Success, ::ostrel::TBooleanField, "xsd:boolean")

#define OSTREL_FIELDS_PRT_Attachment(F)                                                            \
    F(Body, ::ostrel::TTextField, "xsd:string")                                                    \
    F(BodyLength, ::ostrel::TIntegerField, "xsd:int")                                              \
    F(ContentType, ::ostrel::TTextField, "xsd:string")                                             \
    F(AttachmentName, ::ostrel::TTextField, "xsd:string")                                          \
    F(ParentGUID, ::ostrel::TTextField, "xsd:string")

#define OSTREL_FIELDS_Result_GUID(F) F(GUID, ::ostrel::TTextField, "xsd:string")

#define OSTREL_FIELDS_Result_ModifiedObjects(F)                                                    \
    F(GUIDs, ::ostrel::TTextField, "xsd:string")                                                   \
    F(LatestDateCovered, ::ostrel::TDateTimeField, "xsd:dateTime")

#define OSTREL_FIELDS_Result_GetAttachmentBody(F) F(Body, ::ostrel::TTextField, "xsd:string")

#define OSTREL_FIELDS_ListResult(F) F(ExecutionDate, ::ostrel::TDateTimeField, "xsd:dateTime")

#define OSTREL_LISTS_Result_AddUpdateList(L)                                                       \
    L(Records, ::ostrel::IResult_AddUpdate, "Result_AddUpdate", ::ostrel::TResult_AddUpdate)
#define OSTREL_LISTS_Result_DeleteRecords(L)                                                       \
    L(Records, ::ostrel::IResult_DeleteRecord, "Result_DeleteRecord", ::ostrel::TResult_DeleteRecord)
#define OSTREL_LISTS_Result_ObjectList(L)                                                          \
    L(Objects, ::ostrel::IPRT_Object, "PRT_Object", ::ostrel::TPRT_Object)
#define OSTREL_LISTS_Result_GetPRT_Attachments(L)                                                  \
    L(Records, ::ostrel::IPRT_Attachment, "PRT_Attachment", ::ostrel::TPRT_Attachment)
// clang-format on

namespace ostrel {

// OSTREL_PORTAL_CORE_RECORDS(X): X(TClass, IInterface, IBase, "{GUID}", TParent, BASE, FIELDS,
// LISTS, registered), one line per class, in dependency order.
// clang-format off
#define OSTREL_PORTAL_CORE_RECORDS(X)                                                              \
    X(TPRT_Object, IPRT_Object, ::ostrel::IPortalObject, "{7CAFBF0A-1195-4E9E-8C28-18357500EEB3}", \
      ::ostrel::TPortalSerializable, OSTREL_NO_FIELDS, OSTREL_FIELDS_PRT_Object, OSTREL_NO_LISTS, false) \
    X(TPRT_Result, IPRT_Result, ::ostrel::IPortalObject, "{73D4F9A4-8F4D-4E14-A3DE-204455484D2D}", \
      ::ostrel::TPortalSerializable, OSTREL_NO_FIELDS, OSTREL_FIELDS_PRT_Result, OSTREL_NO_LISTS, false) \
    X(TPRT_Attachment, IPRT_Attachment, ::ostrel::IPRT_Object, "{49A33095-A55C-4555-893B-BDFC286DC45F}", \
      ::ostrel::TPRT_Object, OSTREL_FIELDS_PRT_Object, OSTREL_FIELDS_PRT_Attachment, OSTREL_NO_LISTS, true) \
    X(TResult_AddUpdate, IResult_AddUpdate, ::ostrel::IPRT_Result, "{E4A989F8-6117-4C48-8534-34692988B30A}", \
      ::ostrel::TPRT_Result, OSTREL_FIELDS_PRT_Result, OSTREL_FIELDS_Result_GUID, OSTREL_NO_LISTS, true) \
    X(TResult_AddUpdateList, IResult_AddUpdateList, ::ostrel::IPRT_Result, "{077609A0-F5F1-4539-9339-699B7601F833}", \
      ::ostrel::TPRT_Result, OSTREL_FIELDS_PRT_Result, OSTREL_NO_FIELDS, OSTREL_LISTS_Result_AddUpdateList, true) \
    X(TResult_DeleteRecord, IResult_DeleteRecord, ::ostrel::IPRT_Result, "{2D523883-3888-4978-978A-157099719480}", \
      ::ostrel::TPRT_Result, OSTREL_FIELDS_PRT_Result, OSTREL_FIELDS_Result_GUID, OSTREL_NO_LISTS, true) \
    X(TResult_DeleteRecords, IResult_DeleteRecords, ::ostrel::IPRT_Result, "{2CEDE57F-32DB-49F4-A7ED-D605B490F189}", \
      ::ostrel::TPRT_Result, OSTREL_FIELDS_PRT_Result, OSTREL_NO_FIELDS, OSTREL_LISTS_Result_DeleteRecords, true) \
    X(TResult_ObjectList, IResult_ObjectList, ::ostrel::IPRT_Result, "{089F6385-1B39-407E-9D62-6047C72115B6}", \
      ::ostrel::TPRT_Result, OSTREL_FIELDS_PRT_Result, OSTREL_NO_FIELDS, OSTREL_LISTS_Result_ObjectList, true) \
    X(TResult_ModifiedObjects, IResult_ModifiedObjects, ::ostrel::IPRT_Result, "{13345C7A-C7A9-47E9-995C-2AE487D4C819}", \
      ::ostrel::TPRT_Result, OSTREL_FIELDS_PRT_Result, OSTREL_FIELDS_Result_ModifiedObjects, OSTREL_NO_LISTS, true) \
    X(TResult_GetAttachmentBody, IResult_GetAttachmentBody, ::ostrel::IPRT_Result, "{33C73C01-FB22-4409-AB39-831FF4E6067C}", \
      ::ostrel::TPRT_Result, OSTREL_FIELDS_PRT_Result, OSTREL_FIELDS_Result_GetAttachmentBody, OSTREL_NO_LISTS, true) \
    X(TResult_GetPRT_Attachments, IResult_GetPRT_Attachments, ::ostrel::IPRT_Result, "{E37BD4BE-6940-4249-A079-0D7200F3B361}", \
      ::ostrel::TPRT_Result, OSTREL_FIELDS_PRT_Result, OSTREL_FIELDS_ListResult, OSTREL_LISTS_Result_GetPRT_Attachments, true)
// clang-format on

#define OSTREL_X_INTERFACE(TName, IName, IBase, GuidText, Parent, BASE, FIELDS, LISTS, registered) \
    OSTREL_RECORD_INTERFACE(IName, IBase, GuidText, FIELDS, LISTS)
#define OSTREL_X_CLASS(TName, IName, IBase, GuidText, Parent, BASE, FIELDS, LISTS, registered)     \
    OSTREL_RECORD_CLASS(TName, IName, Parent, BASE, FIELDS, LISTS)
#define OSTREL_X_DEFINITION(TName, IName, IBase, GuidText, Parent, BASE, FIELDS, LISTS,            \
                            registered)                                                            \
    OSTREL_RECORD_DEFINITION(TName, IName, Parent, BASE, FIELDS, LISTS)

// Interfaces first, then classes: a list names its entry class.
#define OSTREL_X_BOTH(TName, IName, IBase, GuidText, Parent, BASE, FIELDS, LISTS, registered)      \
    OSTREL_RECORD_INTERFACE(IName, IBase, GuidText, FIELDS, LISTS)                                 \
    OSTREL_RECORD_CLASS(TName, IName, Parent, BASE, FIELDS, LISTS)

OSTREL_PORTAL_CORE_RECORDS(OSTREL_X_BOTH)

} // namespace ostrel
