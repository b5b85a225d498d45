// The workstation identity read from a Linux system: host name, the user of
// the process, the account's domain, a serial derived from the root file
// system and the addresses of the network adapters in /sys/class/net.
#pragma once

#include "common/services/workstation.h"

#include <string>

namespace ostrel {

class TLinuxWorkstation : public IWorkstation {
public:
    // The folders are parameters so that tests can point them at fixtures.
    explicit TLinuxWorkstation(std::string netClassDir = "/sys/class/net",
                               std::string diskByUuidDir = "/dev/disk/by-uuid");
    TWorkstationIdentity Identity() override;

    // "AA-BB-CC-DD-EE-FF" addresses of every adapter with a non-zero address.
    std::string MacAddresses() const;
    std::string VolumeSerial() const;

private:
    std::string netClassDir_;
    std::string diskByUuidDir_;
};

// "XXXX-XXXX" from the first eight hexadecimal digits of a file-system UUID
// (FAT serials already have that form); empty when there are fewer.
std::string VolumeSerialFromUuid(const std::string& uuid);

// The domain part of an account name given as "user@domain" or
// "DOMAIN\user"; empty for a plain name.
std::string DomainOfAccount(const std::string& account);

} // namespace ostrel
