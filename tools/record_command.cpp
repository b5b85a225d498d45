// ostrel-tool record NAME [--types] FILE|-: reads a record of the registered
// class NAME from XML and writes it back out under a root element named NAME.
#include "records/portal_service_error.h"
#include "records/record_xml.h"
#include "records/registry.h"
#include "tools/commands.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>

namespace ostrel::tool {

namespace {
constexpr const char* kUsage =
    "usage: ostrel-tool record NAME [--types] FILE|-\n"
    "Reads a record of the registered class NAME (for example EPM_ClassInfo) from\n"
    "the XML in FILE (or standard input for -) and writes it to standard output\n"
    "under a root element named NAME.\n"
    "  --types  write xsi:type attributes on every element\n"
    "Exit status: 0 done, 1 the XML is not well formed, 2 bad arguments, an\n"
    "unreadable file or an unregistered NAME.\n";

bool ReadAll(const std::string& path, std::string& text) {
    if (path == "-") {
        text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
        return !std::cin.bad();
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}
} // namespace

int RunRecord(const TArguments& args) {
    std::string name;
    std::string path;
    bool types = false;
    for (const std::string& arg : args) {
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return kExitOk;
        }
        if (arg == "--types") {
            types = true;
        } else if (name.empty()) {
            name = arg;
        } else if (path.empty()) {
            path = arg;
        } else {
            std::cerr << kUsage;
            return kExitUsage;
        }
    }
    if (name.empty() || path.empty()) {
        std::cerr << kUsage;
        return kExitUsage;
    }
    const TSerializableClass& cls = FindSerializableClass(name, TSerializable::StaticClass());
    if (&cls == &TSerializable::StaticClass()) {
        std::cerr << "ostrel-tool record: '" << name << "' is not a registered record class\n";
        return kExitUsage;
    }
    std::string text;
    if (!ReadAll(path, text)) {
        std::cerr << "ostrel-tool record: cannot read " << path << ": " << std::strerror(errno)
                  << "\n";
        return kExitUsage;
    }
    TOwned<TSerializable> record(cls.Create());
    try {
        RecordFromXml(*record, std::move(text));
    } catch (const EPortalServiceError& error) {
        std::cerr << error.what() << "\n";
        return kExitFailure;
    }
    std::cout << RecordToXml(*record, name, {.WriteTypeAttributes = types});
    return kExitOk;
}

} // namespace ostrel::tool
