// CTransporter: construction, the register address map, counted open and close, notifications.
#include "CTransporter.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "BusyRetry.h"
#include "ByteOrder.h"
#include "C1394Bus.h"
#include "C1394Interface.h"
#include "ETarnException.h"
#include "MacErrors.h"
#include "TarnStatus.h"
#include "TransporterRegisters.h"

// The address getters depend on the map read last here. If that read throws, construction fails
// and the destructor does not run.
CTransporter::CTransporter(C1394Bus* bus, IEEE1394DeviceObject* deviceObject)
    : m_device(bus, deviceObject), m_bus(bus), m_deviceOpener(&m_device) {
    m_configROM.unitCount = 1;
    m_configROM.units = &m_unitInfo;
    CAutoOpener<C1394Interface> interfaceOpener(m_bus->GetInterfacePtr());
    // A ROM without a Tarn unit leaves the unit's identities absent; the plug-in was chosen by an earlier read.
    GetTARNConfigROM(&m_device, &m_configROM);
    SetupModuleInfo();
    ReadAddressMap();
}

CTransporter::~CTransporter() {
    // The claim registers are left as they are: Close and ClearEnablerAddress give a claim back. A claim still held
    // stays this computer's to take again (a device that did not answer is let go without its claim given back).
    if (m_owned && m_interruptAddress != kFreeAddress) NoteClaimLeft(m_interruptAddress, m_controlGeneration);
    // Both spaces were allocated with this object as their refcon, so they must go before it does,
    // or a late write from the node would reach a dead object.
    DisposeInterruptSpace();
    DisposeInputPortSpace();
}

// Deleting does not give the claim back to the node; call Close or ClearEnablerAddress first for
// that. A null pointer is accepted.
OSStatus CTransporter::Dispose(CTransporter* transporter) {
    delete transporter;
    return noErr;
}

void CTransporter::ReadAddressMap() {
    UInt8 bytes[kAddressMapQuadlets * 4] = {};
    UInt32 size = sizeof bytes;
    const OSStatus status = fw1394::RetryWhileBusy([&] {
        // ReadBlock may change size, so each retry must ask for the full length again.
        size = sizeof bytes;
        const OSStatus read = m_device.ReadBlock(kAddressMapBase, &size, bytes, nullptr);
        // The swap is bounded by the buffer, whatever length the read reports.
        BlockDataSwapEachQuadlet32(bytes, std::min<UInt32>(size, sizeof bytes));
        return read;
    });
    // A map cut short would put every register at a wrong address: refuse it like a failed read.
    if (status != noErr || size < sizeof bytes) VelmorTarn::raise<VelmorTarn::ETarnCommsException>();
    // Copied only once the whole map has arrived, so m_addressMap never holds part of a read.
    std::memcpy(m_addressMap, bytes, sizeof bytes);
}

// --- Addresses ---

UInt64 CTransporter::SpaceAddress(UInt32 offsetQuadlet) const {
    // Map entries are offsets from kAddressMapBase: an entry of 0x1000 means base + 0x1000. The
    // mask keeps the low 48 bits, leaving the top 16 clear for the node ID that withNodeID puts
    // there.
    return (kAddressMapBase + m_addressMap[offsetQuadlet]) & 0x0000FFFFFFFFFFFFull;
}

UInt64 CTransporter::GetAddressBootParamSpace() const { return SpaceAddress(kBootParamOffset); }
UInt64 CTransporter::GetAddressCoreSpace() const { return SpaceAddress(kCoreOffset); }
UInt64 CTransporter::GetAddressTARNSpace() const { return SpaceAddress(kTarnOffset); }
UInt64 CTransporter::GetAddressAppSpace() const { return SpaceAddress(kAppOffset); }
UInt32 CTransporter::GetSizeBootParamSpace() const { return m_addressMap[kBootParamSize]; }
UInt32 CTransporter::GetSizeCoreSpace() const { return m_addressMap[kCoreSize]; }
UInt32 CTransporter::GetSizeTARNSpace() const { return m_addressMap[kTarnSize]; }
UInt32 CTransporter::GetSizeAppSpace() const { return m_addressMap[kAppSize]; }

