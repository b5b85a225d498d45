// Request text as the portal server reads it: a body of XML with bounded
// nesting, then one record or an envelope of records; and the service's
// look-ups of the demonstration factory that take request text, board
// details by a comma list of unique identifiers and class info by a list of
// class names. Malformed input must end in the parser's refusal
// (EPortalServiceError) or the service's (ERequestRefused), which the server
// turns into an error result; any other exception escaping is a bug.
#include "common/testing/fake_services.h"
#include "platform/portal/protocol/portal_protocol.h"
#include "platform/portal/protocol/record_xml.h"
#include "platform/portal/server/demo_factory.h"
#include "platform/portal/server/epm_service.h"
#include "platform/portal/server/request_refused.h"
#include "platform/portal/server/secrets.h"
#include "platform/portal/server/sqlite_store.h"
#include "records/portal_service_error.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace {

using namespace ostrel;

// The demonstration factory in a store of its own, made once per run in a
// temporary folder that goes with it.
class TDemoPortal {
public:
    TDemoPortal() : folder_(MakeFolder()) {
        InitialiseSecrets();
        store_.emplace((folder_ / "portal.db").string(), TSqliteStore::TOpenMode::CreateNew);
        TAccount editor{NewGuidText(), "editor", "", TAccountRole::Editor};
        store_->Write([&](IStoreWriter& writer) { writer.AddAccount(editor); });
        CreateDemoFactory(*store_, editor, clock_.Now());
        epm_.emplace(*store_, clock_);
        caller_.SignedIn.Account = editor;
    }
    ~TDemoPortal() {
        epm_.reset();
        store_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    TDemoPortal(const TDemoPortal&) = delete;
    TDemoPortal& operator=(const TDemoPortal&) = delete;

    TEpmService& Epm() { return *epm_; }
    const TCaller& Caller() const { return caller_; }

private:
    static std::filesystem::path MakeFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "ostrel-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        return pattern;
    }

    std::filesystem::path folder_;
    testing::FakeClock clock_;
    std::optional<TSqliteStore> store_;
    std::optional<TEpmService> epm_;
    TCaller caller_;
};

void ReadBody(const std::string& text) {
    TOwned<TXMLElement> root = ParseXml(text, portal::kMaxRequestDepth);
    if (root->LocalName() == portal::kRecordsElement) {
        ReadRecords(*root);
    } else if (ComPtr<IPRT_Object> record = NewDataRecord(root->LocalName())) {
        ReadRecord(*root, record.As<IPortalObject>().Get());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TDemoPortal portal;
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        ReadBody(text);
    } catch (const EPortalServiceError&) {
        // Malformed: the server answers 400 with the message.
    }
    portal.Epm().BoardDetails(portal.Caller(), text);
    try {
        portal.Epm().ClassInfo(portal.Caller(), text);
    } catch (const ERequestRefused&) {
        // Unknown class names: refused.
    }
    return 0;
}
