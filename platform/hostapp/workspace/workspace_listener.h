// What the host application hears from the workspace of libtressik.so.
#pragma once

#include <string>

namespace ostrel {

struct TWorkspaceMessage {
    std::string Class;
    std::string Text;
    std::string Source;
    std::string Document;
    int ImageIndex = 0;
    friend bool operator==(const TWorkspaceMessage&, const TWorkspaceMessage&) = default;
};

class IWorkspaceListener {
public:
    virtual ~IWorkspaceListener() = default;
    virtual void OnOutputLine(const std::string& line) = 0;
    virtual void OnMessage(const TWorkspaceMessage& message) = 0;
};

// The library's listener (null: none); the caller keeps it alive while set.
__attribute__((visibility("default"))) void SetWorkspaceListener(IWorkspaceListener* listener);

} // namespace ostrel
