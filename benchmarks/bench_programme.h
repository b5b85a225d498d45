// The test programme the production and station benchmarks measure: a kind's
// stages, their tests and elements added to the loaded class info, with GUIDs
// of their own so they never meet the demonstration factory's records.
#pragma once

#include "production/ostrel.h"
#include "production/record_access.h"
#include "tests/support/wide_text.h"

#include <cstdio>
#include <string>
#include <vector>

namespace ostrel::benchmarks {

using testing::W;

inline constexpr int kStages = 50;
inline constexpr int kElementsPerStage = 20;

// GUIDs of the records added here: a group per record class, then a number.
inline WideString BenchGuid(unsigned group, unsigned number) {
    char text[48];
    std::snprintf(text, sizeof text, "{%08X-0BE0-4000-8000-%012X}", group, number);
    return W(text);
}

// Adds stages (kStages unless told) of kElementsPerStage elements of the kind
// BenchGuid(1, 1) to the class info, each element with a test of its own, and gives the
// tests' GUIDs in the order added. Stages and elements are added in
// descending Index order, with pairs of elements sharing an Index, so that
// the sort has its work to do.
inline std::vector<WideString> AddBenchStages(IEPM_ClassInfo& info, int stages = kStages) {
    std::vector<WideString> tests;
    for (int s = 0; s < stages; ++s) {
        auto stage = NewRecord<TEPM_TestStage>();
        stage->SetGUID(BenchGuid(3, static_cast<unsigned>(s)));
        stage->SetBoardKindGUID(BenchGuid(1, 1));
        stage->SetIndex(W(std::to_string((stages - s) * 10)));
        stage->SetStageName(W("Stage " + std::to_string(s)));
        info.AddTestStagesItem(stage.Get());
        for (int e = 0; e < kElementsPerStage; ++e) {
            unsigned number = static_cast<unsigned>(s * kElementsPerStage + e);
            auto test = NewRecord<TEPM_Test>();
            test->SetGUID(BenchGuid(4, number));
            test->SetTestClassName(W("Test " + std::to_string(number)));
            test->SetTestFunction(W("Function " + std::to_string(number)));
            info.AddTestsItem(test.Get());
            tests.push_back(BenchGuid(4, number));
            auto element = NewRecord<TEPM_TestElement>();
            element->SetGUID(BenchGuid(5, number));
            element->SetTestStageGUID(BenchGuid(3, static_cast<unsigned>(s)));
            element->SetTestGUID(BenchGuid(4, number));
            element->SetIndex(W(std::to_string((kElementsPerStage - e) / 2)));
            element->SetDescription(W("Element " + std::to_string(number)));
            info.AddTestElementsItem(element.Get());
        }
    }
    return tests;
}

} // namespace ostrel::benchmarks
