// A view for the grid frames that counts what they tell it.
#pragma once

#include "station/production_test_view.h"

#include <functional>

namespace ostrel::testing {

class TRecordingView : public IProductionTestView {
public:
    HResult QueryInterface(const Guid&, void** object) override {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    uint32_t AddRef() override { return 1; }
    uint32_t Release() override { return 1; }
    HResult RefreshTestProgram() override {
        ++TestProgramRefreshes;
        if (OnRefreshTestProgram) {
            OnRefreshTestProgram();
        }
        return S_OK;
    }
    HResult RefreshTestDetails() override {
        ++TestDetailsRefreshes;
        return S_OK;
    }

    int TestProgramRefreshes = 0;
    int TestDetailsRefreshes = 0;
    std::function<void()> OnRefreshTestProgram;
};

} // namespace ostrel::testing
