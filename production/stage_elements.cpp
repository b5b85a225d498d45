#include "production/stage_elements.h"

#include "production/production_texts.h"
#include "production/record_access.h"

namespace ostrel {

TByGuid<TRecords<IEPM_TestElement>> ElementsByStage(IEPM_ClassInfo* info,
                                                    const TRecords<IEPM_TestStage>& stages) {
    TByGuid<TRecords<IEPM_TestElement>> elementsByStage;
    for (auto& stage : stages) {
        elementsByStage.try_emplace(std::u16string(Text(stage, &IEPM_TestStage::GetGUID).View()));
    }
    int32_t count = 0;
    if (info && !stages.empty()) {
        CheckStatus(info->TestElementsCount(&count));
    }
    for (int32_t i = 0; i < count; ++i) {
        ComPtr<IEPM_TestElement> element;
        CheckStatus(info->GetTestElementsItem(i, element.Out()));
        if (!element) {
            continue;
        }
        auto stage =
            elementsByStage.find(Text(element, &IEPM_TestElement::GetTestStageGUID).View());
        if (stage != elementsByStage.end()) {
            stage->second.push_back(std::move(element));
        }
    }
    for (auto& [stageGuid, elements] : elementsByStage) {
        SortByIndex(elements);
    }
    return elementsByStage;
}

} // namespace ostrel
