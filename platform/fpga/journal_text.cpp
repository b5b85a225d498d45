#include "platform/fpga/journal_text.h"

namespace ostrel::bench {

namespace {
std::string Quoted(const nlohmann::json& record, const char* key) {
    return "\"" + record.value(key, "") + "\"";
}

std::string ProgramText(const nlohmann::json& record) {
    std::string text = record.value("event", "") + " " + record.value("name", "");
    if (record.contains("error")) {
        return text + ": " + record.value("error", "");
    }
    text += ", " + std::to_string(record.value("size", uint64_t{0})) + " bytes, sha256 " +
            record.value("sha256", "") + ", address " + Quoted(record, "address");
    if (record.contains("location")) {
        text += ", location " + Quoted(record, "location");
    }
    return text + (record.value("programmed", false) ? ": programmed" : ": refused");
}

std::string EventText(const nlohmann::json& record) {
    std::string event = record.value("event", "");
    if (event == "program" || event == "firmware") {
        return ProgramText(record);
    }
    if (event == "memory") {
        return "memory " + std::to_string(record.value("size", uint64_t{0})) + " bytes at " +
               record.value("address", "") + ", sha256 " + record.value("sha256", "");
    }
    if (event == "reset" || event == "start") {
        return event;
    }
    if (event == "initiate-test") {
        return record.value("started", false) ? "self test started" : "self test not started";
    }
    if (event == "read-test-result") {
        return "test " + std::to_string(record.value("test", 0)) + " result " +
               std::to_string(record.value("result", 0));
    }
    return record.dump();
}
} // namespace

std::string JournalText(const nlohmann::json& record) {
    return record.value("time", "") + " " + record.value("board", "") + " " +
           record.value("place", "") + " " + record.value("designator", "") + ": " +
           EventText(record);
}

} // namespace ostrel::bench
