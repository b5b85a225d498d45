#include "platform/portal/server/demo_factory.h"

#include "common/com/guard.h"
#include "platform/portal/server/demo_files.h"
#include "platform/portal/server/demo_picture.h"
#include "platform/portal/server/secrets.h"

namespace ostrel {

namespace {

using enum TestElementKind;

WideString W(std::string_view text) {
    return WideString::FromUtf8(text);
}

// Stores records with identity, owner and date; GUIDs can be drawn ahead when
// two records refer to each other.
class TDemoBuilder {
public:
    TDemoBuilder(IStoreWriter& writer, const TAccount& owner, TDateTime now)
        : writer_(writer), owner_(owner), now_(now) {}

    template <class TRecord, class Fill>
    std::string Add(Fill&& fill, std::string guid = NewGuidText()) {
        auto record = NewRecord<TRecord>();
        CheckStatus(record->SetGUID(W(guid)));
        CheckStatus(record->SetOwnerGUID(W(owner_.Guid)));
        CheckStatus(record->SetLastModifiedDate(now_));
        fill(record.Get());
        auto object = record.template As<IPRT_Object>();
        writer_.Insert(*RecordTableOf(object.Get()), object.Get());
        return guid;
    }

    void Attachment(const std::string& parent, const std::string& name, const char* contentType,
                    std::string_view bytes, std::string guid = NewGuidText()) {
        Add<TPRT_Attachment>(
            [&](IPRT_Attachment* a) {
                a->SetBodyLength(static_cast<int32_t>(bytes.size()));
                a->SetContentType(W(contentType));
                a->SetAttachmentName(W(name));
                a->SetParentGUID(W(parent));
            },
            guid);
        writer_.SetAttachmentContent(guid, bytes);
    }

    // A record with a picture: its PictureGUID names a JPEG attachment
    // "<name>.jpg" whose parent is the record.
    template <class TRecord, class Fill>
    std::string WithPicture(const std::string& name, Fill&& fill) {
        std::string guid = NewGuidText();
        std::string picture = NewGuidText();
        Add<TRecord>(
            [&](auto* record) {
                record->SetPictureGUID(W(picture));
                fill(record);
            },
            guid);
        Attachment(guid, name + ".jpg", "image/jpeg", DemoPicture(name), picture);
        return guid;
    }

    std::string Test(const std::string& name, const char* function, const char* passConditions,
                     const std::string& configuration,
                     std::initializer_list<const char*> instructions) {
        std::string guid = Add<TEPM_Test>([&](IEPM_Test* t) {
            t->SetTestClassName(W(name));
            t->SetDescription(W(name + " of the board"));
            t->SetTestFunction(W(function));
            t->SetTestStatus(W("Released"));
            t->SetPassConditions(W(passConditions));
            t->SetStationConfigurationGUID(W(configuration));
        });
        int number = 0;
        for (const char* detail : instructions) {
            std::string index = std::to_string(++number);
            Add<TEPM_TestInstruction>([&](IEPM_TestInstruction* i) {
                i->SetInstructionNo(W(index));
                i->SetTestGUID(W(guid));
                i->SetDetail(W(detail));
                i->SetIndex(W(index));
            });
        }
        return guid;
    }

    std::string Stage(const std::string& kind, const char* name, const char* index) {
        return Add<TEPM_TestStage>([&](IEPM_TestStage* s) {
            s->SetStageName(W(name));
            s->SetBoardKindGUID(W(kind));
            s->SetIndex(W(index));
        });
    }

    // An element; `fill` sets what its kind needs beyond the common fields.
    template <class Fill = void (*)(IEPM_TestElement*)>
    std::string Element(
        const std::string& stage, const std::string& test, const char* index, TestElementKind kind,
        const char* description, Fill&& fill = [](IEPM_TestElement*) {}) {
        return Add<TEPM_TestElement>([&](IEPM_TestElement* e) {
            e->SetInstanceName(W(std::string("TE-") + index));
            e->SetTestStageGUID(W(stage));
            e->SetTestGUID(W(test));
            e->SetDescription(W(description));
            e->SetIndex(W(index));
            e->SetDownloadFlashWrite(0);
            e->SetDownloadReset(0);
            e->SetKind(kind);
            e->SetTestIdentifier(0);
            fill(e);
        });
    }

