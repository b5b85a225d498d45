// A serialiser that keeps each written name/text pair and reads from a map,
// so the base class's value encodings can be seen exactly.
#pragma once

#include "records/serializer.h"

#include <map>
#include <string>

namespace ostrel::testing {

class TRecordingSerializer : public TSerializer {
public:
    void WriteString(const std::string& name, const std::string& value) override {
        Values[name] = value;
    }
    void ReadString(const std::string& name, std::string& value) override {
        auto it = Values.find(name);
        value = it == Values.end() ? std::string() : it->second;
    }
    std::map<std::string, std::string> Values;
};

} // namespace ostrel::testing
