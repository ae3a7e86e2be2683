// CTarnWV9Transporter: the configuration-ROM image on the board, and the restart that makes the board present
// it: into the setup program, the flash access for this computer, and into the user program. The board leaves
// and rejoins the bus twice on the way, so it is reached through fresh device objects found by its GUID.
#include <memory>

#include "C1394Bus.h"
#include "C1394Device.h"
#include "CSRROMImage.h"
#include "CTarnWV9Transporter.h"
#include "DataConvert.h"
#include "HB7Status.h"
#include "MacErrors.h"
#include "RetryWhile.h"
#include "TarnTrace.h"
#include "UTimer.h"

using namespace hb7;
namespace board = wv9::board;

// --- The image ---

OSStatus CTarnWV9Transporter::ROMImageIO::ReadImage(UInt32 offset, UInt32* size, UInt8* buffer) {
    // The offset counts from the start of the image, so callers never handle bus addresses. The
    // size goes in as the bytes wanted and is handed on by pointer to the retrying read.
    return m_owner.ReadBlockWithRetry(m_owner.GetAddressBootParamCSRROMImage() + offset, size, buffer);
}

OSStatus CTarnWV9Transporter::ROMImageIO::WriteImageQuadlet(UInt32 offset, UInt32 value) {
    return m_owner.WriteQuadletWithRetry(m_owner.GetAddressBootParamCSRROMImage() + offset, value);
}

UInt32 CTarnWV9Transporter::ROMImageIO::MaxBytesPerRead() const { return m_owner.m_configROM.bytesPerBlockRead; }

bool CTarnWV9Transporter::ROMImageIO::IsUnderControl() const { return m_owner.IsUnderControl(); }

UInt64 CTarnWV9Transporter::GetAddressBootParamCSRROMImage() const {
    return GetAddressBootParamSpace() + board::kCSRROMImage;
}

// The shared image code knows nothing of the transporter: it reaches the board through this
// short-lived adapter, which borrows the transporter and must not outlive the call.
OSStatus CTarnWV9Transporter::CSRROMImageRead(UInt8* buffer, UInt32 length) {
    ROMImageIO io(*this);
    return wv9::CSRROMImageRead(io, buffer, length);
}

OSStatus CTarnWV9Transporter::CSRROMImageUpdate(UInt8* current, UInt8* changed, UInt32 length, bool* written) {
    ROMImageIO io(*this);
    return wv9::CSRROMImageUpdate(io, current, changed, length, written);
}

// --- Direct accesses: the board may be restarting, so every failure is tried again ---

void CTarnWV9Transporter::Wait(UInt32 milliseconds) { UTimer::Wait(milliseconds); }

namespace {

// Treats every status but noErr as worth another attempt. That includes kNotUnderControl from
// SetFlashAccess, so flash access held by another node is asked for again until the attempts run
// out.
bool Failed(OSStatus status) { return status != noErr; }

}  // namespace

// Takes the device as an argument instead of using m_device, because after the restart the board
// is reached through a newly made object.
OSStatus CTarnWV9Transporter::ReadQuadletWithRetryDirect(C1394Device* device, UInt64 address, UInt32* value) {
    return VelmorTarn::RetryWhile(board::kDirectAttempts, board::kDirectRetryWaitMs, Failed,
                                  [&] { return device->ReadQuadlet(address, value, nullptr); });
}

OSStatus CTarnWV9Transporter::WriteQuadletWithRetryDirect(C1394Device* device, UInt64 address, UInt32 value) {
    return VelmorTarn::RetryWhile(board::kDirectAttempts, board::kDirectRetryWaitMs, Failed,
                                  [&] { return device->WriteQuadlet(address, value, nullptr); });
}

// --- The three moves of a restart ---

OSStatus CTarnWV9Transporter::RebootSetupProgram(C1394Device* boardDevice) {
    return WriteQuadletWithRetryDirect(boardDevice, board::kRebootSetupProgram, board::kRebootSetupProgramKey);
}

