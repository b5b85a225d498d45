// The 1-Wire log reaches the host's message panel through the workspace of
// libtressik.so once the host has loaded that library, and never loads it.
#include "identification/onewire/one_wire_manager.h"
#include "identification/onewire/workspace_log.h"
#include "tests/identification/onewire/fake_workspace.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

namespace ostrel::testing {
namespace {

TEST(WorkspaceLogTest, LinesGoToTheOutputAndTheMessagePanelOfALoadedWorkspace) {
    TOneWireManager manager;
    manager.Log("before the host loaded its workspace");
    ASSERT_EQ(dlopen(TWorkspaceLog::kLibraryName, RTLD_NOW | RTLD_NOLOAD), nullptr)
        << "the log must not load the workspace library itself";

    void* library = dlopen(OSTREL_FAKE_WORKSPACE, RTLD_NOW | RTLD_GLOBAL);
    ASSERT_NE(library, nullptr) << dlerror();
    auto record = reinterpret_cast<TFakeWorkspaceRecord>(dlsym(library, kFakeWorkspaceRecordName));
    ASSERT_NE(record, nullptr);

    manager.Log("Found Test Board");
    manager.Log("");
    const TWorkspaceRecord& seen = *record();
    EXPECT_EQ(seen.OutputLines,
              (std::vector<std::pair<std::string, int32_t>>{{"Found Test Board", 0}, {"", 0}}));
    EXPECT_EQ(seen.Messages, (std::vector<TWorkspaceMessage>{
                                 {"[Log]", "Found Test Board", "1-Wire", "", "", "", 71, 0, 0, 0},
                                 {"[Log]", "", "1-Wire", "", "", "", 71, 0, 0, 0}}));
    EXPECT_EQ(seen.References, 0) << "every reference taken is released";
}

} // namespace
} // namespace ostrel::testing
