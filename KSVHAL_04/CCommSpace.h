// The comm area of a KSV device's core space: six quadlets about its transmission mode, its largest SYT
// offsets and the receive phase the device aims for.
#pragma once

#include "KSVRegisterRecords.h"
#include "MacTypes.h"

class CCommSpace {
public:
    static constexpr UInt32 COMM_SPACE_SIZE = 24;

    virtual ~CCommSpace() = default;

    void SetBaseAddress(UInt64 address) { m_baseAddress = address; }
    UInt64 GetBaseAddress() const { return m_baseAddress; }
    // Decodes the six quadlets of a 24-byte area, in register order.
    void ParseDataBlock(const UInt8* area);
    // The 8-bit receive target phase; 0.
    OSStatus GetRxTargetPhase(UInt32* phase) const;
    // The 16-bit largest receive SYT offset; 0.
    OSStatus GetMaxRxSYTOffset(UInt32* offset) const;

    UInt32 GetTransmissionMode() const { return m_transmissionMode.value; }
    UInt32 GetTransmissionModesSupported() const { return m_transmissionModesSupported.value; }
    UInt32 GetMaxTxSYTOffset() const { return m_maxTxSYTOffset.value; }
    UInt32 GetRxPhaseTolerance() const { return m_rxPhaseTolerance.value; }
    void DebugDump() const;

private:
    UInt64 m_baseAddress = 0;
    COMM_TRANSMISSION_MODE_REGISTER m_transmissionMode;
    COMM_TRANSMISSION_MODES_SUPPORTED_REGISTER m_transmissionModesSupported;
    COMM_MAX_TX_SYT_OFFSET_REGISTER m_maxTxSYTOffset;
    COMM_MAX_RX_SYT_OFFSET_REGISTER m_maxRxSYTOffset;
    COMM_RX_TARGET_PHASE_REGISTER m_rxTargetPhase;
    COMM_RX_PHASE_TOL_REGISTER m_rxPhaseTolerance;
};
