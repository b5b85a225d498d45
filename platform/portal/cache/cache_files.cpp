#include "platform/portal/cache/cache_files.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace ostrel {

namespace {

constexpr size_t kMaxNameLength = 100;

std::filesystem::path CacheHome() {
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    if (xdg != nullptr && xdg[0] == '/') {
        return xdg;
    }
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') {
        return std::filesystem::path(home) / ".cache";
    }
    throw std::runtime_error("neither XDG_CACHE_HOME nor HOME names a folder for the cache");
}

bool SafeCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '-' || c == '_';
}

} // namespace

std::filesystem::path PortalCacheFolder() {
    std::filesystem::path folder = CacheHome() / "ostrel" / "portal";
    std::filesystem::create_directories(folder);
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    return folder;
}

std::string SafeAttachmentFileName(std::string_view guid, std::string_view name) {
    std::string prefix;
    for (char c : guid) {
        if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')) {
            prefix += c;
        }
    }
    size_t slash = name.find_last_of("/\\");
    if (slash != std::string_view::npos) {
        name.remove_prefix(slash + 1);
    }
    std::string safe;
    for (char c : name) {
        safe += SafeCharacter(c) ? c : '_';
    }
    safe.erase(0, safe.find_first_not_of('.'));
    if (safe.size() > kMaxNameLength) {
        size_t dot = safe.rfind('.');
        std::string extension =
            dot != std::string::npos && safe.size() - dot <= 16 ? safe.substr(dot) : std::string();
        safe = safe.substr(0, kMaxNameLength - extension.size()) + extension;
    }
    if (safe.empty()) {
        safe = "attachment";
    }
    return (prefix.empty() ? std::string("unnamed") : prefix) + "-" + safe;
}

std::optional<std::string> ReadWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace ostrel
