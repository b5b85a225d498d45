// Portal and EPM records in their XML form: absent values, enumerations by
// name, arrays of list entries and the shapes of the results.
#include "records/epm_results.h"
#include "records/record_xml.h"
#include "tests/records/xml_test_support.h"
#include "tests/support/wide_text.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testing::W;

bool HasLine(const std::string& xml, const std::string& line) {
    return xml.find(line + "\r\n") != std::string::npos;
}

TEST(EpmXmlTest, AbsentValuesLeaveNoElementAndReadBackUnchanged) {
    auto kind = NewRecord<TEPM_BoardKind>();
    kind->SetVendorID(INT32_MIN);
    kind->SetBoardKindName(W("Quendle-A"));
    std::string xml = RecordToXml(testing::ObjectOf(kind), "EPM_BoardKind");
    EXPECT_EQ(xml.find("VendorID"), std::string::npos);
    EXPECT_EQ(xml.find("LastModifiedDate"), std::string::npos);
    EXPECT_TRUE(HasLine(xml, "    <Description />"));

    auto target = NewRecord<TEPM_BoardKind>();
    target->SetVendorID(7);
    target->SetLastModifiedDate(45000);
    RecordFromXml(testing::ObjectOf(target), xml);
    int32_t vendor = 0;
    target->GetVendorID(&vendor);
    EXPECT_EQ(vendor, 7);
    TDateTime modified = 0;
    target->GetLastModifiedDate(&modified);
    EXPECT_EQ(modified, 45000);
    WideString name;
    target->GetBoardKindName(&name);
    EXPECT_EQ(name.ToUtf8(), "Quendle-A");
}

TEST(EpmXmlTest, EnumerationsAreReadAndWrittenByName) {
    struct Case {
        const char* Text;
        AssemblyBatchStatus Status;
    };
    const Case kCases[] = {{"eAssemblyBatch_Open", AssemblyBatchStatus::eAssemblyBatch_Open},
                           {"eAssemblyBatch_Closed", AssemblyBatchStatus::eAssemblyBatch_Closed},
                           {"Open", AssemblyBatchStatus::eAssemblyBatch_Unknown}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Text);
        auto batch = NewRecord<TEPM_AssemblyBatch>();
        batch->SetBatchStatus(AssemblyBatchStatus::eAssemblyBatch_Closed);
        RecordFromXml(testing::ObjectOf(batch), std::string("<EPM_AssemblyBatch><BatchStatus>") +
                                                    c.Text + "</BatchStatus></EPM_AssemblyBatch>");
        AssemblyBatchStatus status{};
        batch->GetBatchStatus(&status);
        EXPECT_EQ(status, c.Status);
    }
    auto element = NewRecord<TEPM_TestElement>();
    element->SetKind(static_cast<TestElementKind>(9));
    EXPECT_TRUE(HasLine(RecordToXml(testing::ObjectOf(element), "EPM_TestElement"),
                        "    <Kind>eTestElement_RecordTestResults</Kind>"));
}

TEST(EpmXmlTest, TestElementValueTypesWithTypeAttributes) {
    auto element = NewRecord<TEPM_TestElement>();
    element->SetKind(TestElementKind::eTestElement_Download);
    element->SetDownloadFlashWrite(1);
    element->SetTestIdentifier(42);
    std::string plain = RecordToXml(testing::ObjectOf(element), "EPM_TestElement");
    EXPECT_TRUE(HasLine(plain, "    <DownloadFlashWrite>true</DownloadFlashWrite>"));
    EXPECT_TRUE(HasLine(plain, "    <DownloadReset>false</DownloadReset>"));
    EXPECT_TRUE(HasLine(plain, "    <Kind>eTestElement_Download</Kind>"));
    EXPECT_TRUE(HasLine(plain, "    <TestIdentifier>42</TestIdentifier>"));
    EXPECT_TRUE(HasLine(plain, "    <InstanceName />"));
    EXPECT_EQ(plain.find("xsi:type"), std::string::npos);

    std::string typed =
        RecordToXml(testing::ObjectOf(element), "EPM_TestElement", {.WriteTypeAttributes = true});
    EXPECT_TRUE(HasLine(
        typed, "    <DownloadFlashWrite xsi:type=\"xsd:boolean\">true</DownloadFlashWrite>"));
    EXPECT_TRUE(
        HasLine(typed, "    <Kind xsi:type=\"TestElementKind\">eTestElement_Download</Kind>"));
    EXPECT_TRUE(HasLine(typed, "    <TestIdentifier xsi:type=\"xsd:int\">42</TestIdentifier>"));
}

TEST(EpmXmlTest, ListResultRendersItemsAndReadsThemBack) {
    auto result = NewRecord<TResult_GetEPM_TestStages>();
    result->SetSuccess(1);
    for (const char* name : {"Power", "JTAG", "Flash"}) {
        auto stage = NewRecord<TEPM_TestStage>();
        stage->SetStageName(W(name));
        result->AddRecordsItem(stage.Get());
    }
    std::string xml = RecordToXml(testing::ObjectOf(result), "Result_GetEPM_TestStages");
    EXPECT_EQ(xml.find("ExecutionDate"), std::string::npos);
    EXPECT_TRUE(HasLine(xml, "    <Records>"));
    EXPECT_TRUE(HasLine(xml, "        <item>"));
    EXPECT_TRUE(HasLine(xml, "            <StageName>JTAG</StageName>"));

    auto back = NewRecord<TResult_GetEPM_TestStages>();
    RecordFromXml(testing::ObjectOf(back), xml);
    int32_t count = 0;
    back->RecordsCount(&count);
    ASSERT_EQ(count, 3);
    ComPtr<IEPM_TestStage> second;
    ASSERT_EQ(back->GetRecordsItem(1, second.Out()), S_OK);
    WideString name;
    second->GetStageName(&name);
    EXPECT_EQ(name.ToUtf8(), "JTAG");
    // Reading again appends after the entries already held.
    RecordFromXml(testing::ObjectOf(back), xml);
    back->RecordsCount(&count);
    EXPECT_EQ(count, 6);
}

