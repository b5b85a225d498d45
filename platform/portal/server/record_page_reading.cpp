#include "platform/portal/server/record_page_reading.h"

#include "common/ascii_text.h"
#include "common/com/guard.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>

namespace ostrel {

namespace {

template <class R, class I> std::string Text(R* record, HResult (I::*get)(WideString*)) {
    WideString value;
    CheckStatus((record->*get)(&value));
    return value.ToUtf8();
}

TDateTime DateOf(IPRT_Object* record) {
    TDateTime date = 0;
    CheckStatus(record->GetLastModifiedDate(&date));
    return date;
}

// Index fields are numbers written as text: "10" comes after "2".
bool IndexBefore(const std::string& a, const std::string& b) {
    long left = std::strtol(a.c_str(), nullptr, 10);
    long right = std::strtol(b.c_str(), nullptr, 10);
    return left != right ? left < right : a < b;
}

class TPageReader {
public:
    explicit TPageReader(IPortalStore& store) : store_(store) {}

    // Looks the GUID up once; stored records get their name in data.
    void Name(TRecordPageData& data, const std::string& guid) {
        if (guid.empty() || data.Names.contains(guid) || missing_.contains(guid)) {
            return;
        }
        if (ComPtr<IPRT_Object> record = store_.FindRecord(guid)) {
            data.Names[guid] = RecordName(record.Get());
        } else {
            missing_.insert(guid);
        }
    }

    // The kind's stages in order, each with its elements in order.
    std::vector<TProgrammeStage> Programme(const std::string& kindGuid) {
        std::vector<TProgrammeStage> programme;
        std::vector<std::pair<std::string, size_t>> order;
        for (const auto& object : store_.ReadAll(*FindRecordTable("EPM_TestStage"))) {
            auto stage = object.As<IEPM_TestStage>();
            if (Text(stage.Get(), &IEPM_TestStage::GetBoardKindGUID) == kindGuid) {
                programme.push_back({Text(object.Get(), &IPRT_Object::GetGUID),
                                     Text(stage.Get(), &IEPM_TestStage::GetStageName),
                                     {}});
                order.emplace_back(Text(stage.Get(), &IEPM_TestStage::GetIndex), order.size());
            }
        }
        std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
            return IndexBefore(a.first, b.first);
        });
        std::vector<TProgrammeStage> ordered;
        for (const auto& [index, at] : order) {
            ordered.push_back(std::move(programme[at]));
        }
        std::map<std::string, std::vector<std::pair<std::string, TProgrammeElement>>> elements;
        for (const auto& object : store_.ReadAll(*FindRecordTable("EPM_TestElement"))) {
            auto element = object.As<IEPM_TestElement>();
            // The description says what the step does; the instance name
            // ("TE-1") stands in without one.
            std::string name = Text(element.Get(), &IEPM_TestElement::GetDescription);
            if (name.empty()) {
                name = Text(element.Get(), &IEPM_TestElement::GetInstanceName);
            }
            elements[Text(element.Get(), &IEPM_TestElement::GetTestStageGUID)].emplace_back(
                Text(element.Get(), &IEPM_TestElement::GetIndex),
                TProgrammeElement{Text(object.Get(), &IPRT_Object::GetGUID), name,
                                  Text(element.Get(), &IEPM_TestElement::GetTestGUID)});
        }
        for (TProgrammeStage& stage : ordered) {
            auto& own = elements[stage.Guid];
            std::stable_sort(own.begin(), own.end(), [](const auto& a, const auto& b) {
                return IndexBefore(a.first, b.first);
            });
            for (auto& [index, element] : own) {
                stage.Elements.push_back(std::move(element));
            }
        }
        return ordered;
    }

private:
    IPortalStore& store_;
    std::set<std::string> missing_;
};

// The tests a programme runs, each once.
std::vector<std::string> ProgrammeTests(const std::vector<TProgrammeStage>& programme) {
    std::vector<std::string> tests;
    for (const TProgrammeStage& stage : programme) {
        for (const TProgrammeElement& element : stage.Elements) {
            if (!element.TestGuid.empty() &&
                std::find(tests.begin(), tests.end(), element.TestGuid) == tests.end()) {
                tests.push_back(element.TestGuid);
            }
        }
    }
    return tests;
}

