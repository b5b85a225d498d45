// TKorvidDevice: a device of the simulated bench. What it is given goes to
// the journal of its bench session; its designator is the one last set on
// its chain entry, else the bench's.
#pragma once

#include "api/fpga/korvid.h"
#include "common/com/com_object.h"
#include "platform/fpga/bench_description.h"
#include "platform/fpga/bench_session.h"

#include <memory>
#include <string>

namespace ostrel::bench {

class TKorvidDevice : public TComObject<IKorvidDevice> {
public:
    TKorvidDevice(std::shared_ptr<TBenchSession> session, TDeviceKey key,
                  TDeviceDescription description);

    HResult GetDesignator(WideString* designator) override;
    HResult GetParameterText(const WideString& name, WideString* text) override;
    HResult ProgramFile(const WideString& address, const WideString& filePath,
                        const WideString& location, bool* programmed) override;
    HResult InitiateTest(bool* started) override;
    HResult ReadTestResult(int32_t testIdentifier, int32_t* result) override;
    HResult GetMemoryAccess(IKorvidMemory** memory) override;
    HResult ResetDevice() override;
    HResult StartDevice() override;

    const TDeviceKey& Key() const { return key_; }
    const std::string& Id() const { return description_.Id; }
    std::string Designator() const;
    // Programs the file as the process "ProgramFirmware" does; the journal
    // records the event "firmware". Whether the device is programmed.
    bool ProgramFirmware(const std::string& path);

private:
    nlohmann::json Record(const char* event) const;

    std::shared_ptr<TBenchSession> session_;
    TDeviceKey key_;
    TDeviceDescription description_;
};

} // namespace ostrel::bench
