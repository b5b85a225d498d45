#include "common/host_options.h"

#include "common/com/com_ptr.h"
#include "common/com/guard.h"

namespace ostrel {

namespace {
WideString Wide(const std::string& text) {
    return WideString::FromUtf8(text);
}

ComPtr<IOptionsReader> Reader(IClient& client, const std::string& server) {
    ComPtr<IOptionsReader> reader;
    CheckStatus(client.GetOptionsReader(Wide(server), /*flags=*/0, reader.Out()), "options reader");
    RequirePointer(reader.Get());
    return reader;
}

ComPtr<IOptionsWriter> Writer(IClient& client, const std::string& server) {
    ComPtr<IOptionsWriter> writer;
    CheckStatus(client.GetOptionsWriter(Wide(server), writer.Out()), "options writer");
    RequirePointer(writer.Get());
    return writer;
}
} // namespace

int32_t ReadHostInteger(IClient& client, const std::string& server, const std::string& section,
                        const std::string& key, int32_t defaultValue) {
    int32_t value = defaultValue;
    CheckStatus(Reader(client, server)->ReadInteger(Wide(section), Wide(key), defaultValue, &value),
                "read option");
    return value;
}

void WriteHostInteger(IClient& client, const std::string& server, const std::string& section,
                      const std::string& key, int32_t value) {
    CheckStatus(Writer(client, server)->WriteInteger(Wide(section), Wide(key), value),
                "write option");
}

std::string ReadHostText(IClient& client, const std::string& server, const std::string& section,
                         const std::string& key, const std::string& defaultValue) {
    ComPtr<IOptionsTextReader> reader = Reader(client, server).As<IOptionsTextReader>();
    if (!reader) {
        return defaultValue;
    }
    WideString value;
    CheckStatus(reader->ReadText(Wide(section), Wide(key), Wide(defaultValue), &value),
                "read option");
    return value.ToUtf8();
}

void WriteHostText(IClient& client, const std::string& server, const std::string& section,
                   const std::string& key, const std::string& value) {
    if (ComPtr<IOptionsTextWriter> writer = Writer(client, server).As<IOptionsTextWriter>()) {
        CheckStatus(writer->WriteText(Wide(section), Wide(key), Wide(value)), "write option");
    }
}

} // namespace ostrel
