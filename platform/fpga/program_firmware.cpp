#include "platform/fpga/program_firmware.h"

#include "common/com/guard.h"
#include "common/process_parameters.h"

#include <optional>
#include <string>

namespace ostrel::bench {

namespace {
std::string RequiredParameter(std::string_view parameters, std::string_view name) {
    std::optional<std::string> value = ProcessParameter(parameters, name);
    if (!value || value->empty()) {
        throw EStatusError(E_INVALIDARG, std::string(kProgramFirmwareProcess) + ": no " +
                                             std::string(name) + " given");
    }
    return *value;
}
} // namespace

void RunProgramFirmware(const TKorvidWorkbench& workbench, std::string_view parameters) {
    std::string portId = RequiredParameter(parameters, "PortID");
    std::string fileName = RequiredParameter(parameters, "FileName");
    ComPtr<TKorvidBoard> board = workbench.FindBoard(portId);
    if (!board) {
        throw EStatusError(E_INVALIDARG, "no board on the port " + portId);
    }
    ComPtr<TKorvidDevice> device = board->FirmwareDevice();
    if (!device) {
        throw EStatusError(E_INVALIDARG,
                           "the board on the port " + portId + " has no firmware device");
    }
    if (!device->ProgramFirmware(fileName)) {
        throw EStatusError(E_FAIL, "the firmware device did not take " + fileName);
    }
}

} // namespace ostrel::bench
