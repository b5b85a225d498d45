// TOstrel_PreferencesForm: the preferences page "General" with the vendor
// code, edited in Edit_VendorId between 1 and 1.
#pragma once

#include "plugin/options_form.h"

namespace ostrel {

class TSpinEdit;

class TOstrel_PreferencesForm : public TOptionsForm {
    Q_OBJECT
public:
    explicit TOstrel_PreferencesForm(QWidget* parent = nullptr);

    TSpinEdit* VendorEdit() const { return vendorEdit_; }

protected:
    void DoSave() override;
    void DoLoad() override;
    // Stores the default; the edit keeps showing what it showed.
    void DoRestoreDefaults() override;

private:
    TSpinEdit* vendorEdit_;
};

} // namespace ostrel
