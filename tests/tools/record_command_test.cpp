// ostrel-tool record: a class info holding a record of every kind survives
// the round trip through the tool, with and without type attributes.
#include "records/epm_results.h"
#include "records/record_xml.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sys/wait.h>

namespace ostrel {
namespace {

namespace fs = std::filesystem;

// A sample value for every kind of field, distinct per field name.
struct TSample {
    int Counter = 0;
    WideString Text(const char* name) {
        return WideString::FromUtf8(std::string(name) + " <&> " + std::to_string(++Counter));
    }
};

#define OSTREL_FILL_FIELD(Name, Kind, XmlType)                                                     \
    Fill(record, &std::remove_reference_t<decltype(*record)>::Set##Name, #Name, sample);

template <class I, class Record>
void Fill(Record& record, HResult (I::*setter)(const WideString&), const char* name,
          TSample& sample) {
    ((*record).*setter)(sample.Text(name));
}
template <class I, class Record>
void Fill(Record& record, HResult (I::*setter)(int32_t), const char*, TSample& sample) {
    ((*record).*setter)(1000 + ++sample.Counter);
}
template <class I, class Record>
void Fill(Record& record, HResult (I::*setter)(uint8_t), const char*, TSample& sample) {
    ((*record).*setter)(static_cast<uint8_t>(++sample.Counter % 2));
}
template <class I, class Record>
void Fill(Record& record, HResult (I::*setter)(TDateTime), const char*, TSample& sample) {
    ((*record).*setter)(45000.25 + ++sample.Counter);
}
template <class I, class Record, class E>
requires std::is_enum_v<E>
void Fill(Record& record, HResult (I::*setter)(E), const char*, TSample& sample) {
    ((*record).*setter)(static_cast<E>(++sample.Counter % 3));
}

#define OSTREL_FILL_RECORD(Name)                                                                   \
    [&] {                                                                                          \
        auto record = NewRecord<TEPM_##Name>();                                                    \
        OSTREL_FIELDS_PRT_Object(OSTREL_FILL_FIELD)                                                \
            OSTREL_FIELDS_EPM_##Name(OSTREL_FILL_FIELD) return record;                             \
    }()

ComPtr<IEPM_ClassInfo> FullClassInfo() {
    TSample sample;
    auto info = NewRecord<TEPM_ClassInfo>();
    info->SetMessage(WideString::FromUtf8("loaded"));
    info->SetSuccess(1);
    auto config = OSTREL_FILL_RECORD(StationConfiguration);
    config->AddInstructionsItem(OSTREL_FILL_RECORD(ConfigurationInstruction).Get());
    config->AddEquipmentItem(OSTREL_FILL_RECORD(TestEquipmentUsage).Get());
    info->AddBoardsItem(OSTREL_FILL_RECORD(Board).Get());
    info->AddBoardKindsItem(OSTREL_FILL_RECORD(BoardKind).Get());
    info->AddProductionSitesItem(OSTREL_FILL_RECORD(ProductionSite).Get());
    info->AddProductionStationsItem(OSTREL_FILL_RECORD(ProductionStation).Get());
    info->AddTestEquipmentClassesItem(OSTREL_FILL_RECORD(TestEquipmentClass).Get());
    info->AddTestEquipmentUsagesItem(OSTREL_FILL_RECORD(TestEquipmentUsage).Get());
    info->AddStationConfigurationsItem(config.Get());
    info->AddConfigurationInstructionsItem(OSTREL_FILL_RECORD(ConfigurationInstruction).Get());
    info->AddAssemblyBatchesItem(OSTREL_FILL_RECORD(AssemblyBatch).Get());
    info->AddTestStagesItem(OSTREL_FILL_RECORD(TestStage).Get());
    info->AddTestElementsItem(OSTREL_FILL_RECORD(TestElement).Get());
    info->AddTestsItem(OSTREL_FILL_RECORD(Test).Get());
    info->AddTestResultsItem(OSTREL_FILL_RECORD(TestResult).Get());
    info->AddTestInstructionsItem(OSTREL_FILL_RECORD(TestInstruction).Get());
    info->AddQuendleSessionsItem(OSTREL_FILL_RECORD(QuendleSession).Get());
    info->AddAttachmentsItem([&] {
        auto record = NewRecord<TPRT_Attachment>();
        OSTREL_FIELDS_PRT_Object(OSTREL_FILL_FIELD)
            OSTREL_FIELDS_PRT_Attachment(OSTREL_FILL_FIELD) return record;
    }()
                                 .Get());
    return info;
}

struct TRun {
    int Status;
    std::string Out;
};

TRun RunTool(const std::string& arguments) {
    std::string command =
        std::string(OSTREL_BINARY_DIR) + "/bin/ostrel-tool " + arguments + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    char buffer[4096];
    size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        out.append(buffer, n);
    }
    int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

class RecordCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("ostrel-record-" + std::to_string(getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string Write(const std::string& name, const std::string& text) {
        std::ofstream(dir_ / name, std::ios::binary) << text;
        return (dir_ / name).string();
    }
    fs::path dir_;
};

TEST_F(RecordCommandTest, ClassInfoOfEveryKindRoundTripsWithAndWithoutTypes) {
    auto info = FullClassInfo();
    TSerializable* object = nullptr;
    info->GetObject(&object);
    for (bool types : {false, true}) {
        SCOPED_TRACE(types ? "--types" : "plain");
        std::string xml = RecordToXml(*object, "EPM_ClassInfo", {.WriteTypeAttributes = types});
        std::string flag = types ? " --types " : " ";
        TRun first = RunTool("record EPM_ClassInfo" + flag + Write("first.xml", xml));
        ASSERT_EQ(first.Status, 0);
        EXPECT_EQ(first.Out, xml);
        TRun second = RunTool("record EPM_ClassInfo" + flag + Write("second.xml", first.Out));
        ASSERT_EQ(second.Status, 0);
        EXPECT_EQ(second.Out, first.Out);
    }
}

TEST_F(RecordCommandTest, ErrorsHaveTheirExitCodes) {
    std::string good = Write("good.xml", "<EPM_Board><UniqueID>B1</UniqueID></EPM_Board>");
    EXPECT_EQ(RunTool("record NoSuchClass " + good).Status, 2);
    EXPECT_EQ(RunTool("record EPM_Board " + (dir_ / "missing.xml").string()).Status, 2);
    EXPECT_EQ(RunTool("record EPM_Board").Status, 2);
    EXPECT_EQ(RunTool("record EPM_Board " + Write("bad.xml", "<EPM_Board><UniqueID>")).Status, 1);
    TRun renamed = RunTool("record EPM_Board " + good);
    ASSERT_EQ(renamed.Status, 0);
    EXPECT_NE(renamed.Out.find("<EPM_Board>\r\n"), std::string::npos);
    EXPECT_NE(renamed.Out.find("    <UniqueID>B1</UniqueID>\r\n"), std::string::npos);
}

} // namespace
} // namespace ostrel
