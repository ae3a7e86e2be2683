// One isochronous stream port (ISP) of a KSV device: a cached copy of its twelve registers as the ISP space
// read them, the writers that change one register on the device and keep the port's record in the init entry
// table in step, and the live reads of START, RUNNING and ERROR. Created and owned by the ISP space.
#pragma once

#include "KSVISPRegisters.h"
#include "MacTypes.h"

class CGenericTransporter;

class CISP {
public:
    // Every ISP sends its stream with this overhead (bus allocation units); no register holds it.
    static constexpr UInt32 kOutputOverhead = 135;
    // What GetEventType answers for an event type code the device does not define.
    static constexpr UInt32 kNoEventType = 0xFFFFFFFF;

    CISP(const KSV_ISP_REGISTER_BLOCK_ENTRY* registers, UInt64 baseAddress, UInt32 position);
    virtual ~CISP() = default;

    UInt64 GetBaseAddress() const { return m_baseAddress; }
    UInt32 GetPositionInISPSpace() const { return m_position; }
    // Positions 2 to 5 of every six receive, 0 and 1 transmit.
    bool IsInput() const { return m_position % 6 > 1; }
    void SetInitEntryAbsoluteAddress(UInt64 address) { m_initEntryAbsoluteAddress = address; }

    // From the cache. The channel is 0xFFFFFFFF without the valid bit; event type code 3 reads 0xFFFFFFFF.
    OSStatus GetIsochChannel(UInt32* channel) const;
    OSStatus GetEventType(UInt32* type) const;
    OSStatus GetSyncOutID(UInt32* id) const;
    OSStatus GetOutputSpeed(UInt32* code) const;
    OSStatus GetOutputBandwidth(UInt32* bandwidth) const;
    OSStatus GetSYTOffset(UInt32* offset) const;
    OSStatus GetSYTDelay(UInt32* delay) const;
    OSStatus GetOutputOverhead(UInt32* overhead) const;

    // Live reads. A failed read gives false and its status in `status` when one is asked for.
    bool IsActuallyRunning(CGenericTransporter* t, OSStatus* status = nullptr) const;
    bool IsStreamingConfigured(CGenericTransporter* t, OSStatus* status = nullptr) const;
    OSStatus IsRunning(bool* running, CGenericTransporter* t) const;

    // Writers: the register, then the port's init entry record; a record that cannot be written puts the
    // register back on the device and returns the record's status (-50 before the table is laid out).
    // 0xFFFFFFFF clears the channel and its valid bit; other channels keep their low six bits.
    OSStatus SetIsochChannel(UInt32 channel, CGenericTransporter* t);
    OSStatus SetOutputSpeed(UInt32 code, CGenericTransporter* t);
    OSStatus SetOutputBandwidth(UInt32 bandwidth, CGenericTransporter* t);
    // Taken by the device only while the port is stopped: a running port is stopped and started again.
    OSStatus SetEventType(UInt32 type, CGenericTransporter* t);
    OSStatus SetSYTOffset(UInt32 offset, CGenericTransporter* t);
    // -18 when the port does not reach the asked state; a port already there is not written.
    OSStatus Start(CGenericTransporter* t);
    OSStatus Stop(CGenericTransporter* t);
    // The 8-byte record at the init entry address; -50 without one.
    OSStatus CreateInitEntryTable(CGenericTransporter* t, UInt32& length);

    // 0 fine, 1 not streaming or an error, 2 (input) another error; see the .cpp.
    OSStatus GetSequenceInfo_Status(UInt32* status, CGenericTransporter* t);
    OSStatus GetSequenceInfo_StatusForRxMIDI(UInt32* status, CGenericTransporter* t);

    void DebugDump() const;

private:
    // Writes one register and the init entry record, putting the register back when the record fails. The
    // cache follows what the device holds.
    template <class Register>
    OSStatus UpdateRegister(Register& cached, UInt32 offset, UInt32 value, CGenericTransporter* t);
    // SetEventType and SetSYTOffset: the same with the port stopped around the change.
    template <class Register>
    OSStatus UpdateStoppedRegister(Register& cached, UInt32 offset, UInt32 value, CGenericTransporter* t);
    // Writes START with bit 0 = `on` and checks RUNNING follows.
    OSStatus SetStart(bool on, CGenericTransporter* t);
    OSStatus Status(UInt32* status, UInt32 inputErrorBits, CGenericTransporter* t);

    KSV_ISP_REGISTER_BLOCK_ENTRY m_registers;
    UInt64 m_baseAddress;
    UInt64 m_initEntryAbsoluteAddress = 0;
    UInt32 m_position;
};
