#include "platform/fpga/workspace_registry.h"

#include "platform/fpga/bench_setting.h"

#include <filesystem>
#include <map>
#include <memory>
#include <utility>

namespace ostrel::bench {

ComPtr<TKorvidWorkbench> CurrentWorkbench() {
    static std::map<std::pair<std::string, std::string>, ComPtr<TKorvidWorkbench>> workbenches;
    TBenchSetting setting = ReadBenchSetting();
    setting.BenchFile = std::filesystem::absolute(setting.BenchFile);
    setting.StateFolder = std::filesystem::absolute(setting.StateFolder);
    auto key = std::make_pair(setting.BenchFile.string(), setting.StateFolder.string());
    if (auto found = workbenches.find(key); found != workbenches.end()) {
        return found->second;
    }
    ComPtr<TKorvidWorkbench> workbench(
        new TKorvidWorkbench(std::make_shared<TBenchSession>(std::move(setting))));
    workbench->Scan();
    workbenches.emplace(std::move(key), workbench);
    return workbench;
}

} // namespace ostrel::bench
