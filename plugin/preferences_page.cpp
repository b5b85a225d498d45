/*
 * Forwards each IPreferencesPage call to the owned options form through GuardCall; every page
 * reports the same fixed help context and does nothing when activated.
 */
#include "plugin/preferences_page.h"

namespace ostrel {

// The page takes over the form, so the form is deleted with the page; Form() hands the same
// pointer to the inherited view methods.
TPreferencesPage::TPreferencesPage(WideString name, std::unique_ptr<TOptionsForm> form)
    : TFormView(std::move(name)), form_(std::move(form)) {}

HResult TPreferencesPage::GetModified(bool* modified) {
    return GuardCall([&] {
        RequirePointer(modified);
        *modified = form_->Modified();
    });
}

HResult TPreferencesPage::SetModified(bool modified) {
    return GuardCall([&] { form_->SetModified(modified); });
}

HResult TPreferencesPage::Save() {
    return GuardCall([&] { form_->Save(); });
}

HResult TPreferencesPage::Load() {
    return GuardCall([&] { form_->Load(); });
}

HResult TPreferencesPage::GetHelpContext(int32_t* context) {
    return GuardCall([&] {
        RequirePointer(context);
        *context = -1;
    });
}

HResult TPreferencesPage::RestoreDefaults() {
    return GuardCall([&] { form_->RestoreDefaults(); });
}

HResult TPreferencesPage::PageActivated() {
    return S_OK;
}

} // namespace ostrel