    std::string Batch(const std::string& kind, const std::string& site, const char* name,
                      AssemblyBatchStatus status) {
        return Add<TEPM_AssemblyBatch>([&](IEPM_AssemblyBatch* b) {
            b->SetInstanceName(W(name));
            b->SetSiteGUID(W(site));
            b->SetBoardKindGUID(W(kind));
            b->SetBatchStatus(status);
        });
    }

    const TAccount& Owner() const { return owner_; }

private:
    IStoreWriter& writer_;
    const TAccount& owner_;
    TDateTime now_;
};

std::string BoardKind(TDemoBuilder& demo, const char* name, const char* item,
                      const char* description, BoardIdentificationMethod method) {
    return demo.WithPicture<TEPM_BoardKind>(name, [&](IEPM_BoardKind* k) {
        k->SetBoardKindName(W(name));
        k->SetDesignItemID(W(item));
        k->SetDescription(W(description));
        k->SetVendorID(1);
        k->SetIdMethod(method);
    });
}

std::string EquipmentClass(TDemoBuilder& demo, const char* name, const char* description) {
    return demo.WithPicture<TEPM_TestEquipmentClass>(name, [&](IEPM_TestEquipmentClass* c) {
        c->SetTestEquipmentClassName(W(name));
        c->SetDescription(W(description));
    });
}

std::string Configuration(TDemoBuilder& demo, const char* name,
                          std::initializer_list<std::pair<const char*, std::string>> equipment,
                          std::initializer_list<const char*> instructions) {
    std::string guid = demo.Add<TEPM_StationConfiguration>(
        [&](IEPM_StationConfiguration* c) { c->SetConfigurationName(W(name)); });
    for (const auto& usage : equipment) {
        demo.Add<TEPM_TestEquipmentUsage>([&](IEPM_TestEquipmentUsage* u) {
            u->SetInstanceName(W(usage.first));
            u->SetStationConfigurationGUID(W(guid));
            u->SetTestEquipmentGUID(W(usage.second));
        });
    }
    int number = 0;
    for (const char* detail : instructions) {
        std::string index = std::to_string(++number);
        demo.Add<TEPM_ConfigurationInstruction>([&](IEPM_ConfigurationInstruction* i) {
            i->SetInstructionNo(W(index));
            i->SetConfigurationGUID(W(guid));
            i->SetDetail(W(detail));
            i->SetIndex(W(index));
        });
    }
    return guid;
}

// The chain a download element's device sits on.
enum class TDemoChain { Board, Hard, Soft };

// A download element whose file is an attachment of the element; the soft
// chain's file is written into memory from address 0 and the device restarted.
std::string Download(TDemoBuilder& demo, const std::string& stage, const std::string& test,
                     const char* index, const char* description, TDemoChain chain,
                     const char* device, const char* file, std::string_view bytes,
                     const char* contentType) {
    std::string guid = demo.Element(stage, test, index, eTestElement_Download, description,
                                    [&](IEPM_TestElement* e) {
                                        switch (chain) {
                                        case TDemoChain::Board:
                                            e->SetDownloadDevice_Board(W(device));
                                            e->SetDownloadFilename_Board(W(file));
                                            e->SetDownloadLocation_Board(W("Flash"));
                                            break;
                                        case TDemoChain::Hard:
                                            e->SetDownloadDevice_Hard(W(device));
                                            e->SetDownloadFilename_Hard(W(file));
                                            break;
                                        case TDemoChain::Soft:
                                            e->SetDownloadDevice_Soft(W(device));
                                            e->SetDownloadFilename_Soft(W(file));
                                            e->SetDownloadAddress_Soft(W("0"));
                                            e->SetDownloadReset(1);
                                            break;
                                        }
                                    });
    demo.Attachment(guid, file, contentType, bytes);
    return guid;
}

// A production station of the demonstration factory, as the boards and
// results it records name it.
struct TDemoStation {
    std::string Guid;
    std::string Name;
    std::string ComputerName;
};

std::string Board(TDemoBuilder& demo, const TDemoStation& station, const std::string& kind,
                  const char* kindName, const std::string& batch, const char* batchName,
                  const char* uniqueId) {
    return demo.Add<TEPM_Board>([&](IEPM_Board* b) {
        b->SetBoardInstanceName(W(uniqueId));
        b->SetBoardKindGUID(W(kind));
        b->SetBoardKindName(W(kindName));
        b->SetBoardBatchGUID(W(batch));
        b->SetBoardBatchName(W(batchName));
        b->SetUniqueID(W(uniqueId));
        b->SetOperatorGUID(W(demo.Owner().Guid));
        b->SetOperatorName(W(demo.Owner().Name));
        b->SetStationGUID(W(station.Guid));
        b->SetStationName(W(station.Name));
        b->SetComputerName(W(station.ComputerName));
    });
}

void Result(TDemoBuilder& demo, const TDemoStation& station, const std::string& board,
            const std::string& test, const char* number, const char* outcome) {
    demo.Add<TEPM_TestResult>([&](IEPM_TestResult* r) {
        r->SetInstanceName(W(std::string("TR-") + number));
        r->SetTestGUID(W(test));
        r->SetBoardGUID(W(board));
        r->SetTestResult(W(outcome));
        r->SetOperatorGUID(W(demo.Owner().Guid));
        r->SetOperatorName(W(demo.Owner().Name));
        r->SetStationGUID(W(station.Guid));
        r->SetStationName(W(station.Name));
        r->SetComputerName(W(station.ComputerName));
    });
}

// The devices the elements name (KX2, MCU, CPLD, BIST) and the boards that
// scan in (QB-KX2 0900000A1B2C3D01 with a DB-IO8) are those of the
// demonstration bench, platform/fpga/demo-bench.json.
void CreateFactory(TDemoBuilder& demo) {
    std::string site = demo.Add<TEPM_ProductionSite>([&](IEPM_ProductionSite* s) {
        s->SetSiteName(W("Demo Factory"));
        s->SetSiteAccountGUID(W(demo.Owner().Guid));
    });
    std::vector<TDemoStation> stations;
    for (const char* number : {"1", "2"}) {
        TDemoStation station{"", std::string("Station ") + number, std::string("demo-") + number};
        station.Guid = demo.Add<TEPM_ProductionStation>([&](IEPM_ProductionStation* s) {
            s->SetStationName(W(station.Name));
            s->SetSiteGUID(W(site));
            s->SetComputerName(W(station.ComputerName));
        });
        stations.push_back(station);
    }

    std::string scope = EquipmentClass(demo, "Scope", "Two-channel oscilloscope, 100 MHz");
    std::string meter = EquipmentClass(demo, "Multimeter", "Bench multimeter, 5.5 digits");
    std::string jtag = EquipmentClass(demo, "JTAG Adapter", "USB JTAG adapter with 1-Wire port");
    std::string programming =
        Configuration(demo, "Programming Bench", {{"JTAG adapter at J1", jtag}},
                      {"Connect the JTAG adapter to header J1.",
                       "Supply the board from the bench supply at 12 V."});
    std::string measuring = Configuration(
        demo, "Measurement Bench", {{"Scope on TP1", scope}, {"Meter on TP2", meter}},
        {"Clip the scope probe to TP1 and its ground to TP0.", "Connect the multimeter to TP2."});

    std::string identity =
        demo.Test("Identity Chip", "1-Wire identity", "Chip programmed and read back", programming,
                  {"Fit the board into the 1-Wire clip."});
    std::string registration =
        demo.Test("Registration", "Board registration", "Board registered on the portal",
                  programming, {"Check the board type shown on the screen."});
    std::string configuration =
        demo.Test("FPGA Configuration", "Programming", "DONE LED lit within 2 s", programming,
                  {"Press Download Now.", "Watch the DONE LED."});
    std::string power = demo.Test("Power Rails", "Power supply", "3.3 V and 1.2 V within 5 %",
                                  measuring, {"Measure TP2 (3.3 V).", "Measure TP3 (1.2 V)."});
    std::string leds = demo.Test("LED Walk", "User LEDs", "Every LED lights in turn", measuring,
                                 {"Watch LEDs D1 to D8.", "Each must light once per cycle."});
    std::string selfTest =
        demo.Test("Self Test Start", "Board self test", "Self test reports ready", programming,
                  {"Press the self-test button S2."});
    std::string memory = demo.Test("BIST Memory", "Memory", "Board reports pass", programming, {});
    std::string clocks = demo.Test("BIST Clocks", "Clocks", "Board reports pass", programming, {});

    using enum BoardIdentificationMethod;
    std::string main =
        BoardKind(demo, "QB-KX2", "DI-1001", "Quendle KX2 development board", eIdBy_OneWire);
    std::string daughter =
        BoardKind(demo, "DB-IO8", "DI-2001", "IO8 daughter board (barcode label)", eIdBy_Barcode);
    std::string tester = BoardKind(demo, "TB-BIST", "DI-9001",
                                   "Test board reporting board-side test results", eIdBy_OneWire);

    using enum AssemblyBatchStatus;
    std::string mainOpen = demo.Batch(main, site, "AB-0000012", eAssemblyBatch_Open);
    demo.Batch(main, site, "AB-0000011", eAssemblyBatch_Closed);
    demo.Batch(daughter, site, "AB-0000021", eAssemblyBatch_Open);
    demo.Batch(daughter, site, "AB-0000020", eAssemblyBatch_Closed);
    demo.Batch(tester, site, "AB-0000031", eAssemblyBatch_Open);

    // QB-KX2: identity chip, registration, programming, functional tests.
    std::string stage = demo.Stage(main, "Identification", "1");
    demo.Element(stage, identity, "1", eTestElement_OneWireProg, "Program the identity chip");
    demo.Element(stage, registration, "2", eTestElement_BoardRegistration, "Register the board");
    stage = demo.Stage(main, "Programming", "2");
    Download(demo, stage, configuration, "1", "Configure the FPGA", TDemoChain::Board, "KX2",
             "quendle_kx2.bin", kEmbeddedMonitorBin, "application/octet-stream");
    Download(demo, stage, configuration, "2", "Load the monitor", TDemoChain::Soft, "MCU",
             "monitor.elf", kEmbeddedMonitorElf, "application/x-elf");
    Download(demo, stage, configuration, "3", "Program the CPLD", TDemoChain::Hard, "CPLD",
             "kx2_cpld.bin", kEmbeddedMonitorBin, "application/octet-stream");
    stage = demo.Stage(main, "Functional", "10");
    demo.Element(stage, power, "1", eTestElement_ManualTest, "Check the power rails");
    demo.Element(stage, leds, "2", eTestElement_ManualTest, "Check the user LEDs");

    // DB-IO8: registered by barcode, then its LEDs checked with a HEX loaded.
    stage = demo.Stage(daughter, "Registration", "1");
    demo.Element(stage, registration, "1", eTestElement_BoardRegistration,
                 "Register the board and print its label");
    stage = demo.Stage(daughter, "Test", "2");
    Download(demo, stage, configuration, "1", "Load the LED test", TDemoChain::Soft, "MCU",
             "io8_test.hex", kEmbeddedMonitorHex, "text/plain");
    demo.Element(stage, leds, "2", eTestElement_ManualTest, "Check the IO8 LEDs");

    // TB-BIST: the board tests itself and reports numbered results; its
    // board-chain device "BIST" is asked for both.
    stage = demo.Stage(tester, "Identification", "1");
    demo.Element(stage, identity, "1", eTestElement_OneWireProg, "Program the identity chip");
    demo.Element(stage, registration, "2", eTestElement_BoardRegistration, "Register the board");
    stage = demo.Stage(tester, "Self Test", "2");
    demo.Element(stage, selfTest, "1", eTestElement_TestInitiation, "Start the self test",
                 [](IEPM_TestElement* e) { e->SetDownloadDevice_Board(W("BIST")); });
    int identifier = 0;
    for (const auto& [test, description] :
         {std::pair{memory, "Memory result"}, std::pair{clocks, "Clock result"}}) {
        demo.Element(stage, test, std::to_string(2 + identifier).c_str(),
                     eTestElement_RecordTestResults, description, [&](IEPM_TestElement* e) {
                         e->SetDownloadDevice_Board(W("BIST"));
                         e->SetTestIdentifier(++identifier);
                     });
    }

    const TDemoStation& bench = stations[0];
    const TDemoStation& checks = stations[1];
    std::string first =
        Board(demo, bench, main, "QB-KX2", mainOpen, "AB-0000012", "0900000A1B2C3D01");
    Result(demo, bench, first, identity, "0000001", "Pass");
    Result(demo, checks, first, power, "0000002", "Fail");
    Result(demo, checks, first, power, "0000003", "Pass");
    Board(demo, bench, main, "QB-KX2", mainOpen, "AB-0000012", "0900000A1B2C3D02");
}

} // namespace

void CreateDemoFactory(IPortalStore& store, const TAccount& owner, TDateTime now) {
    store.Write([&](IStoreWriter& writer) {
        TDemoBuilder demo(writer, owner, now);
        CreateFactory(demo);
    });
}

} // namespace ostrel
