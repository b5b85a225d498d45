// The fifteen EPM data records: boards, board kinds, batches, the test
// programme (tests, stages, elements, instructions), results, equipment,
// sites, stations and their configurations, and board sessions.
#pragma once

#include "records/epm_enums.h"
#include "records/portal_core.h"

// clang-format off
#define OSTREL_FIELDS_WORKSTATION(F)                                                               \
    F(Address_HDD, ::ostrel::TTextField, "xsd:string")                                             \
    F(Address_MAC, ::ostrel::TTextField, "xsd:string")                                             \
    F(Address_IP, ::ostrel::TTextField, "xsd:string")                                              \
    F(ComputerName, ::ostrel::TTextField, "xsd:string")                                            \
    F(ComputerUserName, ::ostrel::TTextField, "xsd:string")                                        \
    F(ComputerDomainName, ::ostrel::TTextField, "xsd:string")

#define OSTREL_FIELDS_EPM_Board(F)                                                                 \
    F(BoardInstanceName, ::ostrel::TTextField, "xsd:string")                                       \
    F(BoardKindGUID, ::ostrel::TTextField, "xsd:string")                                           \
    F(BoardKindName, ::ostrel::TTextField, "xsd:string")                                           \
    F(BoardBatchGUID, ::ostrel::TTextField, "xsd:string")                                          \
    F(BoardBatchName, ::ostrel::TTextField, "xsd:string")                                          \
    F(UniqueID, ::ostrel::TTextField, "xsd:string")                                                \
    F(StationGUID, ::ostrel::TTextField, "xsd:string")                                             \
    F(StationName, ::ostrel::TTextField, "xsd:string")                                             \
    F(SessionGUID, ::ostrel::TTextField, "xsd:string")                                             \
    F(SessionName, ::ostrel::TTextField, "xsd:string")                                             \
    F(OperatorGUID, ::ostrel::TTextField, "xsd:string")                                            \
    F(OperatorName, ::ostrel::TTextField, "xsd:string")                                            \
    OSTREL_FIELDS_WORKSTATION(F)

#define OSTREL_FIELDS_EPM_BoardKind(F)                                                             \
    F(BoardKindName, ::ostrel::TTextField, "xsd:string")                                           \
    F(DesignItemID, ::ostrel::TTextField, "xsd:string")                                            \
    F(Description, ::ostrel::TTextField, "xsd:string")                                             \
    F(VendorID, ::ostrel::TIntegerField, "xsd:int")                                                \
    F(PictureGUID, ::ostrel::TTextField, "xsd:string")                                             \
    F(IdMethod, ::ostrel::BoardIdentificationMethod, "BoardIdentificationMethod")

#define OSTREL_FIELDS_EPM_AssemblyBatch(F)                                                         \
    F(InstanceName, ::ostrel::TTextField, "xsd:string")                                            \
    F(SiteGUID, ::ostrel::TTextField, "xsd:string")                                                \
    F(BoardKindGUID, ::ostrel::TTextField, "xsd:string")                                           \
    F(BatchStatus, ::ostrel::AssemblyBatchStatus, "AssemblyBatchStatus")

#define OSTREL_FIELDS_EPM_Test(F)                                                                  \
    F(TestClassName, ::ostrel::TTextField, "xsd:string")                                           \
    F(Description, ::ostrel::TTextField, "xsd:string")                                             \
    F(TestFunction, ::ostrel::TTextField, "xsd:string")                                            \
    F(TestStatus, ::ostrel::TTextField, "xsd:string")                                              \
    F(PassConditions, ::ostrel::TTextField, "xsd:string")                                          \
    F(StationConfigurationGUID, ::ostrel::TTextField, "xsd:string")

#define OSTREL_FIELDS_EPM_TestStage(F)                                                             \
    F(StageName, ::ostrel::TTextField, "xsd:string")                                               \
    F(BoardKindGUID, ::ostrel::TTextField, "xsd:string")                                           \
    F(Index, ::ostrel::TTextField, "xsd:string")

