// The bench file reader on arbitrary text: a bench, or EBenchError saying
// what is wrong; any other exception escaping is a bug.
#include "platform/fpga/bench_error.h"
#include "platform/fpga/bench_file.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        ostrel::bench::ParseBench(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const ostrel::bench::EBenchError&) {
        // Refused: the message names the place.
    }
    return 0;
}
