#include "identification/onewire/workspace_log.h"

#include "api/host/entry_points.h"
#include "api/host/workspace.h"
#include "common/com/com_ptr.h"
#include "common/com/wide_string.h"

#include <dlfcn.h>

namespace ostrel {

namespace {
constexpr int32_t kLogImageIndex = 71;

ComPtr<IWorkspace> LoadedWorkspace() {
    void* library = dlopen(TWorkspaceLog::kLibraryName, RTLD_NOW | RTLD_NOLOAD);
    if (library == nullptr) {
        return nullptr;
    }
    auto getWorkspace = reinterpret_cast<TGetWorkspace>(dlsym(library, kGetWorkspaceName));
    // RTLD_NOLOAD took a reference of its own; the host keeps the library.
    dlclose(library);
    ComPtr<IWorkspace> workspace;
    if (getWorkspace == nullptr || Failed(getWorkspace(workspace.Out()))) {
        return nullptr;
    }
    return workspace;
}
} // namespace

void TWorkspaceLog::Line(const std::string& line) {
    ComPtr<IWorkspace> workspace = LoadedWorkspace();
    if (!workspace) {
        return;
    }
    WideString text = WideString::FromUtf8(line);
    workspace->OutputLine(text, /*flags=*/0);
    ComPtr<IMessagePanel> panel;
    if (Succeeded(workspace->GetMessagePanel(panel.Out())) && panel) {
        panel->AddMessage(WideString(u"[Log]"), text, WideString(u"1-Wire"), WideString(),
                          WideString(), WideString(), kLogImageIndex, /*lineNumber=*/0,
                          /*columnNumber=*/0, /*flags=*/0);
    }
}

TWorkspaceLog& TWorkspaceLog::Instance() {
    static TWorkspaceLog log;
    return log;
}

} // namespace ostrel