#define OSTREL_FIELDS_EPM_TestElement(F)                                                           \
    F(InstanceName, ::ostrel::TTextField, "xsd:string")                                            \
    F(TestStageGUID, ::ostrel::TTextField, "xsd:string")                                           \
    F(TestGUID, ::ostrel::TTextField, "xsd:string")                                                \
    F(Description, ::ostrel::TTextField, "xsd:string")                                             \
    F(Index, ::ostrel::TTextField, "xsd:string")                                                   \
    F(DownloadDevice_Board, ::ostrel::TTextField, "xsd:string")                                    \
    F(DownloadDevice_Hard, ::ostrel::TTextField, "xsd:string")                                     \
    F(DownloadDevice_Soft, ::ostrel::TTextField, "xsd:string")                                     \
    F(DownloadFilename_Board, ::ostrel::TTextField, "xsd:string")                                  \
    F(DownloadFilename_Hard, ::ostrel::TTextField, "xsd:string")                                   \
    F(DownloadFilename_Soft, ::ostrel::TTextField, "xsd:string")                                   \
    F(DownloadAddress_Board, ::ostrel::TTextField, "xsd:string")                                   \
    F(DownloadAddress_Soft, ::ostrel::TTextField, "xsd:string")                                    \
    F(DownloadLocation_Board, ::ostrel::TTextField, "xsd:string")                                  \
    F(DownloadFlashWrite, ::ostrel::TBooleanField, "xsd:boolean")                                  \
    F(DownloadReset, ::ostrel::TBooleanField, "xsd:boolean")                                       \
    F(Kind, ::ostrel::TestElementKind, "TestElementKind")                                          \
    F(TestIdentifier, ::ostrel::TIntegerField, "xsd:int")

#define OSTREL_FIELDS_EPM_TestInstruction(F)                                                       \
    F(InstructionNo, ::ostrel::TTextField, "xsd:string")                                           \
    F(TestGUID, ::ostrel::TTextField, "xsd:string")                                                \
    F(Detail, ::ostrel::TTextField, "xsd:string")                                                  \
    F(Index, ::ostrel::TTextField, "xsd:string")

#define OSTREL_FIELDS_EPM_TestResult(F)                                                            \
    F(InstanceName, ::ostrel::TTextField, "xsd:string")                                            \
    F(TestGUID, ::ostrel::TTextField, "xsd:string")                                                \
    F(BoardGUID, ::ostrel::TTextField, "xsd:string")                                               \
    F(TestResult, ::ostrel::TTextField, "xsd:string")                                              \
    F(StationGUID, ::ostrel::TTextField, "xsd:string")                                             \
    F(StationName, ::ostrel::TTextField, "xsd:string")                                             \
    F(SessionGUID, ::ostrel::TTextField, "xsd:string")                                             \
    F(SessionName, ::ostrel::TTextField, "xsd:string")                                             \
    F(OperatorGUID, ::ostrel::TTextField, "xsd:string")                                            \
    F(OperatorName, ::ostrel::TTextField, "xsd:string")                                            \
    OSTREL_FIELDS_WORKSTATION(F)

#define OSTREL_FIELDS_EPM_TestEquipmentClass(F)                                                    \
    F(TestEquipmentClassName, ::ostrel::TTextField, "xsd:string")                                  \
    F(Description, ::ostrel::TTextField, "xsd:string")                                             \
    F(PictureGUID, ::ostrel::TTextField, "xsd:string")

#define OSTREL_FIELDS_EPM_TestEquipmentUsage(F)                                                    \
    F(InstanceName, ::ostrel::TTextField, "xsd:string")                                            \
    F(StationConfigurationGUID, ::ostrel::TTextField, "xsd:string")                                \
    F(TestEquipmentGUID, ::ostrel::TTextField, "xsd:string")

#define OSTREL_FIELDS_EPM_ProductionSite(F)                                                        \
    F(SiteName, ::ostrel::TTextField, "xsd:string")                                                \
    F(SiteAccountGUID, ::ostrel::TTextField, "xsd:string")

#define OSTREL_FIELDS_EPM_ProductionStation(F)                                                     \
    F(StationName, ::ostrel::TTextField, "xsd:string")                                             \
    F(SiteGUID, ::ostrel::TTextField, "xsd:string")                                                \
    F(ComputerName, ::ostrel::TTextField, "xsd:string")

#define OSTREL_FIELDS_EPM_ConfigurationInstruction(F)                                              \
    F(InstructionNo, ::ostrel::TTextField, "xsd:string")                                           \
    F(ConfigurationGUID, ::ostrel::TTextField, "xsd:string")                                       \
    F(Detail, ::ostrel::TTextField, "xsd:string")                                                  \
    F(Index, ::ostrel::TTextField, "xsd:string")

#define OSTREL_FIELDS_EPM_StationConfiguration(F)                                                  \
    F(ConfigurationName, ::ostrel::TTextField, "xsd:string")

