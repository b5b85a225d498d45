// The identity of the computer the station runs on, written into every board
// and test result the station creates.
#pragma once

#include <string>

namespace ostrel {

struct TWorkstationIdentity {
    std::string ComputerName;
    std::string UserName;
    // Empty when the account has no domain.
    std::string DomainName;
    // "XXXX-XXXX": the root file system's serial, high half first; empty when
    // it cannot be read.
    std::string VolumeSerial;
    // Adapter addresses as "AA-BB-CC-DD-EE-FF", sorted, without duplicates,
    // joined by ",".
    std::string MacAddresses;
};

class IWorkstation {
public:
    virtual ~IWorkstation() = default;
    virtual TWorkstationIdentity Identity() = 0;
};

} // namespace ostrel