void ReadBoard(TPageReader& reader, IPortalStore& store, TRecordPageData& data) {
    auto board = data.Record.As<IEPM_Board>();
    TBoardDetails details = store.FindBoardDetails({Text(board.Get(), &IEPM_Board::GetUniqueID)});
    data.Results = details.Results;
    // Newest first; of results with one date, the one stored last first.
    std::reverse(data.Results.begin(), data.Results.end());
    std::stable_sort(data.Results.begin(), data.Results.end(), [](const auto& a, const auto& b) {
        return DateOf(a.template As<IPRT_Object>().Get()) >
               DateOf(b.template As<IPRT_Object>().Get());
    });
    for (const auto& result : data.Results) {
        reader.Name(data, Text(result.Get(), &IEPM_TestResult::GetTestGUID));
        reader.Name(data, Text(result.Get(), &IEPM_TestResult::GetStationGUID));
    }
}

void ReadBatch(TPageReader& reader, IPortalStore& store, TRecordPageData& data) {
    auto batch = data.Record.As<IEPM_AssemblyBatch>();
    std::string batchGuid = Text(data.Record.Get(), &IPRT_Object::GetGUID);
    std::vector<std::string> tests =
        ProgrammeTests(reader.Programme(Text(batch.Get(), &IEPM_AssemblyBatch::GetBoardKindGUID)));
    std::vector<ComPtr<IEPM_Board>> boards = store.FindBatchBoards(batchGuid);
    std::vector<std::string> uniqueIds;
    for (const auto& board : boards) {
        uniqueIds.push_back(Text(board.Get(), &IEPM_Board::GetUniqueID));
    }
    std::map<std::string, std::vector<ComPtr<IEPM_TestResult>>> resultsOf;
    for (const auto& result : store.FindBoardDetails(uniqueIds).Results) {
        resultsOf[Text(result.Get(), &IEPM_TestResult::GetBoardGUID)].push_back(result);
    }
    for (const auto& board : boards) {
        std::string guid = Text(board.template As<IPRT_Object>().Get(), &IPRT_Object::GetGUID);
        data.Boards.push_back({guid, Text(board.Get(), &IEPM_Board::GetUniqueID),
                               FirstPassStatus(tests, resultsOf[guid])});
    }
}

} // namespace

TFirstPassStatus FirstPassStatus(const std::vector<std::string>& programmeTests,
                                 const std::vector<ComPtr<IEPM_TestResult>>& results) {
    if (results.empty()) {
        return TFirstPassStatus::NotTested;
    }
    // The earliest result of each test: its date and whether it passed.
    std::map<std::string, std::pair<TDateTime, bool>> first;
    for (const auto& result : results) {
        TDateTime date = DateOf(result.template As<IPRT_Object>().Get());
        std::string test = Text(result.Get(), &IEPM_TestResult::GetTestGUID);
        auto found = first.find(test);
        if (found == first.end() || date < found->second.first) {
            first[test] = {
                date, SameAsciiText(Text(result.Get(), &IEPM_TestResult::GetTestResult), "Pass")};
        }
    }
    bool allPassed = true;
    for (const std::string& test : programmeTests) {
        auto found = first.find(test);
        if (found == first.end()) {
            return TFirstPassStatus::Incomplete;
        }
        allPassed = allPassed && found->second.second;
    }
    return allPassed ? TFirstPassStatus::PassedFirst : TFirstPassStatus::FailedFirst;
}

TRecordPageData ReadRecordPageData(IPortalStore& store, const ComPtr<IPRT_Object>& record) {
    TRecordPageData data;
    data.Record = record;
    TPageReader reader(store);
    const TRecordTable* table = RecordTableOf(record.Get());
    reader.Name(data, Text(record.Get(), &IPRT_Object::GetOwnerGUID));
    std::vector<TColumnValue> values = table->Get(record.Get());
    for (size_t i = 0; i < table->Columns.size(); ++i) {
        if (table->Columns[i].Name.ends_with("GUID")) {
            reader.Name(data, ColumnText(table->Columns[i], values[i]));
        }
    }
    if (table->Name == "EPM_Board") {
        ReadBoard(reader, store, data);
    } else if (table->Name == "EPM_BoardKind") {
        data.Programme = reader.Programme(Text(record.Get(), &IPRT_Object::GetGUID));
        for (const std::string& test : ProgrammeTests(data.Programme)) {
            reader.Name(data, test);
        }
    } else if (table->Name == "EPM_AssemblyBatch") {
        ReadBatch(reader, store, data);
    }
    return data;
}

} // namespace ostrel
