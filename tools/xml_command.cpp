// ostrel-tool xml [--types] [--omit-attributes] FILE|-: parses XML into an
// element tree and renders the tree back to standard output.
#include "records/portal_service_error.h"
#include "records/xml_element.h"
#include "records/xml_string_serializer.h"
#include "tools/commands.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

namespace ostrel::tool {

namespace {

constexpr const char* kUsage =
    "usage: ostrel-tool xml [--types] [--omit-attributes] FILE|-\n"
    "Parses the XML in FILE (or standard input for -) into an element tree and\n"
    "renders the tree back to standard output.\n"
    "  --types            write xsi:type attributes on every element\n"
    "  --omit-attributes  write no attributes at all\n"
    "Exit status: 0 done, 1 the XML is not well formed, 2 bad arguments or an\n"
    "unreadable file.\n";

// Reads the whole file (standard input for "-") into the serialiser; false
// with errno set when it cannot be read.
bool ReadInto(const std::string& path, TXMLStringSerializer& serializer) {
    std::FILE* file = path == "-" ? stdin : std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    char block[65536];
    size_t count;
    while ((count = std::fread(block, 1, sizeof block, file)) > 0) {
        serializer.AppendText(std::string_view(block, count));
    }
    bool ok = std::ferror(file) == 0;
    int error = errno;
    if (file != stdin) {
        std::fclose(file);
    }
    errno = error;
    return ok;
}

} // namespace

int RunXml(const TArguments& args) {
    bool types = false;
    bool omitAttributes = false;
    std::string path;
    for (const std::string& arg : args) {
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return kExitOk;
        }
        if (arg == "--types") {
            types = true;
        } else if (arg == "--omit-attributes") {
            omitAttributes = true;
        } else if (path.empty() && (arg == "-" || arg.rfind("-", 0) != 0)) {
            path = arg;
        } else {
            std::cerr << kUsage;
            return kExitUsage;
        }
    }
    if (path.empty()) {
        std::cerr << kUsage;
        return kExitUsage;
    }
    TOwned<TXMLStringSerializer> serializer = MakeOwned<TXMLStringSerializer>();
    if (!ReadInto(path, *serializer)) {
        std::cerr << "ostrel-tool xml: cannot read " << path << ": " << std::strerror(errno)
                  << "\n";
        return kExitUsage;
    }

    // Children copy their parent's options when they are made, so the root
    // gets them before parsing.
    TOwned<TXMLElement> root = MakeOwned<TXMLElement>();
    root->WriteTypeAttributes = types;
    root->OmitAttributes = omitAttributes;
    try {
        root->ReadFrom(*serializer);
    } catch (const EPortalServiceError& error) {
        std::cerr << error.what() << "\n";
        return kExitFailure;
    }
    // The input is no longer needed; the same serialiser takes the output.
    serializer->SetText(std::string_view());
    root->WriteTo(*serializer);
    serializer->Flush();
    std::string_view output = serializer->Text();
    std::fwrite(output.data(), 1, output.size(), stdout);
    return std::fflush(stdout) == 0 ? kExitOk : kExitFailure;
}

} // namespace ostrel::tool
