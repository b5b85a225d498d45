#include "platform/onewire/interrupted_write.h"

#include "common/atomic_file.h"

#include <unistd.h>

namespace ostrel::onewire_sim {

void WriteFileInterrupted(const std::filesystem::path& file, std::string_view content) {
    TFileReplacement replacement(file, kSharedFileMode);
    replacement.Write(content.substr(0, content.size() / 2));
    ::_exit(kInterruptedWriteExitStatus);
}

} // namespace ostrel::onewire_sim
