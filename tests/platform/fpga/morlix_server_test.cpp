// libmorlix.so as the host's server "Morlix": its module, and the process
// "ProgramFirmware" reached the way the plug-in reaches it, through the
// host's "Load server by name" and "Run process".
#include "api/host/client.h"
#include "api/host/server_module.h"
#include "common/com/com_object.h"
#include "tests/platform/fpga/bench_test_support.h"

#include <algorithm>
#include <cctype>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <map>

namespace ostrel::testing {
namespace {

// A host that loads a server as lib<name in lower case>.so from the build
// tree and runs "Server:Process" through that server's command launcher.
class THostClient : public TComObject<IClient> {
public:
    HResult GetMainWindowHandle(TWindowHandle*) override { return E_NOTIMPL; }
    HResult BroadcastNotification(INotification*) override { return E_NOTIMPL; }
    HResult GetOptionsReader(const WideString&, int32_t, IOptionsReader**) override {
        return E_NOTIMPL;
    }
    HResult GetOptionsWriter(const WideString&, IOptionsWriter**) override { return E_NOTIMPL; }
    HResult GetPortalConnection(IHostPortal**) override { return E_NOTIMPL; }
    HResult GetRecordEditingMode(bool*) override { return E_NOTIMPL; }
    HResult RegisterPeriodicCall(IPeriodicCallback*, int32_t, int32_t, int32_t*) override {
        return E_NOTIMPL;
    }
    HResult UnregisterPeriodicCall(int32_t) override { return E_NOTIMPL; }
    HResult GetImmediateRelease(bool*) override { return E_NOTIMPL; }
    HResult GetCommandTarget(ICommandTarget**) override { return E_NOTIMPL; }

    HResult LoadServer(const WideString& serverName, int32_t* loaded) override {
        *loaded = Module(serverName.ToUtf8()) ? 1 : 0;
        return S_OK;
    }

    HResult RunProcess(const WideString& processName, const WideString& parameters, int32_t,
                       int32_t) override {
        std::string name = processName.ToUtf8();
        ComPtr<IServerModule> module = Module(name.substr(0, name.find(':')));
        ComPtr<ICommandLauncher> launcher;
        if (!module || Failed(module->GetCommandLauncher(launcher.Out()))) {
            return E_FAIL;
        }
        return launcher->LaunchCommand(processName, parameters, 0, nullptr);
    }

    // Releases the modules while their libraries are loaded.
    void Unload() {
        modules_.clear();
        for (void* library : libraries_) {
            dlclose(library);
        }
        libraries_.clear();
    }

private:
    ~THostClient() override { Unload(); }

    ComPtr<IServerModule> Module(std::string server) {
        std::transform(server.begin(), server.end(), server.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (auto found = modules_.find(server); found != modules_.end()) {
            return found->second;
        }
        std::string path = std::string(OSTREL_BINARY_DIR) + "/lib/lib" + server + ".so";
        void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        auto factory = library
                           ? reinterpret_cast<TServerFactory>(dlsym(library, kServerFactoryName))
                           : nullptr;
        ComPtr<IServerModule> module;
        if (!factory || Failed(factory(this, module.Out()))) {
            return {};
        }
        libraries_.push_back(library);
        modules_[server] = module;
        return module;
    }

    std::vector<void*> libraries_;
    std::map<std::string, ComPtr<IServerModule>> modules_;
};

class MorlixServerTest : public ::testing::Test {
protected:
    void SetUp() override { client_ = ComPtr<THostClient>(new THostClient()); }
    void TearDown() override { client_->Unload(); }

    HResult Run(const char16_t* process, const std::string& parameters) {
        WideString text = WideString::FromUtf8(parameters);
        return client_->RunProcess(process, text, static_cast<int32_t>(text.Length() * 2), 0);
    }

