#include "common/services/linux_workstation.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <pwd.h>
#include <set>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

namespace ostrel {

namespace fs = std::filesystem;

TLinuxWorkstation::TLinuxWorkstation(std::string netClassDir, std::string diskByUuidDir)
    : netClassDir_(std::move(netClassDir)), diskByUuidDir_(std::move(diskByUuidDir)) {}

std::string VolumeSerialFromUuid(const std::string& uuid) {
    std::string digits;
    for (char c : uuid) {
        if (std::isxdigit(static_cast<unsigned char>(c))) {
            digits += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            if (digits.size() == 8) {
                return digits.substr(0, 4) + "-" + digits.substr(4);
            }
        }
    }
    return {};
}

std::string DomainOfAccount(const std::string& account) {
    if (auto at = account.find('@'); at != std::string::npos) {
        return account.substr(at + 1);
    }
    if (auto slash = account.find('\\'); slash != std::string::npos) {
        return account.substr(0, slash);
    }
    return {};
}

std::string TLinuxWorkstation::MacAddresses() const {
    std::set<std::string> addresses;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(netClassDir_, error)) {
        std::ifstream in(entry.path() / "address");
        std::string text;
        if (!std::getline(in, text)) {
            continue;
        }
        // Six two-digit groups separated by ":"; anything else (tunnels,
        // InfiniBand) is not an Ethernet-style adapter address.
        if (text.size() != 17) {
            continue;
        }
        std::string formatted;
        bool valid = true;
        bool nonZero = false;
        for (size_t i = 0; i < text.size() && valid; ++i) {
            char c = text[i];
            if (i % 3 == 2) {
                valid = c == ':';
                formatted += '-';
            } else {
                valid = std::isxdigit(static_cast<unsigned char>(c)) != 0;
                nonZero = nonZero || c != '0';
                formatted += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            }
        }
        if (valid && nonZero) {
            addresses.insert(formatted);
        }
    }
    std::string joined;
    for (const auto& address : addresses) {
        joined += joined.empty() ? address : "," + address;
    }
    return joined;
}

std::string TLinuxWorkstation::VolumeSerial() const {
    struct stat root {};
    if (stat("/", &root) == 0) {
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(diskByUuidDir_, error)) {
            struct stat device {};
            if (stat(entry.path().c_str(), &device) == 0 && S_ISBLK(device.st_mode) &&
                device.st_rdev == root.st_dev) {
                std::string serial = VolumeSerialFromUuid(entry.path().filename().string());
                if (!serial.empty()) {
                    return serial;
                }
            }
        }
    }
    // No block device behind the root (containers, overlay file systems): the
    // file-system identifier the kernel reports.
    struct statvfs info {};
    if (statvfs("/", &info) != 0) {
        return {};
    }
    char text[16];
    auto id = static_cast<uint32_t>(info.f_fsid);
    std::snprintf(text, sizeof text, "%04X-%04X", id >> 16, id & 0xFFFF);
    return text;
}

TWorkstationIdentity TLinuxWorkstation::Identity() {
    TWorkstationIdentity identity;
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) == 0) {
        identity.ComputerName = host;
    }
    if (const passwd* account = getpwuid(geteuid())) {
        identity.UserName = account->pw_name;
        identity.DomainName = DomainOfAccount(identity.UserName);
    }
    identity.VolumeSerial = VolumeSerial();
    identity.MacAddresses = MacAddresses();
    return identity;
}

} // namespace ostrel
