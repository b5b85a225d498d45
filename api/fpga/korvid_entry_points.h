// The exports through which the plug-in finds the FPGA flow library and the
// device manager with dlsym.
#pragma once

#include "common/com/hresult.h"

namespace ostrel {

class IKorvidDeviceManager;
class IKorvidWorkbench;

// libmorlix.so, loaded by the host as the server "Morlix": the workspace of
// the bench, the same object at every call for the same bench and state
// folder. Fails when the bench file cannot be read.
inline constexpr const char* kMorlixLibraryName = "libmorlix.so";
inline constexpr const char* kGetKorvidWorkspaceName = "GetKorvidWorkspace";
using TGetKorvidWorkspace = HResult (*)(IKorvidWorkbench** workbench);

// libkorvidmanager.so: a device manager over the bench's device types, read
// at every call. Fails when the bench file cannot be read.
inline constexpr const char* kKorvidManagerLibraryName = "libkorvidmanager.so";
inline constexpr const char* kGetDeviceManagerName = "GetDeviceManager";
using TGetDeviceManager = HResult (*)(IKorvidDeviceManager** manager);

} // namespace ostrel
