#include "platform/fpga/bench_file.h"

#include "common/ascii_text.h"
#include "platform/fpga/bench_error.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>

namespace ostrel::bench {

namespace {

using nlohmann::json;
using TPointer = json::json_pointer;

constexpr std::string_view kDeviceKeys[] = {"id",         "designator",          "type",
                                            "parameters", "programmingFailures", "selfTestStarts",
                                            "testResults"};
constexpr const char* kChainKeys[kChainKinds] = {"boardChain", "hardChain", "softChain"};

[[noreturn]] void Fail(const TPointer& where, const std::string& what) {
    throw EBenchError((where.empty() ? std::string("/") : where.to_string()) + ": " + what);
}

bool IsDeviceKey(std::string_view key) {
    return std::find(std::begin(kDeviceKeys), std::end(kDeviceKeys), key) != std::end(kDeviceKeys);
}

void RequireObject(const json& value, const TPointer& where) {
    if (!value.is_object()) {
        Fail(where, "expected an object");
    }
}

void RequireArray(const json& value, const TPointer& where) {
    if (!value.is_array()) {
        Fail(where, "expected an array");
    }
}

// Fails on a key that is neither in allowed nor (with devices) a device key.
void RequireKnownKeys(const json& object, const TPointer& where,
                      std::initializer_list<std::string_view> allowed, bool devices) {
    for (const auto& item : object.items()) {
        bool known = std::find(allowed.begin(), allowed.end(), item.key()) != allowed.end() ||
                     (devices && IsDeviceKey(item.key()));
        if (!known) {
            Fail(where / item.key(), "unknown key");
        }
    }
}

std::string Text(const json& value, const TPointer& where) {
    if (!value.is_string()) {
        Fail(where, "expected a text");
    }
    return value.get<std::string>();
}

// The text under key; empty when absent; required: present and not empty.
std::string TextField(const json& object, const TPointer& where, const char* key, bool required) {
    if (!object.contains(key)) {
        if (required) {
            Fail(where / key, "missing");
        }
        return {};
    }
    std::string text = Text(object[key], where / key);
    if (required && text.empty()) {
        Fail(where / key, "must not be empty");
    }
    return text;
}

int32_t Integer(const json& value, const TPointer& where) {
    bool fits = value.is_number_unsigned()
                    ? value.get<uint64_t>() <= uint64_t{std::numeric_limits<int32_t>::max()}
                : value.is_number_integer()
                    ? value.get<int64_t>() >= std::numeric_limits<int32_t>::min() &&
                          value.get<int64_t>() <= std::numeric_limits<int32_t>::max()
                    : false;
    if (!fits) {
        Fail(where, "expected a 32-bit integer");
    }
    return value.get<int32_t>();
}

int32_t ProgrammingFailures(const json& value, const TPointer& where) {
    if (value.is_string() && value.get<std::string>() == "always") {
        return kAlwaysFails;
    }
    if (!value.is_number_integer() || Integer(value, where) < 0) {
        Fail(where, "expected a count of at least 0 or \"always\"");
    }
    return Integer(value, where);
}

int32_t TestIdentifier(const std::string& key, const TPointer& where) {
    int32_t identifier = 0;
    auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), identifier);
    if (key.empty() || error != std::errc() || end != key.data() + key.size()) {
        Fail(where, "a test identifier must be a decimal integer");
    }
    return identifier;
}

TDeviceDescription ParseDevice(const json& object, const TPointer& where) {
    TDeviceDescription device;
    device.Designator = TextField(object, where, "designator", /*required=*/true);
    device.Id = object.contains("id") ? TextField(object, where, "id", /*required=*/true)
                                      : device.Designator;
    device.Type = TextField(object, where, "type", /*required=*/false);
    if (object.contains("parameters")) {
        const json& parameters = object["parameters"];
        RequireObject(parameters, where / "parameters");
        for (const auto& item : parameters.items()) {
            device.Parameters.emplace_back(item.key(),
                                           Text(item.value(), where / "parameters" / item.key()));
        }
    }
    if (object.contains("programmingFailures")) {
        device.ProgrammingFailures =
            ProgrammingFailures(object["programmingFailures"], where / "programmingFailures");
    }
    if (object.contains("selfTestStarts")) {
        if (!object["selfTestStarts"].is_boolean()) {
            Fail(where / "selfTestStarts", "expected true or false");
        }
        device.SelfTestStarts = object["selfTestStarts"].get<bool>();
    }
    if (object.contains("testResults")) {
        const json& results = object["testResults"];
        RequireObject(results, where / "testResults");
        for (const auto& item : results.items()) {
            TPointer at = where / "testResults" / item.key();
            device.TestResults[TestIdentifier(item.key(), at)] = Integer(item.value(), at);
        }
    }
    return device;
}

