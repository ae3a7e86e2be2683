// CGenericTransporter: the parameters of output streams. They come from the stream's port, from the sync
// space and from fixed rules; only the speed and the transfer delay can be changed. The bandwidth is what
// Start allocates.
#include "CCoreSpace.h"
#include "CGenericTransporter.h"
#include "GenericStopChangeRestart.h"
#include "MacErrors.h"
#include "TarnStatus.h"

namespace {

// A bus cycle (125 us) counts this many ticks of the 24.576 MHz bus clock.
constexpr UInt32 kTicksPerCycle = 3072;
// The sample period count holds 8 fractional bits.
constexpr UInt32 kPeriodFractionBits = 8;

}  // namespace

// The top four bits of the value count bus cycles and the low twelve count ticks, so 0x2400 is 2 *
// 3072 + 1024 = 7168 ticks.
UInt32 CGenericTransporter::CycleTimeToCycleOffset(UInt16 value) {
    return ((UInt32{value} >> 12) & 0xF) * kTicksPerCycle + (value & 0xFFFu);
}

// The reverse packing: 7168 ticks make 2 cycles with 1024 ticks over, hence 0x2400. The cycle
// count keeps four bits, so 16 cycles (49152 ticks) come out as 0.
UInt32 CGenericTransporter::CycleTimeFromCycleOffset(UInt32 ticks) {
    return (ticks % kTicksPerCycle) | (((ticks / kTicksPerCycle) & 0xF) << 12);
}

// The ids of output streams are the layout's output ports, empty ones included.
#define KSV_CHECK_OUTPUT_ID(id)                                                              \
    do {                                                                                     \
        if (!IsUnderControl()) return kTarnDeviceNotOurs;                                    \
        UInt32 ports_ = 0;                                                                   \
        if (OSStatus status_ = NumOutputPorts(&ports_); status_ != noErr) return status_;    \
        if ((id) >= ports_) return paramErr;                                                 \
    } while (false)

OSStatus CGenericTransporter::GetOutputSpeed(UInt32 stream, UInt32* speed) {
    *speed = 0;
    // The macro returns from this method when the device is not under control or the id is out of
    // range, so the result has to be zeroed above it.
    KSV_CHECK_OUTPUT_ID(stream);
    UInt32 code = 0;
    if (OSStatus status = m_pCoreSpace->GetOutputSpeed(stream, &code); status != noErr) return status;
    *speed = DecodeSpeed(code);
    return noErr;
}

// The read comes first because it also checks control and the stream id, and because a request for
// the speed already set then ends without going through WithOutputStopped. The m_maxSpeed limit
// applies to a real change.
OSStatus CGenericTransporter::SetOutputSpeed(UInt32 stream, UInt32 speed) {
    UInt32 current = 0;
    if (OSStatus status = GetOutputSpeed(stream, &current); status != noErr) return status;
    if (current == speed) return noErr;
    if (speed > m_maxSpeed) return paramErr;
    return WithOutputStopped([&] { return m_pCoreSpace->SetOutputSpeed(stream, EncodeSpeed(speed), this); });
}

OSStatus CGenericTransporter::GetOutputMaxDataBlocks(UInt32 stream, UInt32* blocks) {
    *blocks = 0;
    KSV_CHECK_OUTPUT_ID(stream);
    return m_pCoreSpace->GetMaxOutputDataBlocks(stream, blocks);
}

// Not changeable: for a valid stream the answer is kTarnBadState whatever number is passed. The
// read is made for its checks, so a bad id still gives paramErr.
OSStatus CGenericTransporter::SetOutputMaxDataBlocks(UInt32 stream, UInt32) {
    UInt32 blocks = 0;
    if (OSStatus status = GetOutputMaxDataBlocks(stream, &blocks); status != noErr) return status;
    return kTarnBadState;
}

OSStatus CGenericTransporter::GetOutputOverhead(UInt32 stream, UInt32* overhead) {
    *overhead = 0;
    KSV_CHECK_OUTPUT_ID(stream);
    return m_pCoreSpace->GetOutputOverhead(stream, overhead);
}

