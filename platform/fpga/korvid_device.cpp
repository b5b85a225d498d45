#include "platform/fpga/korvid_device.h"

#include "common/ascii_text.h"
#include "common/com/com_ptr.h"
#include "platform/fpga/bench_guard.h"
#include "platform/fpga/device_programming.h"
#include "platform/fpga/korvid_memory.h"

#include <algorithm>

namespace ostrel::bench {

TKorvidDevice::TKorvidDevice(std::shared_ptr<TBenchSession> session, TDeviceKey key,
                             TDeviceDescription description)
    : session_(std::move(session)), key_(std::move(key)), description_(std::move(description)) {}

std::string TKorvidDevice::Designator() const {
    return session_->Designator(key_).value_or(description_.Designator);
}

nlohmann::json TKorvidDevice::Record(const char* event) const {
    return DeviceRecord(key_, Designator(), event);
}

HResult TKorvidDevice::GetDesignator(WideString* designator) {
    return GuardBenchCall(kMorlixSource, [&] {
        RequirePointer(designator);
        *designator = WideString::FromUtf8(Designator());
    });
}

HResult TKorvidDevice::GetParameterText(const WideString& name, WideString* text) {
    return GuardBenchCall(kMorlixSource, [&] {
        RequirePointer(text);
        text->Clear();
        std::string wanted = name.ToUtf8();
        auto found = std::find_if(
            description_.Parameters.begin(), description_.Parameters.end(),
            [&](const auto& parameter) { return SameAsciiText(parameter.first, wanted); });
        if (found == description_.Parameters.end()) {
            return S_FALSE;
        }
        *text = WideString::FromUtf8(found->second);
        return S_OK;
    });
}

HResult TKorvidDevice::ProgramFile(const WideString& address, const WideString& filePath,
                                   const WideString& location, bool* programmed) {
    return GuardBenchCall(kMorlixSource, [&] {
        RequirePointer(programmed);
        *programmed = false;
        nlohmann::json record = Record("program");
        record["address"] = address.ToUtf8();
        record["location"] = location.ToUtf8();
        *programmed =
            ProgramDevice(*session_, key_, description_, std::move(record), filePath.ToUtf8());
    });
}

bool TKorvidDevice::ProgramFirmware(const std::string& path) {
    nlohmann::json record = Record("firmware");
    record["address"] = "";
    return ProgramDevice(*session_, key_, description_, std::move(record), path);
}

HResult TKorvidDevice::InitiateTest(bool* started) {
    return GuardBenchCall(kMorlixSource, [&] {
        RequirePointer(started);
        *started = false;
        nlohmann::json record = Record("initiate-test");
        record["started"] = description_.SelfTestStarts;
        session_->Journal().Append(std::move(record));
        *started = description_.SelfTestStarts;
    });
}

HResult TKorvidDevice::ReadTestResult(int32_t testIdentifier, int32_t* result) {
    return GuardBenchCall(kMorlixSource, [&] {
        RequirePointer(result);
        *result = 0;
        auto found = description_.TestResults.find(testIdentifier);
        int32_t recorded = found == description_.TestResults.end() ? 0 : found->second;
        nlohmann::json record = Record("read-test-result");
        record["test"] = testIdentifier;
        record["result"] = recorded;
        session_->Journal().Append(std::move(record));
        *result = recorded;
    });
}

HResult TKorvidDevice::GetMemoryAccess(IKorvidMemory** memory) {
    return GuardBenchCall(kMorlixSource, [&] {
        ClearOut(memory);
        *memory = ComPtr<IKorvidMemory>(new TKorvidMemory(session_, ComPtr<TKorvidDevice>(this)))
                      .Detach();
    });
}

HResult TKorvidDevice::ResetDevice() {
    return GuardBenchCall(kMorlixSource, [&] { session_->Journal().Append(Record("reset")); });
}

HResult TKorvidDevice::StartDevice() {
    return GuardBenchCall(kMorlixSource, [&] { session_->Journal().Append(Record("start")); });
}

} // namespace ostrel::bench
