// ostrel-tool bench journal [--state DIR] [--json]: what the devices of the
// simulated FPGA bench received, oldest first.
#include "platform/fpga/bench_error.h"
#include "platform/fpga/bench_setting.h"
#include "platform/fpga/journal.h"
#include "platform/fpga/journal_text.h"
#include "tools/commands.h"

#include <filesystem>
#include <iostream>

namespace ostrel::tool {

namespace {
constexpr const char* kUsage =
    "usage: ostrel-tool bench journal [--state DIR] [--json]\n"
    "journal  prints what the simulated bench's devices received: programmed\n"
    "         files, memory writes, resets, starts and test requests, one line\n"
    "         each, oldest first; --json prints the journal's records as they\n"
    "         are kept (one JSON object per line)\n"
    "The state folder is DIR, else OSTREL_BENCH_STATE, else\n"
    "$XDG_STATE_HOME/ostrel/bench, else $HOME/.local/state/ostrel/bench.\n";

int PrintJournal(const TArguments& args) {
    std::filesystem::path state;
    bool json = false;
    for (size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--state" && i + 1 < args.size()) {
            state = args[++i];
        } else if (args[i] == "--json") {
            json = true;
        } else {
            std::cerr << kUsage;
            return kExitUsage;
        }
    }
    try {
        bench::TJournal journal(state.empty() ? bench::StateFolderSetting() : state);
        if (!std::filesystem::exists(journal.File())) {
            std::cerr << "ostrel-tool bench: no journal in "
                      << journal.File().parent_path().string() << "\n";
            return kExitOk;
        }
        for (const nlohmann::json& record : journal.ReadAll()) {
            std::cout << (json ? record.dump() : bench::JournalText(record)) << "\n";
        }
        return kExitOk;
    } catch (const bench::EBenchError& e) {
        std::cerr << "ostrel-tool bench: " << e.what() << "\n";
        return kExitFailure;
    }
}
} // namespace

int RunBench(const TArguments& args) {
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        (args.empty() ? std::cerr : std::cout) << kUsage;
        return args.empty() ? kExitUsage : kExitOk;
    }
    if (args[0] != "journal") {
        std::cerr << kUsage;
        return kExitUsage;
    }
    if (args.size() > 1 && (args[1] == "--help" || args[1] == "-h")) {
        std::cout << kUsage;
        return kExitOk;
    }
    return PrintJournal(args);
}

} // namespace ostrel::tool
