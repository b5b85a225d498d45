#include "platform/portal/cache/portal_cache_state.h"

#include "common/com/guard.h"
#include "common/services/services.h"
#include "platform/portal/cache/cache_files.h"
#include "platform/portal/protocol/portal_protocol.h"
#include "platform/portal/protocol/record_xml.h"

#include <cstdio>
#include <httplib.h>
#include <iostream>
#include <set>

namespace ostrel {

namespace {

// Answers are nested more deeply than requests (station configurations carry
// lists), but are still bounded.
constexpr int kMaxAnswerDepth = 32;
constexpr std::string_view kOfflineHeader = "OSTREL-CLASSINFO ";

std::filesystem::path OfflineCopyPath() {
    return PortalCacheFolder() / "classinfo.xml";
}

std::set<std::string> SplitClassNames(const std::string& text) {
    std::set<std::string> names;
    std::string name;
    for (char c : text + ",") {
        if (c == ',' || static_cast<unsigned char>(c) <= ' ') {
            if (!name.empty()) {
                names.insert(name);
            }
            name.clear();
        } else {
            name += c;
        }
    }
    return names;
}

// Replaces the lists of the named classes in target with source's entries.
void ReplaceLists(IEPM_ClassInfo* target, IEPM_ClassInfo* source,
                  const std::set<std::string>& names) {
#define OSTREL_REPLACE_LIST(List, IEntry, EntryName, TEntry)                                       \
    if (names.contains(EntryName)) {                                                               \
        CheckStatus(target->Clear##List());                                                        \
        int32_t count = 0;                                                                         \
        CheckStatus(source->List##Count(&count));                                                  \
        for (int32_t i = 0; i < count; ++i) {                                                      \
            ComPtr<IEntry> entry;                                                                  \
            CheckStatus(source->Get##List##Item(i, entry.Out()));                                  \
            CheckStatus(target->Add##List##Item(entry.Get()));                                     \
        }                                                                                          \
    }
    OSTREL_LISTS_EPM_ClassInfo(OSTREL_REPLACE_LIST)
#undef OSTREL_REPLACE_LIST
}

} // namespace

TPortalCacheState& TPortalCacheState::Instance() {
    static TPortalCacheState state;
    return state;
}

TPortalCacheState::TPortalCacheState()
    : classInfo_(NewRecord<TEPM_ClassInfo>().As<IEPM_ClassInfo>()) {
    LoadOfflineCopy();
}

TPortalCacheState::~TPortalCacheState() {
    // The host may be gone: a failure goes to the standard error.
    FinishSaving(/*report=*/false);
}

void TPortalCacheState::Report(const std::string& line) {
    if (sink_.Show != nullptr) {
        sink_.Show(sink_.Context, WideString::FromUtf8(line));
    } else {
        std::cerr << "portal: " << line << std::endl;
    }
}

void TPortalCacheState::Deliver(const TPortalCallback& callback, IPRT_Result* result) {
    if (callback.Invoke == nullptr) {
        return;
    }
    WideString message;
    result->GetMessage(&message);
    callback.Invoke(callback.Context, message, result);
}

HResult TPortalCacheState::CallWith(ComPtr<IPRT_Result> answer,
                                    const std::function<THttpAnswer()>& request) {
    try {
        THttpAnswer http = request();
        try {
            ReadRecordXml(http.Body, answer.As<IPortalObject>().Get(), kMaxAnswerDepth);
        } catch (const std::exception& unreadable) {
            answer->SetSuccess(0);
            answer->SetMessage(
                WideString::FromUtf8("unreadable answer from the portal server (HTTP " +
                                     std::to_string(http.Status) + "): " + unreadable.what()));
        }
        if (http.Status == 401) {
            connection_.DropSession();
        }
        return S_OK;
    } catch (const EPortalServiceError& failure) {
        answer->SetSuccess(0);
        answer->SetMessage(WideString::FromUtf8(failure.what()));
        Report(failure.what());
        return E_FAIL;
    }
}

HResult TPortalCacheState::RequestClasses(const std::string& classNames) {
    auto answer = NewRecord<TEPM_ClassInfo>();
    std::string text;
    TOwned<TXMLElement> tree;
    try {
        THttpAnswer http = connection_.Get(
            httplib::append_query_params(portal::kClassInfoPath, {{"classes", classNames}}));
        if (http.Status == 401) {
            connection_.DropSession();
        }
        // The text is kept for the offline copy; the tree is freed by the
        // thread that writes the copy.
        tree = ParseXml(http.Body, kMaxAnswerDepth);
        ReadRecord(*tree, answer.As<IPortalObject>().Get());
        text = std::move(http.Body);
    } catch (const std::exception& failure) {
        return FallBack(failure.what());
    }
    uint8_t success = 0;
    WideString message;
    answer->GetSuccess(&success);
    answer->GetMessage(&message);
    if (success != 1) {
        return FallBack(message.ToUtf8());
    }
    ReplaceLists(classInfo_.Get(), answer.As<IEPM_ClassInfo>().Get(), SplitClassNames(classNames));
    classInfo_->SetMessage(message);
    classInfo_->SetSuccess(1);
    index_.Clear();
    ready_ = true;
    offlineCopy_ = false;
    fetchedAt_ = Clock().Now();
    SaveOfflineCopy(std::move(text), std::move(tree));
    return S_OK;
}

HResult TPortalCacheState::FallBack(const std::string& reason) {
    if (!ready_) {
        Report("no production data: " + reason);
        return E_FAIL;
    }
    Report("production data not refreshed (" + reason + "); showing the data fetched " +
           DescribeFetchTime());
    return S_OK;
}

std::string TPortalCacheState::DescribeFetchTime() const {
    TDateParts day = DecodeDate(fetchedAt_);
    TTimeParts time = DecodeTime(fetchedAt_);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", day.Year, day.Month, day.Day,
                  time.Hour, time.Minute);
    return text;
}

void TPortalCacheState::SaveOfflineCopy(std::string answer, TOwned<TXMLElement> tree) {
    FinishSaving(/*report=*/true);
    char header[64];
    std::snprintf(header, sizeof header, "%.*s%.9f\n", static_cast<int>(kOfflineHeader.size()),
                  kOfflineHeader.data(), fetchedAt_);
    saving_ = std::thread([this, head = std::string(header), text = std::move(answer),
                           tree = std::move(tree)]() mutable {
        tree.reset();
        try {
            WritePrivateFile(OfflineCopyPath(), head + text);
        } catch (const std::exception& failure) {
            std::lock_guard lock(savingMutex_);
            savingFailure_ = failure.what();
        }
    });
}

void TPortalCacheState::FinishSaving(bool report) {
    if (saving_.joinable()) {
        saving_.join();
    }
    std::string failure;
    {
        std::lock_guard lock(savingMutex_);
        failure.swap(savingFailure_);
    }
    if (failure.empty()) {
        return;
    }
    std::string line = "the production data could not be kept for offline use: " + failure;
    if (report) {
        Report(line);
    } else {
        std::cerr << "portal: " << line << std::endl;
    }
}

void TPortalCacheState::LoadOfflineCopy() {
    try {
        std::optional<std::string> text = ReadWholeFile(OfflineCopyPath());
        if (!text || !text->starts_with(kOfflineHeader)) {
            return;
        }
        size_t newline = text->find('\n');
        double fetchedAt =
            std::stod(text->substr(kOfflineHeader.size(), newline - kOfflineHeader.size()));
        auto info = NewRecord<TEPM_ClassInfo>();
        ReadRecordXml(std::string_view(*text).substr(newline + 1), info.As<IPortalObject>().Get(),
                      kMaxAnswerDepth);
        classInfo_ = info.As<IEPM_ClassInfo>();
        fetchedAt_ = fetchedAt;
        classInfo_->SetMessage(WideString::FromUtf8("offline copy of the production data fetched " +
                                                    DescribeFetchTime() +
                                                    "; not refreshed from the portal server yet"));
        ready_ = true;
        offlineCopy_ = true;
    } catch (const std::exception& failure) {
        Report(std::string("the offline copy of the production data is unreadable: ") +
               failure.what());
    }
}

} // namespace ostrel
