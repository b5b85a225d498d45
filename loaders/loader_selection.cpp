#include "loaders/loader_selection.h"

#include "common/ascii_text.h"
#include "common/file_descriptor.h"
#include "loaders/bin_loader.h"
#include "loaders/elf_file.h"
#include "loaders/file_name.h"
#include "loaders/file_open_error.h"
#include "loaders/hex_loader.h"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace ostrel {

bool IsElfFile(const std::string& path) {
    TFileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.Get() < 0) {
        throw EFileOpenError(path, errno);
    }
    std::array<uint8_t, 4> magic{};
    size_t got = 0;
    while (got < magic.size()) {
        ssize_t n = ::read(file.Get(), magic.data() + got, magic.size() - got);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            throw EFileOpenError(path, errno);
        }
        if (n == 0) {
            break;
        }
        got += static_cast<size_t>(n);
    }
    return got == magic.size() && magic[0] == 0x7F && magic[1] == 'E' && magic[2] == 'L' &&
           magic[3] == 'F';
}

bool LoadProgrammingFile(const std::string& path, TMemoryImage image, uint32_t& size,
                         uint32_t& errorCount, TLoaderKind* chosenLoader) {
    TLoaderKind kind = TLoaderKind::Bin;
    if (SameAsciiText(ExtractFileExtension(path), ".hex")) {
        kind = TLoaderKind::Hex;
    } else if (IsElfFile(path)) {
        kind = TLoaderKind::Elf;
    }
    if (chosenLoader) {
        *chosenLoader = kind;
    }
    switch (kind) {
    case TLoaderKind::Hex:
        return LoadHexFile(path, image, size, errorCount);
    case TLoaderKind::Elf:
        return LoadElfFile(path, image, size, errorCount);
    case TLoaderKind::Bin:
        break;
    }
    return LoadBinFile(path, image, size, errorCount);
}

} // namespace ostrel
