#include "records/debug_log.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

namespace ostrel {

namespace {

void WriteLineTo(std::FILE* file, std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), file);
    std::fputc('\n', file);
    std::fflush(file);
}

void EnvironmentSink(std::string_view line) {
    const char* target = std::getenv("OSTREL_DEBUG_LOG");
    if (target == nullptr || *target == '\0') {
        return;
    }
    std::string name(target);
    if (name == "-" || name == "stderr") {
        WriteLineTo(stderr, line);
        return;
    }
    if (std::FILE* file = std::fopen(name.c_str(), "a")) {
        WriteLineTo(file, line);
        std::fclose(file);
    }
}

struct TSinkState {
    std::mutex Lock;
    TDebugLogSink Sink;
};

TSinkState& State() {
    static TSinkState state;
    return state;
}

} // namespace

void DebugLog(std::string_view line) {
    TSinkState& state = State();
    std::lock_guard<std::mutex> guard(state.Lock);
    if (state.Sink) {
        state.Sink(line);
    } else {
        EnvironmentSink(line);
    }
}

TDebugLogSink SetDebugLogSink(TDebugLogSink sink) {
    TSinkState& state = State();
    std::lock_guard<std::mutex> guard(state.Lock);
    TDebugLogSink previous = std::move(state.Sink);
    state.Sink = std::move(sink);
    return previous;
}

} // namespace ostrel
