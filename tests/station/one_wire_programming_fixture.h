// The board identification dialog as the operator meets it: the real dialog,
// offscreen, against the demonstration factory on a real epm-server (QB-KX2
// identified by 1-Wire with open batch AB-0000012, DB-IO8 by barcode with
// open batch AB-0000021) and a simulated 1-Wire port.
#pragma once

#include "identification/barcode_drawing.h"
#include "identification/identity_record.h"
#include "identification/onewire/one_wire_chain.h"
#include "identification/onewire/one_wire_manager.h"
#include "production/host_client.h"
#include "production/record_access.h"
#include "station/banded_tree_grid.h"
#include "station/barcode_preview.h"
#include "station/drop_down_list.h"
#include "station/form_widgets.h"
#include "station/grid_view.h"
#include "station/one_wire_programming_form.h"
#include "station/picture_box.h"
#include "station/production_boards_frame.h"
#include "station/production_test_form.h"
#include "tests/platform/onewire/temporary_port.h"
#include "tests/production/station_fixture.h"
#include "tests/station/grid_operator.h"
#include "tests/station/screenshots.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace ostrel::testing {

using Boards = TProductionBoardsFrame;
using Form = TOneWireProgrammingForm;
using onewire_sim::kFamilyDs2406;
using onewire_sim::TChip;

// The host's portal connection reports the station's own sign-in state.
class TStationPortal : public TComObject<IHostPortal> {
public:
    HResult GetSignedIn(bool* signedIn) override {
        *signedIn = Station->IsSignedIn();
        return S_OK;
    }
    HResult SignIn(int32_t, int32_t, int32_t) override { return E_NOTIMPL; }
    HResult GetUserName(WideString* name) override {
        *name = W("operator");
        return S_OK;
    }
    TOstrel* Station = nullptr;
};

class TIdentificationHost : public TRecordingHost {
public:
    HResult GetPortalConnection(IHostPortal** connection) override {
        *connection = ComPtr<IHostPortal>(Portal.Get()).Detach();
        return S_OK;
    }
    HResult GetRecordEditingMode(bool* enabled) override {
        *enabled = false;
        return S_OK;
    }
    ComPtr<TStationPortal> Portal{new TStationPortal};
};

inline TChip Blank(uint64_t serial) {
    return onewire_sim::NewChip(kFamilyDs2406, serial);
}
inline TChip Programmed(uint64_t serial) {
    return ChipWithRecord(kFamilyDs2406, serial, "QB-KX2", 12, 1);
}
inline std::string Rom(const TChip& chip) {
    return onewire_sim::RomText(chip.Rom);
}

class OneWireProgrammingFormTest : public StationTest {
protected:
    void SetUp() override {
        StationTest::SetUp();
        host_ = ComPtr<TRecordingHost>(idHost_.Get());
        idHost_->Portal->Station = &Ostrel();
        SetHostClient(idHost_.Get());
        // Made after the port, whose setting it takes.
        oneWire_ = std::make_unique<TOneWireManager>();
    }
    void TearDown() override {
        form_.reset();
        StationTest::TearDown();
    }

    void Port(std::vector<TChip> chips) {
        onewire_sim::TPortState state;
        state.Chips = std::move(chips);
        port_.Save(state);
    }
    TChip Chip(int index) { return port_.Load().Chips.at(index); }

    // Shows the dialog as the operator meets it.
    void Open(std::vector<TChip> chips) {
        Port(std::move(chips));
        form_ = std::make_unique<Form>(*oneWire_, Ostrel());
        form_->show();
        QApplication::setActiveWindow(form_.get());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
    }

    template <class T> T* Find(const char* name) {
        T* found = form_->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QPushButton* Button(const char* name) { return Find<QPushButton>(name); }
    bool Enabled(const char* name) { return Button(name)->isEnabled(); }
    std::string LabelText(const char* name) { return Find<QLabel>(name)->text().toStdString(); }
    QLineEdit* ScanEdit() { return Find<QLineEdit>("Edit_ScannedBarcode"); }
    std::string Selected(const char* list) {
        return Find<QComboBox>(list)->currentText().toStdString();
    }
    std::vector<std::string> Entries(const char* list) {
        std::vector<std::string> entries;
        auto* box = Find<QComboBox>(list);
        for (int i = 0; i < box->count(); ++i) {
            entries.push_back(box->itemText(i).toStdString());
        }
        return entries;
    }
    bool OneWirePanelShown() { return Find<QWidget>("Panel_OneWire")->isVisible(); }
    bool BarcodePanelShown() { return Find<QWidget>("Panel_NonOneWire")->isVisible(); }
    TBandedTreeGrid& Grid() { return *form_->BoardsFrame()->MainGrid(); }
    ITreeGridRow* Row(const std::string& romId) {
        ITreeGridRow* row = FindRow(Grid(), Boards::kUniqueIdScan, romId);
        EXPECT_NE(row, nullptr) << romId;
        return row;
    }
    std::string PageCell(const std::string& romId) {
        ITreeGridRow* row = Row(romId);
        return row != nullptr ? row->Text(Boards::kPageScan) : "no row";
    }

    void Click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton); }
    // A scanner types the board type after a click into the edit and ends it
    // with a carriage return; a second later the type is taken.
    void ScanBoardType(const std::string& type) {
        Click(ScanEdit());
        QTest::keyClicks(ScanEdit(), QString::fromStdString(type));
        QTest::keyClick(ScanEdit(), Qt::Key_Return);
        fakes_.Clock.Advance(Form::kScannedBarcodeInterval);
    }
    void FocusBoard(const std::string& romId) {
        ClickCell(Grid(), Row(romId), Boards::kUniqueIdScan);
        fakes_.Clock.Advance(Boards::kUpdateTestGridInterval);
    }
    // The operator opens the board types' list and clicks an entry.
    void PickBoardType(const std::string& type) {
        auto* list = Find<TDropDownList>("List_BoardKinds");
        list->showPopup();
        QAbstractItemView* view = list->view();
        int row = list->findText(QString::fromStdString(type));
        ASSERT_GE(row, 0) << type;
        QModelIndex index = view->model()->index(row, 0);
        view->scrollTo(index);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                          view->visualRect(index).center());
        // The list tells it has closed once the click is done with.
        QApplication::processEvents();
    }
    // The registered board of a unique identifier: its kind and batch
    // names; empty when the server has no such board.
    std::pair<std::string, std::string> ServerBoard(const std::string& uniqueId) {
        ComPtr<IEPM_BoardDetails> details = Ostrel().FetchBoardDetails({uniqueId});
        int32_t count = 0;
        if (!details || Failed(details->BoardsCount(&count)) || count != 1) {
            return {};
        }
        ComPtr<IEPM_Board> board;
        details->GetBoardsItem(0, board.Out());
        return {Utf8(board, &IEPM_Board::GetBoardKindName),
                Utf8(board, &IEPM_Board::GetBoardBatchName)};
    }
    std::vector<std::string> Told(FakeOperatorMessages::Kind kind) {
        return fakes_.Messages.TextsOf(kind);
    }
    void Screenshot(const char* name) {
        // What waits to be laid out is, before the operator looks.
        QApplication::processEvents();
        QString path = SaveScreenshot(*form_, name);
        EXPECT_FALSE(path.isEmpty());
    }

    // Set up before the manager, which takes the port's setting.
    TTemporaryPort port_;
    ComPtr<TIdentificationHost> idHost_{new TIdentificationHost};
    std::unique_ptr<TOneWireManager> oneWire_;
    std::unique_ptr<Form> form_;
};

} // namespace ostrel::testing
