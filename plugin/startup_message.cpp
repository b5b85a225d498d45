#include "plugin/startup_message.h"

#include "api/host/entry_points.h"

#include <dlfcn.h>
#include <string>

namespace ostrel {

void AddStartupMessage(std::u16string_view text) {
    auto add = reinterpret_cast<TAddStartupMessage>(dlsym(RTLD_DEFAULT, kAddStartupMessageName));
    if (add != nullptr) {
        add(std::u16string(text).c_str());
    }
}

} // namespace ostrel
