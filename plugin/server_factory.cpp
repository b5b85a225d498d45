// The plug-in's one export: the host calls it with its client and receives
// the module.
#include "common/com/com_ptr.h"
#include "common/com/guard.h"
#include "plugin/ostrel_module.h"

extern "C" __attribute__((visibility("default"))) ostrel::HResult
ServerFactory(ostrel::IClient* client, ostrel::IServerModule** module) {
    using namespace ostrel;
    return GuardCall([&] {
        ClearOut(module);
        *module = ComPtr<IServerModule>(new TOstrelModule(client)).Detach();
    });
}
