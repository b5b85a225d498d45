#include "common/testing/fake_host_options.h"

#include "common/com/com_object.h"
#include "common/com/com_ptr.h"
#include "common/com/guard.h"

namespace ostrel::testing {

namespace {
// The part of the store that one server's reader or writer sees.
class TServerOptions {
public:
    TServerOptions(FakeHostOptions& store, std::string server)
        : store_(store), server_(std::move(server)) {}

protected:
    FakeHostOptions::TKey Key(const WideString& section, const WideString& key) const {
        return {server_, section.ToUtf8(), key.ToUtf8()};
    }
    FakeHostOptions& store_;

private:
    std::string server_;
};

class TReader : public TComObject<IOptionsReader, IOptionsTextReader>, TServerOptions {
public:
    using TServerOptions::TServerOptions;
    HResult ReadInteger(const WideString& section, const WideString& key, int32_t defaultValue,
                        int32_t* value) override {
        return GuardCall([&] {
            RequirePointer(value);
            auto found = store_.Integers.find(Key(section, key));
            *value = found == store_.Integers.end() ? defaultValue : found->second;
        });
    }
    HResult ReadText(const WideString& section, const WideString& key,
                     const WideString& defaultValue, WideString* value) override {
        return GuardCall([&] {
            RequirePointer(value);
            auto found = store_.Texts.find(Key(section, key));
            *value =
                found == store_.Texts.end() ? defaultValue : WideString::FromUtf8(found->second);
        });
    }
};

class TWriter : public TComObject<IOptionsWriter, IOptionsTextWriter>, TServerOptions {
public:
    using TServerOptions::TServerOptions;
    HResult WriteInteger(const WideString& section, const WideString& key, int32_t value) override {
        return GuardCall([&] { store_.Integers[Key(section, key)] = value; });
    }
    HResult WriteText(const WideString& section, const WideString& key,
                      const WideString& value) override {
        return GuardCall([&] { store_.Texts[Key(section, key)] = value.ToUtf8(); });
    }
};
} // namespace

HResult FakeHostOptions::GetReader(const WideString& server, IOptionsReader** reader) {
    return GuardCall([&] {
        ClearOut(reader);
        *reader = ComPtr<IOptionsReader>(new TReader(*this, server.ToUtf8())).Detach();
    });
}

HResult FakeHostOptions::GetWriter(const WideString& server, IOptionsWriter** writer) {
    return GuardCall([&] {
        ClearOut(writer);
        *writer = ComPtr<IOptionsWriter>(new TWriter(*this, server.ToUtf8())).Detach();
    });
}

} // namespace ostrel::testing
