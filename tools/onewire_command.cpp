// ostrel-tool onewire discover | program CLASS BATCH VENDOR | zero ROMID |
// identify ROMID: the 1-Wire device layer at the bench, on the port of the
// driver's default-port setting, printing the layer's log lines.
#include "common/ascii_text.h"
#include "common/services/services.h"
#include "identification/onewire/one_wire_identify.h"
#include "identification/onewire/one_wire_manager.h"
#include "tools/commands.h"

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <optional>
#include <string_view>

namespace ostrel::tool {

namespace {
constexpr const char* kUsage =
    "usage: ostrel-tool onewire discover\n"
    "       ostrel-tool onewire program CLASS BATCH VENDOR [--yes]\n"
    "       ostrel-tool onewire zero ROMID\n"
    "       ostrel-tool onewire identify ROMID\n"
    "discover  finds and reads the devices on the port and sets their indicators\n"
    "program   writes the identity record into every device that can take it,\n"
    "          after confirmation (--yes confirms), then discovers again\n"
    "zero      scratches the record of the device with that ROM code\n"
    "identify  blinks the indicator of the device with that ROM code\n"
    "The port is the driver's default port: OSTREL_ONEWIRE_PORT names its state\n"
    "file, or see onewire-sim --help.\n";

class TStdoutLog : public IOneWireLog {
public:
    void Line(const std::string& line) override { std::cout << line << "\n"; }
};

// Errors on standard error; confirmations asked on the terminal, or taken
// as Yes with --yes.
class TBenchMessages : public IOperatorMessages {
public:
    explicit TBenchMessages(bool assumeYes) : assumeYes_(assumeYes) {}
    void ShowError(const std::string& text) override { std::cerr << "Error: " << text << "\n"; }
    void ShowInformation(const std::string& text) override { std::cout << text << "\n"; }
    bool Confirm(const std::string& text) override {
        std::string shown = text;
        std::ranges::replace(shown, '\r', '\n');
        std::cout << shown << "\nProceed? [y/N] ";
        if (assumeYes_) {
            std::cout << "yes\n";
            return true;
        }
        std::string answer;
        std::getline(std::cin, answer);
        return answer == "y" || answer == "Y" || answer == "yes";
    }

private:
    bool assumeYes_;
};

bool Found(const TOneWireChain& chain) {
    return chain.Count() > 0 || chain.TestBoard != nullptr;
}

// A device of the chain, or the test board set apart from it.
TOneWireDevice* FindDevice(TOneWireChain& chain, const std::string& romId) {
    if (TOneWireDevice* device = chain.FindByRomId(romId)) {
        return device;
    }
    if (chain.TestBoard && SameAsciiText(chain.TestBoard->RomId, romId)) {
        return chain.TestBoard.get();
    }
    return nullptr;
}

int Program(TOneWireManager& manager, TOneWireChain& chain, const TArguments& args) {
    std::optional<int64_t> batch = TryParseNumber(args[2], INT32_MIN, INT32_MAX);
    std::optional<int64_t> vendor = TryParseNumber(args[3], INT32_MIN, INT32_MAX);
    if (!batch || !vendor) {
        std::cerr << "ostrel-tool onewire: BATCH and VENDOR are whole numbers\n";
        return kExitUsage;
    }
    manager.Discover(chain);
    if (!chain.Program(manager, args[1], static_cast<int32_t>(*batch),
                       static_cast<int32_t>(*vendor))) {
        return kExitFailure;
    }
    manager.Discover(chain);
    return kExitOk;
}

int OnDevice(TOneWireManager& manager, TOneWireChain& chain, const TArguments& args) {
    manager.Discover(chain);
    TOneWireDevice* device = FindDevice(chain, args[1]);
    if (device == nullptr) {
        std::cerr << "ostrel-tool onewire: no device " << args[1] << " on the port\n";
        return kExitFailure;
    }
    if (args[0] == "identify") {
        IdentifyDevice(manager, *device, Clock());
        return kExitOk;
    }
    if (!device->ZeroPage(manager)) {
        OperatorMessages().ShowError("Failed to Zero page in device");
        return kExitFailure;
    }
    manager.Discover(chain);
    return kExitOk;
}
} // namespace

int RunOneWire(const TArguments& args) {
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << kUsage;
        return kExitOk;
    }
    const bool discover = args.size() == 1 && args[0] == "discover";
    const bool program =
        (args.size() == 4 || (args.size() == 5 && args[4] == "--yes")) && args[0] == "program";
    const bool onDevice = args.size() == 2 && (args[0] == "zero" || args[0] == "identify");
    if (!discover && !program && !onDevice) {
        std::cerr << kUsage;
        return kExitUsage;
    }
    if (!TTmexDriver::Instance().Loaded()) {
        std::cerr << "ostrel-tool onewire: the 1-Wire driver is not available: "
                  << TTmexDriver::Instance().Problem() << "\n";
        return kExitFailure;
    }
    TBenchMessages messages(/*assumeYes=*/args.size() == 5);
    TScopedServices services({.Messages = &messages});
    TStdoutLog log;
    TOneWireManager manager;
    manager.SetLog(log);
    TOneWireChain chain;
    if (program) {
        return Program(manager, chain, args);
    }
    if (onDevice) {
        return OnDevice(manager, chain, args);
    }
    manager.Discover(chain);
    return Found(chain) ? kExitOk : kExitFailure;
}

} // namespace ostrel::tool