    TTemporaryBench bench_;
    TBenchLibraries libraries_;
    ComPtr<THostClient> client_;
};

TEST_F(MorlixServerTest, ModuleIsTheServerMorlixWithoutDocuments) {
    ComPtr<IServerModule> module;
    ASSERT_EQ(libraries_.ServerFactory(client_.Get(), module.Out()), S_OK);
    ASSERT_TRUE(module);
    EXPECT_EQ(Text(module.Get(), &IServerModule::GetModuleName), "Morlix");
    ComPtr<IClient> client;
    EXPECT_EQ(module->GetClient(client.Out()), S_OK);
    EXPECT_EQ(client.Get(), static_cast<IClient*>(client_.Get()));

    void* handle = nullptr;
    ASSERT_EQ(module->GetModuleHandle(&handle), S_OK);
    EXPECT_EQ(dlsym(handle, kGetKorvidWorkspaceName),
              reinterpret_cast<void*>(libraries_.GetKorvidWorkspace));

    int32_t count = -1;
    EXPECT_EQ(module->GetDocumentCount(&count), S_OK);
    EXPECT_EQ(count, 0);
    IServerDocument* document = reinterpret_cast<IServerDocument*>(1);
    EXPECT_EQ(module->CreateDocument(u"", u"", &document), E_NOTIMPL);
    EXPECT_EQ(document, nullptr);

    ComPtr<IUnknown> item(static_cast<IClient*>(client_.Get()));
    EXPECT_EQ(module->AddHostItem(item.Get()), S_OK);
    EXPECT_EQ(module->GetHostItemCount(&count), S_OK);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(module->RemoveHostItem(item.Get()), S_OK);
    EXPECT_EQ(module->GetHostItemCount(&count), S_OK);
    EXPECT_EQ(count, 0);

    ComPtr<IProcessControl> control;
    ASSERT_EQ(module->GetProcessControl(control.Out()), S_OK);
    EXPECT_EQ(control->SetCount(4), S_OK);
    EXPECT_EQ(control->Increment(), S_OK);
    EXPECT_EQ(control->GetCount(&count), S_OK);
    EXPECT_EQ(count, 5);

    ComPtr<ICommandLauncher> launcher;
    ASSERT_EQ(module->GetCommandLauncher(launcher.Out()), S_OK);
    int32_t checked = 7, imageIndex = 7, enabled = 7;
    bool hidden = true, isDefault = true;
    EXPECT_EQ(launcher->GetCommandState(u"ProgramFirmware", u"", nullptr, &checked, &imageIndex,
                                        &enabled, &hidden, &isDefault),
              S_OK);
    EXPECT_EQ(std::make_tuple(checked, imageIndex, enabled, hidden, isDefault),
              std::make_tuple(-1, 0, -1, false, false));
}

TEST_F(MorlixServerTest, ProgramFirmwareProgramsTheFirmwareDeviceOfTheBoardOnThePort) {
    int32_t loaded = 0;
    ASSERT_EQ(client_->LoadServer(u"Morlix", &loaded), S_OK);
    ASSERT_EQ(loaded, 1);
    std::string file = bench_.WriteFile("firmware.elf", "firmware").string();
    struct Case {
        const char16_t* Process;
        std::string Parameters;
        HResult Status;
        const char* Board; // nullptr: nothing journaled
        const char* Device;
        bool Programmed;
    };
    const Case cases[] = {
        {u"Morlix:ProgramFirmware", "PortID=USB0|FileName=" + file, S_OK, "USB0", "cpu-main", true},
        {u"Morlix:programfirmware", "FileName=" + file + "|PortID=usb1", E_FAIL, "USB1", "FPGA_X",
         false},
        {u"Morlix:ProgramFirmware", "PortID=USB9|FileName=" + file, E_INVALIDARG, nullptr, nullptr,
         false},
        {u"Morlix:ProgramFirmware", "PortID= |FileName=" + file, E_INVALIDARG, nullptr, nullptr,
         false},
        {u"Morlix:ProgramFirmware", "PortID=USB0", E_INVALIDARG, nullptr, nullptr, false},
        {u"Morlix:EraseFirmware", "PortID=USB0|FileName=" + file, S_OK, nullptr, nullptr, false},
    };
    size_t records = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(WideString(c.Process).ToUtf8() + " " + c.Parameters);
        EXPECT_EQ(Run(c.Process, c.Parameters), c.Status);
        std::vector<nlohmann::json> journal = bench_.Journal();
        if (!c.Board) {
            EXPECT_EQ(journal.size(), records);
            continue;
        }
        ASSERT_EQ(journal.size(), ++records);
        EXPECT_EQ(journal.back()["event"], "firmware");
        EXPECT_EQ(journal.back()["board"], c.Board);
        EXPECT_EQ(journal.back()["device"], c.Device);
        EXPECT_EQ(journal.back()["path"], file);
        EXPECT_EQ(journal.back()["programmed"], c.Programmed);
    }
}

TEST_F(MorlixServerTest, AFirmwareDeviceMayBeRenamedAndRescanned) {
    std::string file = bench_.WriteFile("firmware.elf", "firmware").string();
    ComPtr<IKorvidChainEntry> cpu = ChainEntry(libraries_.Board(0), 's', 0);
    ASSERT_TRUE(cpu);
    ASSERT_EQ(cpu->SetDesignator(u"CPU_MAIN"), S_OK);
    ComPtr<IKorvidChainScanner> scanner = libraries_.Scanner();
    ASSERT_EQ(scanner->SetScanning(false), S_OK);
    ASSERT_EQ(scanner->SetScanning(true), S_OK);
    EXPECT_EQ(Run(u"Morlix:ProgramFirmware", "PortID=USB0|FileName=" + file), S_OK);
    EXPECT_EQ(bench_.Journal().back()["designator"], "CPU_MAIN");
}

} // namespace
} // namespace ostrel::testing
