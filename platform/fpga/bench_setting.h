// Where the simulated bench is described and where what its devices receive
// is kept, read anew at every call:
// - the bench file: the environment variable OSTREL_BENCH;
// - the state folder: OSTREL_BENCH_STATE, else $XDG_STATE_HOME/ostrel/bench,
//   else $HOME/.local/state/ostrel/bench.
#pragma once

#include <filesystem>

namespace ostrel::bench {

inline constexpr const char* kBenchVariable = "OSTREL_BENCH";
inline constexpr const char* kStateVariable = "OSTREL_BENCH_STATE";

struct TBenchSetting {
    std::filesystem::path BenchFile;
    std::filesystem::path StateFolder;
};

// Both settings below.
TBenchSetting ReadBenchSetting();

// EBenchError when OSTREL_BENCH is not set or empty.
std::filesystem::path BenchFileSetting();

// EBenchError when none of the three settings gives a folder.
std::filesystem::path StateFolderSetting();

} // namespace ostrel::bench
