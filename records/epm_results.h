// The EPM service's results: one list result per record type, the class info
// (the whole loaded data set in sixteen lists) and the board details (boards
// with their test results).
#pragma once

#include "records/epm_records.h"

// clang-format off
#define OSTREL_EPM_LIST(L, List, Name)                                                             \
    L(List, ::ostrel::IEPM_##Name, "EPM_" #Name, ::ostrel::TEPM_##Name)

#define OSTREL_LISTS_EPM_ClassInfo(L)                                                              \
    OSTREL_EPM_LIST(L, Boards, Board)                                                              \
    OSTREL_EPM_LIST(L, BoardKinds, BoardKind)                                                      \
    OSTREL_EPM_LIST(L, ProductionSites, ProductionSite)                                            \
    OSTREL_EPM_LIST(L, ProductionStations, ProductionStation)                                      \
    OSTREL_EPM_LIST(L, TestEquipmentClasses, TestEquipmentClass)                                   \
    OSTREL_EPM_LIST(L, TestEquipmentUsages, TestEquipmentUsage)                                    \
    OSTREL_EPM_LIST(L, StationConfigurations, StationConfiguration)                                \
    OSTREL_EPM_LIST(L, ConfigurationInstructions, ConfigurationInstruction)                        \
    OSTREL_EPM_LIST(L, AssemblyBatches, AssemblyBatch)                                             \
    OSTREL_EPM_LIST(L, TestStages, TestStage)                                                      \
    OSTREL_EPM_LIST(L, TestElements, TestElement)                                                  \
    OSTREL_EPM_LIST(L, Tests, Test)                                                                \
    OSTREL_EPM_LIST(L, TestResults, TestResult)                                                    \
    OSTREL_EPM_LIST(L, TestInstructions, TestInstruction)                                          \
    OSTREL_EPM_LIST(L, QuendleSessions, QuendleSession)                                            \
    L(Attachments, ::ostrel::IPRT_Attachment, "PRT_Attachment", ::ostrel::TPRT_Attachment)

#define OSTREL_LISTS_EPM_BoardDetails(L)                                                           \
    OSTREL_EPM_LIST(L, Boards, Board)                                                              \
    OSTREL_EPM_LIST(L, TestResults, TestResult)

#define OSTREL_LISTS_Records_Board(L) OSTREL_EPM_LIST(L, Records, Board)
#define OSTREL_LISTS_Records_BoardKind(L) OSTREL_EPM_LIST(L, Records, BoardKind)
#define OSTREL_LISTS_Records_AssemblyBatch(L) OSTREL_EPM_LIST(L, Records, AssemblyBatch)
#define OSTREL_LISTS_Records_Test(L) OSTREL_EPM_LIST(L, Records, Test)
#define OSTREL_LISTS_Records_TestStage(L) OSTREL_EPM_LIST(L, Records, TestStage)
#define OSTREL_LISTS_Records_TestElement(L) OSTREL_EPM_LIST(L, Records, TestElement)
#define OSTREL_LISTS_Records_TestInstruction(L) OSTREL_EPM_LIST(L, Records, TestInstruction)
#define OSTREL_LISTS_Records_TestResult(L) OSTREL_EPM_LIST(L, Records, TestResult)
#define OSTREL_LISTS_Records_TestEquipmentClass(L) OSTREL_EPM_LIST(L, Records, TestEquipmentClass)
#define OSTREL_LISTS_Records_TestEquipmentUsage(L) OSTREL_EPM_LIST(L, Records, TestEquipmentUsage)
#define OSTREL_LISTS_Records_ProductionSite(L) OSTREL_EPM_LIST(L, Records, ProductionSite)
#define OSTREL_LISTS_Records_ProductionStation(L) OSTREL_EPM_LIST(L, Records, ProductionStation)
#define OSTREL_LISTS_Records_StationConfiguration(L) OSTREL_EPM_LIST(L, Records, StationConfiguration)
#define OSTREL_LISTS_Records_ConfigurationInstruction(L) OSTREL_EPM_LIST(L, Records, ConfigurationInstruction)

// X(TClass, IInterface, IBase, "{GUID}", TParent, BASE, FIELDS, LISTS, registered)
#define OSTREL_EPM_LIST_RESULT(X, Plural, Name, GuidText)                                          \
    X(TResult_GetEPM_##Plural, IResult_GetEPM_##Plural, ::ostrel::IPRT_Result, GuidText,           \
      ::ostrel::TPRT_Result, OSTREL_FIELDS_PRT_Result, OSTREL_FIELDS_ListResult,                   \
      OSTREL_LISTS_Records_##Name, true)

#define OSTREL_EPM_RESULTS(X)                                                                      \
    OSTREL_EPM_LIST_RESULT(X, Boards, Board, "{4F34D670-E772-4C27-BA6D-FBC878F3DF6D}")             \
    OSTREL_EPM_LIST_RESULT(X, BoardKinds, BoardKind, "{5682CE10-B59D-4C73-9E9E-BF3A43D9D621}")     \
    OSTREL_EPM_LIST_RESULT(X, AssemblyBatches, AssemblyBatch, "{25C4C2A2-A284-4FCF-B3DE-E2C2C45463F2}") \
    OSTREL_EPM_LIST_RESULT(X, Tests, Test, "{9E122A20-8D4F-4BC0-858D-C81AA1C25370}")               \
    OSTREL_EPM_LIST_RESULT(X, TestStages, TestStage, "{049BD7A0-45C6-4B54-8C67-F24126286BA3}")     \
    OSTREL_EPM_LIST_RESULT(X, TestElements, TestElement, "{9C09DF66-7352-4412-ABF4-7F50D62762BA}") \
    OSTREL_EPM_LIST_RESULT(X, TestInstructions, TestInstruction, "{57223E1A-5262-4285-A5DB-A79853D14C46}") \
    OSTREL_EPM_LIST_RESULT(X, TestResults, TestResult, "{74D07494-2F18-47F9-AD4A-4F99C9439B81}")   \
    OSTREL_EPM_LIST_RESULT(X, TestEquipmentClasses, TestEquipmentClass, "{525EE6B1-79FA-4AE8-B90C-9462D8DDA268}") \
    OSTREL_EPM_LIST_RESULT(X, TestEquipmentUsages, TestEquipmentUsage, "{B3590E5D-F2F3-49A8-8281-C67585FD902D}") \
    OSTREL_EPM_LIST_RESULT(X, ProductionSites, ProductionSite, "{004BFAE3-EF79-4C21-A11B-0F9879974791}") \
    OSTREL_EPM_LIST_RESULT(X, ProductionStations, ProductionStation, "{93AFC840-C026-4FCF-A26E-C6687C674419}") \
    OSTREL_EPM_LIST_RESULT(X, StationConfigurations, StationConfiguration, "{68AE912D-C5E4-428F-8F5E-A77D058E2D60}") \
    OSTREL_EPM_LIST_RESULT(X, ConfigurationInstructions, ConfigurationInstruction, "{16260FC7-2BD2-48A9-BBE5-CE151338106D}") \
    X(TEPM_ClassInfo, IEPM_ClassInfo, ::ostrel::IPRT_Result, "{8BF4F886-6E25-416B-A34D-DE656D0095BE}", \
      ::ostrel::TPRT_Result, OSTREL_FIELDS_PRT_Result, OSTREL_NO_FIELDS, OSTREL_LISTS_EPM_ClassInfo, true) \
    X(TEPM_BoardDetails, IEPM_BoardDetails, ::ostrel::IPRT_Result, "{1E77254E-DDFC-4656-BF5B-3410A1755863}", \
      ::ostrel::TPRT_Result, OSTREL_FIELDS_PRT_Result, OSTREL_NO_FIELDS, OSTREL_LISTS_EPM_BoardDetails, true)
// clang-format on

namespace ostrel {
OSTREL_EPM_RESULTS(OSTREL_X_BOTH)
} // namespace ostrel
