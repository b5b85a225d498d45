#include "platform/hostapp/preferences_dialog.h"

#include "api/host/server_module.h"
#include "common/com/guard.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace ostrel {

namespace {
QString ToQt(const WideString& text) {
    return QString::fromStdU16String(std::u16string(text.View()));
}
} // namespace

TPreferencesDialog::TPreferencesDialog(const std::vector<ComPtr<IServerModule>>& modules,
                                       QWidget* parent)
    : QDialog(parent), list_(new QListWidget(this)), stack_(new QStackedWidget(this)) {
    setObjectName("TPreferencesDialog");
    setWindowTitle("Preferences");
    list_->setMaximumWidth(200);
    for (const ComPtr<IServerModule>& module : modules) {
        auto factory = module.As<IPreferencesPageFactory>();
        if (!factory) {
            continue;
        }
        WideString moduleName;
        CheckStatus(module->GetModuleName(&moduleName), "module name");
        int32_t count = 0;
        CheckStatus(factory->GetPageCount(&count), "page count");
        for (int32_t index = 0; index < count; ++index) {
            WideString pageName;
            CheckStatus(factory->GetPageName(index, &pageName), "page name");
            ComPtr<IPreferencesPage> page;
            CheckStatus(factory->CreatePreferencesPage(pageName, page.Out()), "preferences page");
            AddPage(ToQt(moduleName) + " - " + ToQt(pageName), page);
        }
    }
    connect(list_, &QListWidget::currentRowChanged, this, &TPreferencesDialog::ShowPage);

    auto* buttons = new QDialogButtonBox(
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::RestoreDefaults, this);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        SaveAll();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons->button(QDialogButtonBox::RestoreDefaults), &QPushButton::clicked, this,
            &TPreferencesDialog::RestoreShownDefaults);

    auto* pages = new QHBoxLayout;
    pages->addWidget(list_);
    pages->addWidget(stack_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(pages, 1);
    layout->addWidget(buttons);
    resize(640, 360);
    if (!pages_.empty()) {
        list_->setCurrentRow(0);
    }
}

TPreferencesDialog::~TPreferencesDialog() {
    // The pages' forms go with their wrappers; take them out of the dialog
    // first so that the dialog does not free them too.
    for (const ComPtr<IPreferencesPage>& page : pages_) {
        if (auto view = page.As<IServerView>()) {
            view->SetParentWindow(nullptr);
        }
    }
}

void TPreferencesDialog::AddPage(const QString& title, ComPtr<IPreferencesPage> page) {
    auto* holder = new QWidget(stack_);
    auto view = page.As<IServerView>();
    RequirePointer(view.Get());
    CheckStatus(view->SetParentWindow(holder), "embed page");
    CheckStatus(page->Load(), "load page");
    stack_->addWidget(holder);
    list_->addItem(title);
    pages_.push_back(std::move(page));
}

void TPreferencesDialog::ShowPage(int index) {
    if (index >= 0 && index < stack_->count()) {
        stack_->setCurrentIndex(index);
        CheckStatus(pages_[index]->PageActivated(), "activate page");
    }
}

void TPreferencesDialog::SaveAll() {
    for (const ComPtr<IPreferencesPage>& page : pages_) {
        CheckStatus(page->Save(), "save page");
        CheckStatus(page->SetModified(false), "page modified");
    }
}

void TPreferencesDialog::RestoreShownDefaults() {
    int index = stack_->currentIndex();
    if (index >= 0 && index < static_cast<int>(pages_.size())) {
        CheckStatus(pages_[index]->RestoreDefaults(), "restore defaults");
    }
}

} // namespace ostrel
