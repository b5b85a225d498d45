// libmorlix.so's server export: the host calls it when it loads the server
// "Morlix".
#include "common/com/com_ptr.h"
#include "common/com/guard.h"
#include "platform/fpga/morlix_module.h"

extern "C" __attribute__((visibility("default"))) ostrel::HResult
ServerFactory(ostrel::IClient* client, ostrel::IServerModule** module) {
    using namespace ostrel;
    return GuardCall([&] {
        ClearOut(module);
        *module = ComPtr<IServerModule>(new bench::TMorlixModule(client)).Detach();
    });
}
