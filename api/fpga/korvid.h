// The Korvid interfaces of the FPGA flow library and the device manager: the
// workbench with its boards, chain scanner, board/hard/soft chains, chain
// entries and devices, the device memory, and the device manager with its
// device information. Slots in declaration order; every method returns a
// status, clears its out parameters first and never lets an exception out.
#pragma once

#include "common/com/iunknown.h"
#include "common/com/wide_string.h"

#include <cstdint>

namespace ostrel {

class IKorvidBoard;
class IKorvidChainEntry;
class IKorvidChainScanner;
class IKorvidDevice;
class IKorvidDeviceInformation;
class IKorvidMemory;

// The boards attached to the host, index from 0.
class IKorvidWorkbench : public IUnknown {
public:
    static constexpr Guid IID = "{1295969E-E390-4762-B48D-ABD9A542CA22}"_guid;

    virtual HResult GetBoardCount(int32_t* count) = 0;
    // E_INVALIDARG for an index outside 0 .. count - 1.
    virtual HResult GetBoard(int32_t index, IKorvidBoard** board) = 0;
    virtual HResult GetChainScanner(IKorvidChainScanner** scanner) = 0;
};

class IKorvidChainScanner : public IUnknown {
public:
    static constexpr Guid IID = "{8C80D2D8-66D9-4AAD-8252-05502399C6FF}"_guid;

    // false stops scanning and keeps the boards found last; true after false
    // scans the chains again, so boards, chains and devices are found anew.
    // A scan that cannot read the bench fails and leaves no boards.
    virtual HResult SetScanning(bool scanning) = 0;
};

class IKorvidBoard : public IUnknown {
public:
    static constexpr Guid IID = "{90C03C7D-5461-478E-B6EE-C134E9F3ADEE}"_guid;

    // The board's controller device; none (S_FALSE) for a board without one.
    virtual HResult GetController(IKorvidDevice** controller) = 0;
    // The text naming the board's port.
    virtual HResult GetPortID(WideString* portId) = 0;
    virtual HResult GetBoardChainCount(int32_t* count) = 0;
    virtual HResult GetHardChainCount(int32_t* count) = 0;
    virtual HResult GetSoftChainCount(int32_t* count) = 0;
    // E_INVALIDARG for an index outside the chain.
    virtual HResult GetBoardChainEntry(int32_t index, IKorvidChainEntry** entry) = 0;
    virtual HResult GetHardChainEntry(int32_t index, IKorvidChainEntry** entry) = 0;
    virtual HResult GetSoftChainEntry(int32_t index, IKorvidChainEntry** entry) = 0;
};

class IKorvidChainEntry : public IUnknown {
public:
    static constexpr Guid IID = "{528E82AA-264C-414F-A410-1C99E29FCDD8}"_guid;

    // None (S_FALSE) for an entry without a device.
    virtual HResult GetDevice(IKorvidDevice** device) = 0;
    // The name the entry is listed under: its device's designator unless the
    // bench names the entry otherwise.
    virtual HResult GetEntryName(WideString* name) = 0;
    // Renames the entry and its device; the new designator holds for the life
    // of the workspace, across scans.
    virtual HResult SetDesignator(const WideString& designator) = 0;
};

class IKorvidDevice : public IUnknown {
public:
    static constexpr Guid IID = "{E57BFD6D-08B2-455B-B2CC-2A676527D442}"_guid;

    virtual HResult GetDesignator(WideString* designator) = 0;
    // The device's configuration text of that name (compared without regard
    // to case); empty text and S_FALSE for a name the device does not have.
    virtual HResult GetParameterText(const WideString& name, WideString* text) = 0;
    // Programs the file at filePath; *programmed is false when the device
    // refused it or the file cannot be read. address and location are kept
    // with the record of what the device received.
    virtual HResult ProgramFile(const WideString& address, const WideString& filePath,
                                const WideString& location, bool* programmed) = 0;
    // *started: whether the device started its self test.
    virtual HResult InitiateTest(bool* started) = 0;
    // The recorded result of the numbered test: 1 passed; 0 when none is
    // recorded.
    virtual HResult ReadTestResult(int32_t testIdentifier, int32_t* result) = 0;
    virtual HResult GetMemoryAccess(IKorvidMemory** memory) = 0;
    virtual HResult ResetDevice() = 0;
    virtual HResult StartDevice() = 0;
};

// A device's byte memory, reached through buffers of 32-bit cells that hold
// one byte each (the loaders' memory image).
class IKorvidMemory : public IUnknown {
public:
    static constexpr Guid IID = "{F7860C25-2F5D-496F-B713-09C37815A4C0}"_guid;

    // Writes count cells from buffer at address. E_INVALIDARG, writing
    // nothing, when a cell holds more than a byte or the range passes the end
    // of the 64-bit address space.
    virtual HResult WriteMemory(const uint32_t* buffer, uint64_t address, uint32_t count) = 0;
    // Reads count bytes from address into buffer; bytes never written read 0.
    virtual HResult ReadMemory(uint32_t* buffer, uint64_t address, uint32_t count) = 0;
};

// The device types the device manager knows.
class IKorvidDeviceManager : public IUnknown {
public:
    static constexpr Guid IID = "{2B99F310-AC63-4934-9911-EB561EAC42DE}"_guid;

    // The information of the device type that deviceName names (the type's
    // own name or one of the designators it is known under, without regard
    // to case); none (S_FALSE) for a name of no known type.
    virtual HResult FindDeviceInformation(const WideString& deviceName,
                                          IKorvidDeviceInformation** information) = 0;
};

class IKorvidDeviceInformation : public IUnknown {
public:
    static constexpr Guid IID = "{FC6C4502-D09E-4C2A-8FE0-63FD6202F9B0}"_guid;

    // Equal codes mean the same device type.
    virtual HResult GetDeviceCode(int32_t* code) = 0;
    virtual HResult GetDeviceName(WideString* name) = 0;
};

// A host notification about the workspace's devices, carrying a code.
class IKorvidNotification : public IUnknown {
public:
    static constexpr Guid IID = "{C58B77F9-18A3-46E3-84AA-5F549DDCA998}"_guid;

    virtual HResult GetCode(int32_t* code) = 0;
};

} // namespace ostrel