// Claims the flash with one compare-and-swap from the free value to this computer's node ID, so
// two computers cannot both win it.
OSStatus CTarnWV9Transporter::SetFlashAccess(C1394Device* boardDevice, C1394Bus* bus, C1394Device* computer) {
    UInt16 busID = 0, node = 0;
    UInt32 generation = 0;
    if (OSStatus status = bus->GetBusID(&busID, &generation); status != noErr) return status;
    if (OSStatus status = computer->GetNodeID(&node, &generation); status != noErr) return status;
    // The bus ID sits above the six node bits, and the pair fills the upper half. With bus 0x3FF
    // and node 2, 0xFFC0 | 2 gives 0xFFC2, shifted to 0xFFC20000 before the constant's bits are
    // added.
    const UInt32 nodeID = ((UInt32{node} | (UInt32{busID} << 6)) << 16) | board::kLocalBusNodeBits;
    UInt32 previous = 0;
    if (OSStatus status =
            boardDevice->CompareAndSwap(board::kFlashAccess, board::kFlashAccessFree, nodeID, &previous, nullptr);
        status != noErr)
        return status;
    // Finding our own ID means an earlier attempt already took the access, so repeating the call
    // succeeds. Any other holder stays in the register, as the swap then changes nothing.
    return previous == board::kFlashAccessFree || previous == nodeID ? noErr : kNotUnderControl;
}

OSStatus CTarnWV9Transporter::RebootUserProgram(C1394Device* boardDevice) {
    UInt32 stored = 0;
    if (OSStatus status = ReadQuadletWithRetryDirect(boardDevice, board::kUserEntryAddress, &stored); status != noErr)
        return status;
    // The setup program keeps the address least significant byte first.
    UInt8 bytes[4];
    // Storing in one byte order and loading in the other reverses the bytes: 0x12345678 becomes
    // 0x78563412.
    DataConvert::Set4I(bytes, stored);
    const UInt32 entry = DataConvert::Get4M(bytes);
    // An entry outside the expected page is rejected before anything is written, so the board is
    // never sent to start at an arbitrary address.
    if ((entry & board::kUserEntryPageMask) != board::kUserEntryPage) return kBadState;
    // The entry goes to the same register that SetFlashAccess claims, which is why ResetBoard
    // calls this only after that claim has succeeded.
    return WriteQuadletWithRetryDirect(boardDevice, board::kFlashAccess, entry);
}

// Returns an object the caller owns and must still open, or null once the attempts are used up.
// The search goes by GUID because node IDs can change at a bus reset.
std::unique_ptr<C1394Device> CTarnWV9Transporter::FindAndNew1394Device(UInt64 guid) {
    C1394Bus* bus = m_device.GetBusPtr();
    for (UInt32 attempt = 0; attempt < board::kSearchAttempts; ++attempt) {
        IEEE1394DeviceObject* found = nullptr;
        if (bus->SearchDeviceByGUID(guid, &found)) return std::make_unique<C1394Device>(bus, found);
        Wait(board::kSearchWaitMs);
    }
    return nullptr;
}

OSStatus CTarnWV9Transporter::ResetBoard() {
    // Both GUIDs are fetched before the restart, since they are the keys for finding the two nodes
    // afterwards.
    UInt64 boardGUID = 0, computerGUID = 0;
    m_device.GetGUID(&boardGUID);
    m_bus->GetLocalDevice()->GetGUID(&computerGUID);
    OSStatus status = RebootSetupProgram(&m_device);
    if (status == noErr) {
        // The board needs time to leave the bus and return; searching at once could find it before
        // it has gone.
        Wait(board::kRebootSettleMs);
        // The fresh objects live only to the end of this block, and m_device is not replaced by
        // them.
        std::unique_ptr<C1394Device> boardDevice = FindAndNew1394Device(boardGUID);
        std::unique_ptr<C1394Device> computer = FindAndNew1394Device(computerGUID);
        // Without either node there is nobody to restart the board through or to give the flash access to.
        if (boardDevice == nullptr || computer == nullptr) status = static_cast<OSStatus>(kIOReturnNotFound);
        if (status == noErr) status = boardDevice->open();
        if (status == noErr) status = computer->open();
        if (status == noErr) {
            Wait(board::kRebootSettleMs);
            // Each attempt reads the bus and node IDs again, so a renumbering between attempts is
            // picked up.
            status = VelmorTarn::RetryWhile(board::kFlashAccessAttempts, board::kFlashAccessWaitMs, Failed,
                                            [&] { return SetFlashAccess(boardDevice.get(), m_bus, computer.get()); });
        }
        if (status == noErr) status = RebootUserProgram(boardDevice.get());
    }
    TarnTrace("CTarnWV9Transporter::ResetBoard() status = %d\n", static_cast<int>(status));
    return status;
}
