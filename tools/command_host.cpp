#include "tools/command_host.h"

#include "api/host/options_store.h"
#include "common/com/com_ptr.h"
#include "common/installed_library.h"

#include <algorithm>
#include <cctype>

namespace ostrel::tool {

namespace {
class TDefaultOptions : public TComObject<IOptionsReader> {
public:
    HResult ReadInteger(const WideString&, const WideString&, int32_t defaultValue,
                        int32_t* value) override {
        if (value == nullptr) {
            return E_POINTER;
        }
        *value = defaultValue;
        return S_OK;
    }
};
} // namespace

HResult TCommandHost::GetOptionsReader(const WideString&, int32_t, IOptionsReader** reader) {
    if (reader == nullptr) {
        return E_POINTER;
    }
    *reader = ComPtr<IOptionsReader>(new TDefaultOptions).Detach();
    return S_OK;
}

HResult TCommandHost::GetRecordEditingMode(bool* enabled) {
    if (enabled == nullptr) {
        return E_POINTER;
    }
    *enabled = false;
    return S_OK;
}

HResult TCommandHost::LoadServer(const WideString& serverName, int32_t* loaded) {
    if (loaded == nullptr) {
        return E_POINTER;
    }
    std::string name = serverName.ToUtf8();
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    *loaded = OpenInstalledLibrary("lib" + name + ".so", {}) != nullptr ? 1 : 0;
    return S_OK;
}

} // namespace ostrel::tool
