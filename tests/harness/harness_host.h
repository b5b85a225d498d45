// THarnessHost: a headless host for tests. It loads libostrel.so with dlopen
// from the build's library folder exactly as ostrel-host does, hands it a
// THarnessClient, and records start-up messages (the test program exports
// ClientAPI_AddStartupMessage) and what reaches the workspace of
// libtressik.so.
#pragma once

#include "common/com/com_ptr.h"
#include "platform/hostapp/workspace/workspace_listener.h"
#include "tests/harness/harness_client.h"

#include <string>
#include <vector>

namespace ostrel::testing {

class THarnessHost : public IWorkspaceListener {
public:
    // Loads the server of that name from the build's library folder.
    explicit THarnessHost(const std::string& serverName = "Ostrel");
    // Destroys what documents remain, as the host does at exit, then
    // releases the module.
    ~THarnessHost() override;

    THarnessClient& Client() { return *client_; }
    IServerModule* Module() { return module_.Get(); }

    ComPtr<IServerDocument> CreateDocument(const std::u16string& fileName = u"ProductionTest");
    // DestroyDocument, then the code-8 document notification to every module.
    void DestroyDocument(IServerDocument* document);
    // Broadcasts through the client, so every loaded module receives it.
    HResult Notify(INotification* notification);

    void OnOutputLine(const std::string& line) override { OutputLines.push_back(line); }
    void OnMessage(const TWorkspaceMessage& message) override { Messages.push_back(message); }

    std::vector<std::string> OutputLines;
    std::vector<TWorkspaceMessage> Messages;

    // Every start-up message the plug-in passed since the program started.
    static const std::vector<std::u16string>& StartupMessages();

private:
    ComPtr<THarnessClient> client_;
    ComPtr<IServerModule> module_;
};

} // namespace ostrel::testing