#define OSTREL_LISTS_EPM_StationConfiguration(L)                                                   \
    L(Instructions, ::ostrel::IEPM_ConfigurationInstruction, "EPM_ConfigurationInstruction",       \
      ::ostrel::TEPM_ConfigurationInstruction)                                                     \
    L(Equipment, ::ostrel::IEPM_TestEquipmentUsage, "EPM_TestEquipmentUsage",                      \
      ::ostrel::TEPM_TestEquipmentUsage)

#define OSTREL_FIELDS_EPM_QuendleSession(F)                                                        \
    F(QuendleSession, ::ostrel::TTextField, "xsd:string")                                          \
    F(SessionGUID, ::ostrel::TTextField, "xsd:string")                                             \
    F(LicenseLeaseCertificateGUID, ::ostrel::TTextField, "xsd:string")                             \
    F(BoardGUID, ::ostrel::TTextField, "xsd:string")                                               \
    F(FirmwareVersion, ::ostrel::TTextField, "xsd:string")

// X(TClass, IInterface, IBase, "{GUID}", TParent, BASE, FIELDS, LISTS, registered)
#define OSTREL_EPM_DATA_RECORD(X, Name, GuidText, LISTS)                                           \
    X(TEPM_##Name, IEPM_##Name, ::ostrel::IPRT_Object, GuidText, ::ostrel::TPRT_Object,            \
      OSTREL_FIELDS_PRT_Object, OSTREL_FIELDS_EPM_##Name, LISTS, true)

#define OSTREL_EPM_RECORDS(X)                                                                      \
    OSTREL_EPM_DATA_RECORD(X, Board, "{E039A809-F961-41A9-880C-EE8AC8A232AE}", OSTREL_NO_LISTS)    \
    OSTREL_EPM_DATA_RECORD(X, BoardKind, "{B8D898E6-C58D-4C5F-8244-3B3F22C35695}", OSTREL_NO_LISTS) \
    OSTREL_EPM_DATA_RECORD(X, AssemblyBatch, "{A12419C2-E0C9-4158-9644-14A9BE974CD6}", OSTREL_NO_LISTS) \
    OSTREL_EPM_DATA_RECORD(X, Test, "{68F110FD-4766-4515-A7BF-60E0A044DD0F}", OSTREL_NO_LISTS)     \
    OSTREL_EPM_DATA_RECORD(X, TestStage, "{6E933BAB-08AF-4311-A980-8E2911A2D220}", OSTREL_NO_LISTS) \
    OSTREL_EPM_DATA_RECORD(X, TestElement, "{774F335F-2A18-4BE2-9EDD-BCA7CBF59F94}", OSTREL_NO_LISTS) \
    OSTREL_EPM_DATA_RECORD(X, TestInstruction, "{D64CB307-5DAC-429E-A1D9-17D8CBD60C2C}", OSTREL_NO_LISTS) \
    OSTREL_EPM_DATA_RECORD(X, TestResult, "{9D5B0378-7D7A-4B4D-AB23-08B9B0C8F86D}", OSTREL_NO_LISTS) \
    OSTREL_EPM_DATA_RECORD(X, TestEquipmentClass, "{93D71505-1638-4060-B93B-1FAB51D0ABA7}", OSTREL_NO_LISTS) \
    OSTREL_EPM_DATA_RECORD(X, TestEquipmentUsage, "{1022E7AB-5BA8-4925-A7F5-E87D31A411CE}", OSTREL_NO_LISTS) \
    OSTREL_EPM_DATA_RECORD(X, ProductionSite, "{12835D69-410D-4F6C-A3E4-77B657014B11}", OSTREL_NO_LISTS) \
    OSTREL_EPM_DATA_RECORD(X, ProductionStation, "{736EE0C8-FA93-4E8C-8EA8-79F17B4665F4}", OSTREL_NO_LISTS) \
    OSTREL_EPM_DATA_RECORD(X, ConfigurationInstruction, "{C8E85615-8725-4A9B-83D5-48EA665C9E0A}", OSTREL_NO_LISTS) \
    OSTREL_EPM_DATA_RECORD(X, StationConfiguration, "{A827A858-FF1F-44EF-8942-A4FB3FD3225D}",      \
                           OSTREL_LISTS_EPM_StationConfiguration)                                  \
    OSTREL_EPM_DATA_RECORD(X, QuendleSession, "{BA715186-8BB2-46F8-8B9A-A252FC4659D4}", OSTREL_NO_LISTS)
// clang-format on

namespace ostrel {
OSTREL_EPM_RECORDS(OSTREL_X_BOTH)
} // namespace ostrel
