// How the controller reaches the FPGA flow library's workspace and the
// device manager, both outside the plug-in.
//
// The workspace library is never loaded here: the host is asked to load its
// server "Morlix", and the copy the host loaded is used. Until that copy is
// found it is looked for again at each use; once found, its export is
// resolved for good. The device manager's library is used when already
// loaded, else loaded from the "System" folder beside the host program or
// from the install's library folders.
#pragma once

#include "api/fpga/korvid.h"
#include "api/fpga/korvid_entry_points.h"
#include "common/com/com_ptr.h"

#include <string>

namespace ostrel {

class TKorvidLibraries {
public:
    // The process's libraries, "libmorlix.so" and "libkorvidmanager.so".
    static TKorvidLibraries& Default();
    TKorvidLibraries(std::string workspaceLibrary, std::string managerLibrary);

    // None when the library is not loaded, lacks its export or gives no
    // workspace.
    ComPtr<IKorvidWorkbench> Workspace();
    // None when the library cannot be found or gives no manager.
    ComPtr<IKorvidDeviceManager> DeviceManager();

private:
    std::string workspaceLibrary_;
    std::string managerLibrary_;
    bool workspaceFound_ = false;
    TGetKorvidWorkspace getWorkspace_ = nullptr;
    bool managerFound_ = false;
    TGetDeviceManager getManager_ = nullptr;
};

} // namespace ostrel