UInt64 CTransporter::GetAddressCoreSpaceVersion() const {
    return GetAddressCoreSpace() + transporter_registers::kCoreSpaceVersion;
}
UInt64 CTransporter::GetAddressTARNEnablerAddress() const {
    return GetAddressTARNSpace() + transporter_registers::kEnablerAddress;
}
UInt64 CTransporter::GetAddressTARNBandwidthRequest(UInt32 n) const {
    // Request registers are consecutive quadlets, so n = 3 lies 12 bytes past the first. Widening
    // n before the multiplication keeps the product from wrapping at 32 bits.
    return GetAddressTARNSpace() + transporter_registers::kBandwidthRequest + 4 * UInt64{n};
}
UInt64 CTransporter::GetAddressTARNChannelRequest(UInt32 n) const {
    return GetAddressTARNSpace() + transporter_registers::kChannelRequest + 4 * UInt64{n};
}
UInt64 CTransporter::GetAddressTARNSerialPortDataAddress() const {
    return GetAddressTARNSpace() + transporter_registers::kSerialPortDataAddress;
}
UInt64 CTransporter::GetAddressTARNSerialPortDataOut() const {
    return GetAddressTARNSpace() + transporter_registers::kSerialPortDataOut;
}
UInt64 CTransporter::GetAddressTARNIdentify() const {
    return GetAddressTARNSpace() + transporter_registers::kIdentify;
}

// The counter never rests on 0xFFFFFFFF: after 0xFFFFFFFE the next value is 0.
void CTransporter::UpdateParameterGeneration() {
    ++m_parameterGeneration;
    if (m_parameterGeneration == 0xFFFFFFFF) m_parameterGeneration = 0;
}

// --- Device identity ---

UInt32 CTransporter::GetMaxBusSpeedToDevice() {
    UInt32 speed = 0;
    // Failure is raised as an exception here, unlike GetGUID and GetNodeID, which return the
    // status.
    if (m_device.GetMaxSpeedToDevice(&speed) != noErr) VelmorTarn::raise<VelmorTarn::ETarnCommsException>();
    return speed;
}

OSStatus CTransporter::GetGUID(UInt64* guid) const { return m_device.GetGUID(guid); }

OSStatus CTransporter::GetNodeID(UInt16* nodeID, UInt32* generation) const {
    return m_device.GetNodeID(nodeID, generation);
}

// --- Counted open and close ---

UInt32 CTransporter::GetOpenCount() const { return m_openCount; }

// Answers from the count, not from the device. If the device was closed by other means, this stays
// true until the next Open or Close corrects the count.
bool CTransporter::IsOpen() const { return m_openCount > 0; }

OSStatus CTransporter::Open() {
    if (!m_device.isOpen()) {
        // A count left over from before the device closed would make later Close calls stop short
        // of zero, so it restarts here. A failed open leaves it at 0.
        m_openCount = 0;
        if (OSStatus status = m_device.open(); status != noErr) return status;
    }
    ++m_openCount;
    return noErr;
}

OSStatus CTransporter::Close() {
    if (!m_device.isOpen()) {
        m_openCount = 0;
        return noErr;
    }
    // The test keeps the unsigned count from wrapping below zero. After two Opens, the first Close
    // goes from 2 to 1 and returns; the second reaches 0 and closes the device.
    if (m_openCount > 0) --m_openCount;
    if (m_openCount > 0) return noErr;
    // The claim goes back before the device closes, since the release is a swap made through
    // m_device. If it fails, the device stays open, but ClearEnablerAddress has already dropped
    // control, so another Close skips this step and closes the device.
    if (IsUnderControl()) {
        if (OSStatus status = ClearEnablerAddress(); status != noErr) return status;
    }
    return m_device.close();
}

// --- Operations the base does not implement ---

