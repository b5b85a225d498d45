/*
 * Builds the General preferences page: one group box holding a wrapped explanation and a labelled
 * spin edit for the vendor code. The page's save, load and restore operations map to reading and
 * writing the vendor code through the host client.
 */
#include "plugin/ostrel_preferences_form.h"

#include "common/vendor_code.h"
#include "production/host_client.h"
#include "station/spin_edit.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace ostrel {

TOstrel_PreferencesForm::TOstrel_PreferencesForm(QWidget* parent)
    : TOptionsForm(parent), vendorEdit_(new TSpinEdit) {
    setObjectName("TOstrel_PreferencesForm");
    setWindowTitle("General");

    auto* group = new QGroupBox("Vendor Code", this);
    auto* explanation = new QLabel(
        "Select your Vendor code. This code is assigned by Vexalo and allows the system to "
        "determine the manufacturer of the board after a 1-wire device scan.",
        group);
    explanation->setWordWrap(true);
    auto* label = new QLabel("Vendor Code", group);
    vendorEdit_->setParent(group);
    vendorEdit_->setObjectName("Edit_VendorId");
    vendorEdit_->SetRange(1, 1);
    vendorEdit_->SetValue(1);
    vendorEdit_->setMaximumWidth(80);
    label->setBuddy(vendorEdit_);

    auto* grid = new QGridLayout(group);
    // The explanation spans all three columns; column 2 stays empty and takes the spare width,
    // which keeps the label and the edit at the left.
    grid->addWidget(explanation, 0, 0, 1, 3);
    grid->addWidget(label, 1, 0);
    grid->addWidget(vendorEdit_, 1, 1);
    grid->setColumnStretch(2, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    // The stretch keeps the group at the top of the page instead of spreading it over the page's
    // height.
    layout->addStretch(1);
}

void TOstrel_PreferencesForm::DoSave() {
    WriteVendorCode(RequireHostClient(), vendorEdit_->Value());
}

void TOstrel_PreferencesForm::DoLoad() {
    vendorEdit_->SetValue(ReadVendorCode(RequireHostClient()));
}

void TOstrel_PreferencesForm::DoRestoreDefaults() {
    WriteVendorCode(RequireHostClient(), kDefaultVendorCode);
}

} // namespace ostrel