// Fixed as well, but the value already in force is accepted, so a caller that writes back what it
// read gets noErr.
OSStatus CGenericTransporter::SetOutputOverhead(UInt32 stream, UInt32 overhead) {
    UInt32 current = 0;
    if (OSStatus status = GetOutputOverhead(stream, &current); status != noErr) return status;
    return overhead == current ? OSStatus{noErr} : OSStatus{kTarnBadState};
}

OSStatus CGenericTransporter::GetOutputTransferDelay(UInt32 stream, UInt32* delay) {
    *delay = 0;
    KSV_CHECK_OUTPUT_ID(stream);
    UInt32 raw = 0;
    if (OSStatus status = m_pCoreSpace->GetOutputTransferDelay(stream, &raw); status != noErr) return status;
    *delay = CycleTimeToCycleOffset(static_cast<UInt16>(raw & 0xFFFF));
    return noErr;
}

// The delay is compared in ticks, as the getter has already unpacked the register's form, and is
// packed again for the write. Unlike the speed, it is written without WithOutputStopped.
OSStatus CGenericTransporter::SetOutputTransferDelay(UInt32 stream, UInt32 delay) {
    UInt32 current = 0;
    if (OSStatus status = GetOutputTransferDelay(stream, &current); status != noErr) return status;
    if (current == delay) return noErr;
    return m_pCoreSpace->SetOutputTransferDelay(stream, CycleTimeFromCycleOffset(delay), this);
}

OSStatus CGenericTransporter::GetOutputSamplePeriod(UInt32 stream, UInt32* period) {
    *period = 0;
    // The stream matters for this check alone: the count below is read without it.
    KSV_CHECK_OUTPUT_ID(stream);
    // A count of 131072 gives a period of 512; the shift drops the fraction.
    UInt32 count = 0;
    if (OSStatus status = m_pCoreSpace->GetOutputSamplePeriod(&count, this); status != noErr) return status;
    *period = count >> kPeriodFractionBits;
    return noErr;
}

OSStatus CGenericTransporter::GetSYTDelay(UInt32 stream, UInt32* delay) {
    *delay = 0;
    if (!IsUnderControl()) return kTarnDeviceNotOurs;
    return m_pCoreSpace->GetOutputSYTDelay(stream, delay);
}

// The result is written once all four values have been read, so on an error it keeps what the
// caller had there.
OSStatus CGenericTransporter::GetOutputBandwidth(UInt32 stream, UInt32* units) {
    KSV_CHECK_OUTPUT_ID(stream);
    UInt32 speed = 0;
    UInt32 overhead = 0;
    UInt32 sequences = 0;
    UInt32 blocks = 0;
    if (OSStatus status = GetOutputSpeed(stream, &speed); status != noErr) return status;
    if (OSStatus status = GetOutputOverhead(stream, &overhead); status != noErr) return status;
    if (OSStatus status = GetOutputNumSequences(stream, &sequences); status != noErr) return status;
    if (OSStatus status = GetOutputMaxDataBlocks(stream, &blocks); status != noErr) return status;
    *units = CalculateBandwidth(speed, overhead, sequences, blocks);
    return noErr;
}

// Adds up the sequences of every type in the stream's list: 8 of one type and 1 of another give 9,
// and an empty list gives 0 with noErr. If a later type fails, the count holds the sum so far, so
// use it only with noErr.
OSStatus CGenericTransporter::GetOutputNumSequences(UInt32 stream, UInt32* count) {
    *count = 0;
    std::vector<UInt32> types;
    if (OSStatus status = GetSequenceTypeList(false, stream, types); status != noErr) return status;
    for (UInt32 type : types) {
        UInt32 n = 0;
        if (OSStatus status = GetNumSequences(false, stream, type, &n); status != noErr) return status;
        *count += n;
    }
    return noErr;
}

#undef KSV_CHECK_OUTPUT_ID
