// FakeHostOptions: the host's options store held in memory, for tests that
// play the host: integers and texts by server name, section and key. The
// readers and writers it hands out offer texts too.
#pragma once

#include "api/host/options_store.h"

#include <cstdint>
#include <map>
#include <string>
#include <tuple>

namespace ostrel::testing {

class FakeHostOptions {
public:
    using TKey = std::tuple<std::string, std::string, std::string>;

    // The host's reader and writer for server, over the maps below.
    HResult GetReader(const WideString& server, IOptionsReader** reader);
    HResult GetWriter(const WideString& server, IOptionsWriter** writer);

    std::map<TKey, int32_t> Integers;
    std::map<TKey, std::string> Texts;
};

} // namespace ostrel::testing