TEntryDescription ParseEntry(const json& object, const TPointer& where) {
    RequireObject(object, where);
    RequireKnownKeys(object, where, {"name"}, /*devices=*/true);
    bool hasDevice = false;
    for (const auto& item : object.items()) {
        hasDevice = hasDevice || IsDeviceKey(item.key());
    }
    TEntryDescription entry;
    entry.Name = TextField(object, where, "name", /*required=*/!hasDevice);
    if (hasDevice) {
        entry.Device = ParseDevice(object, where);
        if (entry.Name.empty()) {
            entry.Name = entry.Device->Designator;
        }
    }
    return entry;
}

// Every device of the board, the controller first.
std::vector<std::pair<const TDeviceDescription*, TPointer>>
BoardDevices(const TBoardDescription& board, const TPointer& where) {
    std::vector<std::pair<const TDeviceDescription*, TPointer>> devices;
    if (board.Controller) {
        devices.emplace_back(&*board.Controller, where / "controller");
    }
    for (size_t kind = 0; kind < kChainKinds; ++kind) {
        const auto& chain = board.Chains[kind];
        for (size_t i = 0; i < chain.size(); ++i) {
            if (chain[i].Device) {
                devices.emplace_back(&*chain[i].Device, where / kChainKeys[kind] / i);
            }
        }
    }
    return devices;
}

std::string DefaultFirmwareDevice(const TBoardDescription& board) {
    for (const TEntryDescription& entry : board.Chain(TChainKind::Soft)) {
        if (entry.Device) {
            return entry.Device->Id;
        }
    }
    return {};
}

TBoardDescription ParseBoard(const json& object, const TPointer& where) {
    RequireObject(object, where);
    RequireKnownKeys(
        object, where,
        {"portId", "controller", "firmwareDevice", "boardChain", "hardChain", "softChain"},
        /*devices=*/false);
    TBoardDescription board;
    board.PortId = TextField(object, where, "portId", /*required=*/true);
    if (object.contains("controller") && !object["controller"].is_null()) {
        const json& controller = object["controller"];
        RequireObject(controller, where / "controller");
        RequireKnownKeys(controller, where / "controller", {}, /*devices=*/true);
        board.Controller = ParseDevice(controller, where / "controller");
    }
    for (size_t kind = 0; kind < kChainKinds; ++kind) {
        if (!object.contains(kChainKeys[kind])) {
            continue;
        }
        const json& chain = object[kChainKeys[kind]];
        RequireArray(chain, where / kChainKeys[kind]);
        for (size_t i = 0; i < chain.size(); ++i) {
            board.Chains[kind].push_back(ParseEntry(chain[i], where / kChainKeys[kind] / i));
        }
    }
    auto devices = BoardDevices(board, where);
    for (size_t i = 0; i < devices.size(); ++i) {
        for (size_t j = 0; j < i; ++j) {
            if (devices[j].first->Id == devices[i].first->Id) {
                Fail(devices[i].second,
                     "device id \"" + devices[i].first->Id + "\" is used twice on this board");
            }
        }
    }
    if (object.contains("firmwareDevice")) {
        board.FirmwareDevice = TextField(object, where, "firmwareDevice", /*required=*/true);
        bool onBoard = std::any_of(devices.begin(), devices.end(), [&](const auto& device) {
            return device.first->Id == board.FirmwareDevice;
        });
        if (!onBoard) {
            Fail(where / "firmwareDevice",
                 "no device of this board has the id \"" + board.FirmwareDevice + "\"");
        }
    } else {
        board.FirmwareDevice = DefaultFirmwareDevice(board);
    }
    return board;
}

