// TTestElementManager: carries out one test element on the board in front of
// the operator. It downloads the element's programming files from the
// server's attachments onto the named devices of the board's chains, runs
// the 1-Wire identity steps, or asks the board-chain device to start its
// self test or to report the result of a numbered test. The station makes
// one for each use and frees it right after; every device search starts
// afresh from the workspace.
#pragma once

#include "board_control/epm_one_wire_manager.h"
#include "production/ostrel.h"

#include <memory>
#include <string>

namespace ostrel {

class TTestElementManager {
public:
    // ProgramDevices is asked again after a false answer, at most this often.
    static constexpr int kOneWireProgramCalls = 10;
    // Programming attempts on the hard chain, each followed by a refresh.
    static constexpr int kHardChainAttempts = 5;

    // The board's chains a target device may sit on.
    enum class TChain { Board, Hard, Soft };

    // For a 1-Wire programming or board registration element, creates the
    // EPM 1-Wire manager for the element's board kind.
    TTestElementManager(IEPM_TestElement* element, TOstrel& controller);
    // With the 1-Wire manager given instead of created.
    TTestElementManager(IEPM_TestElement* element, TOstrel& controller,
                        std::unique_ptr<TEPM_OneWireManager> oneWire);
    ~TTestElementManager();
    TTestElementManager(const TTestElementManager&) = delete;
    TTestElementManager& operator=(const TTestElementManager&) = delete;

    // Carries the element out according to its kind; false for a kind that
    // does nothing.
    bool Execute();
    // Downloads the element's files onto its devices. Missing attachments,
    // failed attachment downloads and missing board or hard devices are told
    // in one error box and nothing is programmed; a missing soft device is
    // told after the other downloads ran. True when every named chain's
    // download succeeded.
    bool Download();
    // The element has a hard (or else soft) file for a present device.
    bool CanDownload();

    bool IsBoardDeviceNamed();
    bool IsHardDeviceNamed();
    bool IsSoftDeviceNamed();
    ComPtr<IPRT_Attachment> GetBoardAttachment();
    ComPtr<IPRT_Attachment> GetHardAttachment();
    ComPtr<IPRT_Attachment> GetSoftAttachment();
    // Presence of the target device. The board and hard chain searches first
    // give a device of the expected type under another designator the
    // expected one.
    bool HasBoardDevice();
    bool HasHardDevice();
    bool HasSoftDevice();
    // The first entry named like the target, on boards with a controller.
    bool FindBoardDevice(ComPtr<IKorvidBoard>& board, ComPtr<IKorvidDevice>& device);
    bool FindHardDevice(ComPtr<IKorvidBoard>& board, ComPtr<IKorvidDevice>& device);
    bool FindSoftDevice(ComPtr<IKorvidBoard>& board, ComPtr<IKorvidDevice>& device);

    // Renames the entry's device to expected when it is of the same device
    // type under another designator, and tells every module so; true when
    // renamed.
    bool AlignDeviceName(const WideString& expected, IKorvidChainEntry* entry);
    bool SameDeviceType(const WideString& first, const WideString& second);
    // Lets the chains settle, then scans them anew; blocks for 3.5 s and
    // then runs the interface's pending events.
    void RefreshChains();
    // Programs the soft-chain device with the file: through the host process
    // "Morlix:ProgramFirmware" when the element writes flash, else as the
    // loaders' memory image at the element's soft address.
    bool DownloadSoft(const std::string& file, IKorvidBoard* board, IKorvidDevice* device);

private:
    // A chain's part of a download: the local file, or the message that
    // tells what is missing.
    struct TChainDownload {
        std::string File;
        std::string Message;
    };

    bool IsNamed(TChain chain);
    ComPtr<IPRT_Attachment> Attachment(TChain chain);
    bool FindDevice(TChain chain, ComPtr<IKorvidBoard>& board, ComPtr<IKorvidDevice>& device);
    bool HasDevice(TChain chain, int32_t firstBoard);
    // Nothing when the chain has no target; the soft chain's device is not
    // looked for, nor any device when the file did not arrive.
    TChainDownload PrepareChain(TChain chain, IPRT_Attachment* attachment);
    bool RunTestInitiation();
    bool ReadRecordedResult();

    TOstrel& controller_;
    ComPtr<IEPM_TestElement> element_;
    std::unique_ptr<TEPM_OneWireManager> oneWire_;
};

} // namespace ostrel