OSStatus CTransporter::GetSequenceInfo(bool, UInt32, UInt32, UInt32, UInt32, UInt32, void*) { return unimpErr; }
OSStatus CTransporter::SetSequenceInfo(bool, UInt32, UInt32, UInt32, UInt32, UInt32, const void*) {
    return unimpErr;
}
OSStatus CTransporter::OutputPortSend(UInt32, UInt32*, const UInt8*) { return unimpErr; }
OSStatus CTransporter::GetTransporterMode(UInt32*) { return unimpErr; }
OSStatus CTransporter::SetTransporterMode(UInt32) { return unimpErr; }
OSStatus CTransporter::Identify(UInt16) { return unimpErr; }

// --- Notifications ---

OSStatus CTransporter::InterruptSetNotify(InterruptCallback callback, void* refcon) {
    // A claim counts only in the bus generation it was made in, so after a bus reset registration
    // is refused until SetEnablerAddress succeeds again.
    if (!m_owned || !IsUnderControl()) return kTarnDeviceNotOurs;
    try {
        // The newest entry goes first and is called first. Registering the same pair twice makes
        // two entries, each needing its own clear.
        m_interruptNotifications.emplace_front(callback, refcon);
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
    return noErr;
}

OSStatus CTransporter::InterruptClearNotify(InterruptCallback callback, void* refcon) {
    // A singly linked list can erase only after a given node, so before trails the iterator by
    // one. At most one match is removed, the newest, and finding none still returns noErr.
    auto before = m_interruptNotifications.before_begin();
    for (auto it = m_interruptNotifications.begin(); it != m_interruptNotifications.end(); before = it++) {
        if (it->first == callback && it->second == refcon) {
            m_interruptNotifications.erase_after(before);
            break;
        }
    }
    return noErr;
}

OSStatus CTransporter::InputPortSetNotify(UInt32 port, InputPortCallback callback, void* refcon) {
    // Port 0 is the only one accepted, which is why InputPortBody can call every entry without
    // comparing ports.
    if (port != 0) return paramErr;
    if (!m_owned || !IsUnderControl()) return kTarnDeviceNotOurs;
    // The first registration allocates the space and writes its address to the node; later ones
    // share it.
    if (m_inputPortSpace == nullptr) {
        if (OSStatus status = SetInputPortAddress(); status != noErr) return status;
    }
    try {
        m_inputPortNotifications.push_front(InputPortNotification{port, callback, refcon});
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
    return noErr;
}

OSStatus CTransporter::InputPortClearNotify(UInt32 port, InputPortCallback callback, void* refcon) {
    auto before = m_inputPortNotifications.before_begin();
    for (auto it = m_inputPortNotifications.begin(); it != m_inputPortNotifications.end(); before = it++) {
        if (it->port == port && it->callback == callback && it->refcon == refcon) {
            m_inputPortNotifications.erase_after(before);
            break;
        }
    }
    // With the last listener gone, the node's input-port register is freed and the space disposed
    // of. The status of that release is not passed on.
    if (m_inputPortNotifications.empty()) ClearInputPortAddress();
    return noErr;
}

// The lists are walked over a copy, so a callback that registers or removes a notification cannot invalidate
// the walk.
void CTransporter::InterruptBody(UInt32 value) {
    const std::vector<std::pair<InterruptCallback, void*>> callbacks(m_interruptNotifications.begin(),
                                                                      m_interruptNotifications.end());
    // An entry removed by an earlier callback in this walk is still called from the copy, so its
    // refcon must stay valid until the walk ends.
    for (const auto& [callback, refcon] : callbacks) {
        if (callback != nullptr) callback(value, refcon);
    }
}

void CTransporter::InputPortBody(UInt32 length, const UInt8* data) {
    const std::vector<InputPortNotification> callbacks(m_inputPortNotifications.begin(),
                                                       m_inputPortNotifications.end());
    for (const InputPortNotification& entry : callbacks) {
        // The length is 1 to 4 bytes, as InputPort drops other writes before they get here.
        if (entry.callback != nullptr) entry.callback(length, data, entry.refcon);
    }
}