TDeviceTypeDescription ParseDeviceType(const json& object, const TPointer& where) {
    RequireObject(object, where);
    RequireKnownKeys(object, where, {"name", "code", "designators"}, /*devices=*/false);
    TDeviceTypeDescription type;
    type.Name = TextField(object, where, "name", /*required=*/true);
    if (!object.contains("code")) {
        Fail(where / "code", "missing");
    }
    type.Code = Integer(object["code"], where / "code");
    if (object.contains("designators")) {
        const json& designators = object["designators"];
        RequireArray(designators, where / "designators");
        for (size_t i = 0; i < designators.size(); ++i) {
            type.Designators.push_back(Text(designators[i], where / "designators" / i));
        }
    }
    return type;
}

// Each name stands for one type only; every device's type is listed.
void CheckDeviceTypes(const TBenchDescription& bench) {
    std::vector<std::pair<std::string, TPointer>> names;
    for (size_t t = 0; t < bench.DeviceTypes.size(); ++t) {
        const TDeviceTypeDescription& type = bench.DeviceTypes[t];
        TPointer at = TPointer("/deviceTypes") / t;
        names.emplace_back(type.Name, at / "name");
        for (size_t d = 0; d < type.Designators.size(); ++d) {
            names.emplace_back(type.Designators[d], at / "designators" / d);
        }
    }
    for (size_t i = 0; i < names.size(); ++i) {
        for (size_t j = 0; j < i; ++j) {
            if (SameAsciiText(names[i].first, names[j].first)) {
                Fail(names[i].second, "\"" + names[i].first + "\" already names a device type");
            }
        }
    }
    for (size_t b = 0; b < bench.Boards.size(); ++b) {
        for (const auto& [device, at] : BoardDevices(bench.Boards[b], TPointer("/boards") / b)) {
            const std::string& typeName = device->Type;
            bool listed =
                typeName.empty() ||
                std::any_of(bench.DeviceTypes.begin(), bench.DeviceTypes.end(),
                            [&](const auto& type) { return SameAsciiText(type.Name, typeName); });
            if (!listed) {
                Fail(at / "type", "device type \"" + typeName + "\" is not listed");
            }
        }
    }
}

json ParseJson(std::string_view text) {
    try {
        return json::parse(text);
    } catch (const json::parse_error& e) {
        std::string what = e.what();
        size_t prefixEnd = what.find("] ");
        throw EBenchError("not JSON: " +
                          (prefixEnd == std::string::npos ? what : what.substr(prefixEnd + 2)));
    }
}

} // namespace

TBenchDescription ParseBench(std::string_view text) {
    json root = ParseJson(text);
    TPointer top;
    RequireObject(root, top);
    RequireKnownKeys(root, top, {"deviceTypes", "boards"}, /*devices=*/false);
    TBenchDescription bench;
    if (root.contains("deviceTypes")) {
        RequireArray(root["deviceTypes"], top / "deviceTypes");
        for (size_t i = 0; i < root["deviceTypes"].size(); ++i) {
            bench.DeviceTypes.push_back(
                ParseDeviceType(root["deviceTypes"][i], top / "deviceTypes" / i));
        }
    }
    if (root.contains("boards")) {
        RequireArray(root["boards"], top / "boards");
        for (size_t i = 0; i < root["boards"].size(); ++i) {
            TPointer at = top / "boards" / i;
            bench.Boards.push_back(ParseBoard(root["boards"][i], at));
            for (size_t j = 0; j < i; ++j) {
                if (SameAsciiText(bench.Boards[j].PortId, bench.Boards[i].PortId)) {
                    Fail(at / "portId",
                         "port ID \"" + bench.Boards[i].PortId + "\" is used by another board");
                }
            }
        }
    }
    CheckDeviceTypes(bench);
    return bench;
}

TBenchDescription ReadBenchFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        throw EBenchError(file.string() + ": cannot open the bench file");
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        throw EBenchError(file.string() + ": cannot read the bench file");
    }
    try {
        return ParseBench(text);
    } catch (const EBenchError& e) {
        throw EBenchError(file.string() + ": " + e.what());
    }
}

} // namespace ostrel::bench
