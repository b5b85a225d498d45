/*
 * Creates uniquely named temporary folders with mkdtemp and reads or writes whole files.
 * TScratchFolder owns one such folder and removes it with all its contents on destruction. It
 * ignores errors there, so the destructor never throws.
 */
#include "tests/support/scratch_folder.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace ostrel::testing {

std::filesystem::path MakeTemporaryFolder(const std::string& prefix) {
    // mkdtemp replaces the six X's in place, so the string's own buffer becomes the new folder's
    // path.
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a temporary folder " + pattern);
    }
    return pattern;
}

std::string ReadWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened leaves the stream failed, and the iterators then give an empty
    // string.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TScratchFolder::TScratchFolder(const std::string& prefix) : path_(MakeTemporaryFolder(prefix)) {}

TScratchFolder::~TScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string TScratchFolder::Write(std::string_view name, std::string_view bytes) const {
    std::string path = PathOf(name);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

} // namespace ostrel::testing
