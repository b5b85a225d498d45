#include "identification/onewire/one_wire_chain.h"

#include "common/services/services.h"
#include "identification/identity_page_rules.h"
#include "identification/onewire/one_wire_device_2406.h"
#include "identification/onewire/one_wire_device_2502.h"
#include "identification/onewire/one_wire_manager.h"
#include "identification/onewire/one_wire_session.h"

#include <algorithm>

namespace ostrel {

namespace {
bool IsTestBoardClass(const std::string& classId) {
    return classId.starts_with("TB");
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return std::ranges::equal(a, b, {}, lower, lower);
}

bool TakesRecords(const TOneWireDevice& device) {
    return device.Kind == TOneWireDevice_2406::kKind || device.Kind == TOneWireDevice_2502::kKind;
}

int FindPage(TOneWireDevice& device, TOneWireManager& manager, std::string_view classId,
             int32_t batchId, int32_t vendorId) {
    return FindProgrammablePage(
        device.Pages, [&manager](const std::string& line) { manager.Log(line); }, classId, batchId,
        vendorId);
}

std::string ConfirmationText(const std::vector<TOneWireDevice*>& devices, std::string_view classId,
                             int32_t batchId, int32_t vendorId) {
    std::string text = "Program 1-Wire Devices\r\r";
    for (const TOneWireDevice* device : devices) {
        text += device->RomId + "\r";
    }
    text += "With\r\r";
    text += "    Class-ID : " + std::string(classId) + "\r";
    text += "    Batch-ID : " + std::to_string(batchId) + "\r";
    text += "    Vendor-ID: " + std::to_string(vendorId);
    return text;
}
} // namespace

void TOneWireChain::Clear() {
    Devices.clear();
}

void TOneWireChain::Add(std::unique_ptr<TOneWireDevice> device) {
    Devices.push_back(std::move(device));
}

TOneWireDevice* TOneWireChain::FindByRomId(std::string_view romId) const {
    for (const auto& device : Devices) {
        if (EqualsIgnoringAsciiCase(device->RomId, romId)) {
            return device.get();
        }
    }
    return nullptr;
}

bool TOneWireChain::IsTestBoardOnly() const {
    return Devices.size() == 1 && IsTestBoardClass(Devices.front()->ClassId);
}

void TOneWireChain::SeparateTestBoard() {
    if (IsTestBoardOnly()) {
        return;
    }
    TestBoard.reset();
    for (size_t i = Devices.size(); i-- > 0;) {
        if (IsTestBoardClass(Devices[i]->ClassId)) {
            TestBoard = std::move(Devices[i]);
            Devices.erase(Devices.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

bool TOneWireChain::Program(TOneWireManager& manager, std::string_view classId, int32_t batchId,
                            int32_t vendorId) {
    std::vector<TOneWireDevice*> working;
    for (const auto& device : Devices) {
        if (TakesRecords(*device) && FindPage(*device, manager, classId, batchId, vendorId) >= 0) {
            working.push_back(device.get());
        }
    }
    if (working.empty()) {
        if (!Quiet) {
            OperatorMessages().ShowError("No Devices to Program");
        }
        return false;
    }
    if (!Quiet &&
        !OperatorMessages().Confirm(ConfirmationText(working, classId, batchId, vendorId))) {
        return false;
    }
    TOneWireSession session = manager.OpenSession();
    if (!session.IsOpen() || !session.Setup()) {
        return false;
    }
    for (TOneWireDevice* device : working) {
        int page = FindPage(*device, manager, classId, batchId, vendorId);
        if (page < 0) {
            continue;
        }
        if (!EncodeIdentity(classId, batchId, vendorId, device->Pages.Page(page)) ||
            !device->ProgramPage(manager, session, page)) {
            return false;
        }
    }
    return true;
}

} // namespace ostrel