TEST(EpmXmlTest, EntriesOfTheWrongKindAreSkippedWhenWritten) {
    auto result = NewRecord<TResult_GetEPM_Boards>();
    result->AddRecordsItem(NewRecord<TEPM_Board>().Get());
    // The add methods take whatever they are given.
    result->AddRecordsItem(reinterpret_cast<IEPM_Board*>(NewRecord<TEPM_TestStage>().Get()));
    std::string xml = RecordToXml(testing::ObjectOf(result), "Result_GetEPM_Boards");
    size_t items = 0;
    for (size_t at = xml.find("<item>"); at != std::string::npos; at = xml.find("<item>", at + 1)) {
        ++items;
    }
    EXPECT_EQ(items, 1u);
}

TEST(EpmXmlTest, ClassInfoWithOnlyBoardsHasEveryOtherCountZero) {
    auto info = NewRecord<TEPM_ClassInfo>();
    RecordFromXml(testing::ObjectOf(info),
                  "<EPM_ClassInfo><Success>true</Success><Boards>"
                  "<item><UniqueID>0A00000012345609</UniqueID></item>"
                  "<item><UniqueID>B2</UniqueID></item></Boards></EPM_ClassInfo>");
    int32_t boards = 0, kinds = 9, attachments = 9;
    info->BoardsCount(&boards);
    info->BoardKindsCount(&kinds);
    info->AttachmentsCount(&attachments);
    EXPECT_EQ(boards, 2);
    EXPECT_EQ(kinds, 0);
    EXPECT_EQ(attachments, 0);
    ComPtr<IEPM_Board> first;
    info->GetBoardsItem(0, first.Out());
    WideString id;
    first->GetUniqueID(&id);
    EXPECT_EQ(id.ToUtf8(), "0A00000012345609");
}

TEST(EpmXmlTest, EmptyBoardDetailsRendersTwoSelfClosingContainers) {
    auto details = NewRecord<TEPM_BoardDetails>();
    details->SetSuccess(1);
    std::string xml = RecordToXml(testing::ObjectOf(details), "EPM_BoardDetails");
    EXPECT_EQ(xml, "<EPM_BoardDetails>\r\n"
                   "    <Message />\r\n"
                   "    <Success>true</Success>\r\n"
                   "    <Boards />\r\n"
                   "    <TestResults />\r\n"
                   "</EPM_BoardDetails>\r\n");
}

TEST(EpmXmlTest, ClassInfoWritesAllSixteenContainersInOrder) {
    auto info = NewRecord<TEPM_ClassInfo>();
    std::string xml = RecordToXml(testing::ObjectOf(info), "EPM_ClassInfo");
    const char* kOrder[] = {"Boards",
                            "BoardKinds",
                            "ProductionSites",
                            "ProductionStations",
                            "TestEquipmentClasses",
                            "TestEquipmentUsages",
                            "StationConfigurations",
                            "ConfigurationInstructions",
                            "AssemblyBatches",
                            "TestStages",
                            "TestElements",
                            "Tests",
                            "TestResults",
                            "TestInstructions",
                            "QuendleSessions",
                            "Attachments"};
    size_t at = 0;
    for (const char* name : kOrder) {
        SCOPED_TRACE(name);
        size_t found = xml.find(std::string("    <") + name + " />\r\n", at);
        ASSERT_NE(found, std::string::npos);
        at = found + 1;
    }
}

TEST(EpmXmlTest, StationConfigurationListsTravelAsArrays) {
    auto config = NewRecord<TEPM_StationConfiguration>();
    auto instruction = NewRecord<TEPM_ConfigurationInstruction>();
    instruction->SetDetail(W("Connect <JTAG> & power"));
    config->AddInstructionsItem(instruction.Get());
    config->AddEquipmentItem(NewRecord<TEPM_TestEquipmentUsage>().Get());
    std::string typed = RecordToXml(testing::ObjectOf(config), "EPM_StationConfiguration",
                                    {.WriteTypeAttributes = true});
    // Array containers never carry a type attribute.
    EXPECT_TRUE(HasLine(typed, "    <Instructions>"));
    EXPECT_TRUE(HasLine(typed, "    <Equipment>"));

    auto back = NewRecord<TEPM_StationConfiguration>();
    RecordFromXml(testing::ObjectOf(back), typed);
    ComPtr<IEPM_ConfigurationInstruction> read;
    ASSERT_EQ(back->GetInstructionsItem(0, read.Out()), S_OK);
    WideString detail;
    read->GetDetail(&detail);
    EXPECT_EQ(detail.ToUtf8(), "Connect <JTAG> & power");
    int32_t equipment = 0;
    back->EquipmentCount(&equipment);
    EXPECT_EQ(equipment, 1);
}

} // namespace
} // namespace ostrel
