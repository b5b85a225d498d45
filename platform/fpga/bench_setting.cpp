#include "platform/fpga/bench_setting.h"

#include "platform/fpga/bench_error.h"

#include <cstdlib>

namespace ostrel::bench {

namespace {
const char* Variable(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}
} // namespace

std::filesystem::path StateFolderSetting() {
    if (const char* state = Variable(kStateVariable)) {
        return state;
    }
    if (const char* xdg = Variable("XDG_STATE_HOME")) {
        return std::filesystem::path(xdg) / "ostrel" / "bench";
    }
    if (const char* home = Variable("HOME")) {
        return std::filesystem::path(home) / ".local" / "state" / "ostrel" / "bench";
    }
    throw EBenchError(std::string("no state folder: set ") + kStateVariable);
}

std::filesystem::path BenchFileSetting() {
    const char* bench = Variable(kBenchVariable);
    if (bench == nullptr) {
        throw EBenchError(std::string("no bench file: set ") + kBenchVariable);
    }
    return bench;
}

TBenchSetting ReadBenchSetting() {
    return TBenchSetting{BenchFileSetting(), StateFolderSetting()};
}

} // namespace ostrel::bench
