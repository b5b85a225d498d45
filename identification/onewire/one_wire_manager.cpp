#include "identification/onewire/one_wire_manager.h"

#include "identification/identity_page_rules.h"
#include "identification/onewire/one_wire_device_factory.h"
#include "identification/onewire/one_wire_rom_id.h"
#include "identification/onewire/workspace_log.h"

namespace ostrel {

TOneWireManager::TOneWireManager() : log_(&TWorkspaceLog::Instance()) {
    const TTmexDriver& driver = TTmexDriver::Instance();
    int16_t number = 0;
    int16_t type = 0;
    if (driver.Loaded() && driver.Functions().ReadDefaultPort(&number, &type) > 0) {
        PortNumber = number;
        PortType = type;
    }
}

void TOneWireManager::Discover(TOneWireChain& chain) {
    chain.Clear();
    Log("Discover 1-Wire Devices ----------------------");
    int attempts = FindDevices(chain);
    if (chain.Count() == 0) {
        Log("");
        Log("Failed to Find Device - Retry Count: " + std::to_string(attempts));
    } else {
        ReadDevices(chain);
        Log("");
        Log("Found " + std::to_string(chain.Count()) +
            " Device(s) - Retry Count: " + std::to_string(attempts));
    }
    Log("----------------------------------------------");
    Log("");
    chain.SeparateTestBoard();
    UpdateIndicators(chain);
}

int TOneWireManager::FindDevices(TOneWireChain& chain) {
    int attempts = 0;
    do {
        TOneWireSession session = OpenSession();
        if (!session.IsOpen()) {
            Log("Failed To Start Session");
        } else if (!session.Setup()) {
            Log("Failed TMSetup");
        } else {
            const TTmexFunctions& driver = session.Driver();
            int16_t found = driver.First(session.Handle(), TmexState());
            if (found <= 0) {
                Log("Failed TMFirst");
            }
            while (found > 0) {
                TRomWords rom{};
                driver.Rom(session.Handle(), TmexState(), rom.data());
                std::unique_ptr<TOneWireDevice> device =
                    CreateOneWireDevice(static_cast<uint8_t>(rom[0]));
                device->RomId = RomIdFromRom(rom);
                chain.Add(std::move(device));
                found = driver.Next(session.Handle(), TmexState());
            }
        }
        ++attempts;
    } while (attempts < kDiscoveryAttempts && chain.Count() == 0);
    return attempts;
}

void TOneWireManager::ReadDevices(TOneWireChain& chain) {
    TOneWireSession session = OpenSession();
    if (!session.IsOpen() || !session.Setup()) {
        return;
    }
    for (int i = 0; i < chain.Count(); ++i) {
        TOneWireDevice& device = chain.Device(i);
        device.ReadDevice(*this, session);
        Log(" Device:" + device.RomId + " ClassId:" + device.ClassId + " BatchId:" +
            std::to_string(device.BatchId) + " VendorId:" + std::to_string(device.VendorId));
    }
}

void TOneWireManager::UpdateIndicators(TOneWireChain& chain) {
    if (chain.Count() == 0) {
        return;
    }
    TOneWireSession session = OpenSession();
    if (!session.IsOpen() || !session.Setup()) {
        return;
    }
    bool allIdentified = true;
    for (int i = 0; i < chain.Count(); ++i) {
        TOneWireDevice& device = chain.Device(i);
        if (!device.Select(session)) {
            return;
        }
        bool identified = HasValidRecord(device.Pages);
        allIdentified = allIdentified && identified;
        if (device.StatusRead) {
            device.PioA = identified ? 0 : 1;
            WriteStatus(device, session);
        }
    }
    if (chain.TestBoard && chain.TestBoard->StatusRead) {
        chain.TestBoard->PioB = 0;
        chain.TestBoard->PioA = allIdentified ? 0 : 1;
        WriteStatus(*chain.TestBoard, session);
    }
}

bool TOneWireManager::SetSwitches(TOneWireDevice& device, bool pioAOn, bool pioBOn) {
    if (!device.StatusRead) {
        return false;
    }
    TOneWireSession session = OpenSession();
    if (!session.IsOpen() || !session.Setup() || !device.Select(session)) {
        return false;
    }
    device.PioA = pioAOn ? 0 : 1;
    device.PioB = pioBOn ? 0 : 1;
    return WriteStatus(device, session);
}

bool TOneWireManager::WriteStatus(TOneWireDevice& device, TOneWireSession& session) {
    if (!device.StatusRead || !device.Select(session)) {
        return false;
    }
    int16_t result = 0;
    session.Driver().ProgramByte(session.Handle(), TmexState(), device.StatusByte(),
                                 /*address=*/7, TM_MEMORY_STATUS, &result, /*reserved=*/0);
    return true;
}

void TOneWireManager::Log(const std::string& line) {
    log_->Line(line);
}

} // namespace ostrel
