// TPreferencesPage: a preferences form wrapped for the host, which embeds it
// like a view and drives it through IPreferencesPage. The form is freed at
// once when the wrapper is released.
#pragma once

#include "api/host/preferences_page.h"
#include "plugin/form_view.h"
#include "plugin/options_form.h"

#include <memory>

namespace ostrel {

class TPreferencesPage : public TFormView<IPreferencesPage> {
public:
    TPreferencesPage(WideString name, std::unique_ptr<TOptionsForm> form);

    HResult GetModified(bool* modified) override;
    HResult SetModified(bool modified) override;
    HResult Save() override;
    HResult Load() override;
    HResult GetHelpContext(int32_t* context) override;
    HResult RestoreDefaults() override;
    HResult PageActivated() override;

protected:
    QWidget* Form() const override { return form_.get(); }

private:
    std::unique_ptr<TOptionsForm> form_;
};

} // namespace ostrel
