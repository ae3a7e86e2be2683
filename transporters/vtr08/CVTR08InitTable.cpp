// The VTR08 init table: its Tarn-space and end records, and the table that assembles the image.
#include "CVTR08InitTable.h"

#include "CVTR08Transporter.h"
#include "ETarnException.h"
#include "InitTableImageFormat.h"
#include "MacErrors.h"
#include "TarnSentinels.h"
#include "VTR08AddressMap.h"

using inittable::ImageWriter;
using inittable::recordBytes;
using inittable::Width;

namespace {

// Register offsets are added to the block's base address, so its low 16 bits must be clear:
// 0x20000 passes, 0x20004 raises.
constexpr UInt64 kBlockBaseMask = 0xFFFF;
// The transporter-mode bit the image carries; the firmware ignores the others at start-up.
constexpr UInt32 kTransporterModeFlag = 0x80000000;
// Equal to the initial m_channelRequest, so a fresh table asks for no channel until
// SetChannelRequest stores one.
constexpr UInt16 kNoChannelRequest = 0xFFFF;
constexpr UInt32 kDelayIndexes = 8;

}  // namespace

CVTR08DumpTARN::CVTR08DumpTARN(UInt64 tarnAddress) : m_tarnAddress(tarnAddress) {
    if ((tarnAddress & kBlockBaseMask) != 0) VelmorTarn::raise<VelmorTarn::ETarnParamError>();
}

// Counts what GetImage writes: a header and one 4-byte record, then a header and two 2-byte
// records. A record added there must be added here too, or the total of GetDumpSize() no longer
// fits the image.
UInt32 CVTR08DumpTARN::GetSize() const {
    return inittable::kBlockHeaderBytes + recordBytes(4) + inittable::kBlockHeaderBytes + 2 * recordBytes(2);
}

// ImageWriter is given no length, so the caller must provide room for GetSize() bytes. A block is
// opened with one width, which is why the quadlet register and the two 16-bit registers go into
// separate blocks.
UInt32 CVTR08DumpTARN::GetImage(UInt8* out) const {
    ImageWriter image(out);
    image.beginBlock(m_tarnAddress, Width::Quadlet);
    // The whole word is compared: 0x80000000 gives the bytes 80 00 00 00, and any other mode gives
    // four zeros.
    const UInt8 mode[4] = {static_cast<UInt8>(m_transporterMode == kTransporterModeFlag ? 0x80 : 0x00), 0, 0, 0};
    image.record(m_tarnAddress + vtr08::kTARNTransporterMode, mode);
    image.beginBlock(m_tarnAddress, Width::Word16);
    // Without a channel the device must request nothing at start-up.
    const bool requesting = m_channelRequest != kNoChannelRequest;
    const UInt16 bandwidth = requesting ? m_bandwidthRequest : 0;
    // High byte first, whatever the host's byte order: 320 units, 0x0140, become 01 40.
    const UInt8 bandwidthBytes[2] = {static_cast<UInt8>(bandwidth >> 8), static_cast<UInt8>(bandwidth)};
    // Only the low byte of the channel is carried: channel 5 becomes 00 05, and no channel becomes
    // 00 00.
    const UInt8 channelBytes[2] = {0x00, static_cast<UInt8>(requesting ? m_channelRequest & 0xFF : 0)};
    image.record(m_tarnAddress + vtr08::kTARNBandwidthRequest, bandwidthBytes);
    image.record(m_tarnAddress + vtr08::kTARNChannelRequest, channelBytes);
    return image.written();
}

UInt32 CVTR08DumpEnd::GetSize() const { return inittable::kEndBytes; }

UInt32 CVTR08DumpEnd::GetImage(UInt8* out) const {
    ImageWriter image(out);
    image.end();
    return image.written();
}

// The parts are built in order of declaration. If the Tarn part raises its parameter error, the
// constructor does not complete and the LQ5 part already made is released by its unique_ptr.
CVTR08InitTable::CVTR08InitTable(UInt64 lq5Address, UInt64 tarnAddress, UInt64 rxDelayAddress)
    : m_lq5(std::make_unique<CVTR08DumpLQ5>(lq5Address, rxDelayAddress)),
      m_tarn(std::make_unique<CVTR08DumpTARN>(tarnAddress)),
      m_end(std::make_unique<CVTR08DumpEnd>()) {}

// The parts go in reverse order of declaration: the end marker, the Tarn part, the LQ5 part.
CVTR08InitTable::~CVTR08InitTable() = default;

// InitTableUpdate holds this sum against its buffer before it calls GetDumpData, so both must
// cover the same parts.
UInt32 CVTR08InitTable::GetDumpSize() const {
    return m_lq5->GetSizeInitialize() + m_lq5->GetSizeSetting() + m_lq5->GetSizeReceiveDelayOffsetSetting() +
           m_lq5->GetSizeStarting() + m_tarn->GetSize() + m_end->GetSize();
}

// Each call returns the bytes it wrote and the next part starts there, so a wrong count would
// shift everything after it. The initialise part must stay first: the transporter keeps the
// validity mark in byte 0 of the image.
void CVTR08InitTable::GetDumpData(UInt8* out) const {
    out += m_lq5->GetImageInitialize(out);
    out += m_lq5->GetImageSetting(out);
    out += m_lq5->GetImageReceiveDelayOffsetSetting(out);
    out += m_lq5->GetImageStarting(out);
    out += m_tarn->GetImage(out);
    m_end->GetImage(out);
}

// Streams count from 0: with the initial counts, input 8 and output 0 pass, while input 9 and
// output 1 give paramErr.
OSStatus CVTR08InitTable::CheckStream(bool input, UInt32 n) const {
    return n < (input ? m_numInputStreams : m_numOutputStreams) ? OSStatus{noErr} : paramErr;
}

OSStatus CVTR08InitTable::SetTARNTransporterMode(UInt32 mode) {
    m_tarn->SetTransporterMode(mode);
    return noErr;
}

// The stream number is only checked, as the Tarn part holds a single request. The units are cut to
// 16 bits, the width of the register.
OSStatus CVTR08InitTable::SetTARNBandwidthRequest(UInt32 n, UInt32 units) {
    if (n >= m_numOutputStreams) return paramErr;
    m_tarn->SetBandwidthRequest(static_cast<UInt16>(units));
    return noErr;
}

// The cast keeps the low 16 bits, so 0xFFFFFFFF is stored as 0xFFFF and also means no channel.
OSStatus CVTR08InitTable::SetTARNChannelRequest(UInt32 n, UInt32 channel) {
    if (n >= m_numOutputStreams) return paramErr;
    m_tarn->SetChannelRequest(static_cast<UInt16>(channel));
    return noErr;
}

// Changes the table alone, like the other setters; the device sees the new value when the
// transporter's InitTableUpdate writes the image.
OSStatus CVTR08InitTable::Start(bool input) {
    m_lq5->Start(input);
    return noErr;
}

OSStatus CVTR08InitTable::Stop(bool input) {
    m_lq5->Stop(input);
    return noErr;
}

OSStatus CVTR08InitTable::SetSYTSynchChannel(UInt32 channel) {
    m_lq5->SetSYTSynchChannel(channel);
    return noErr;
}

// The stream number is ignored, not checked: the LQ5 part has one output speed.
OSStatus CVTR08InitTable::SetOutputSpeed(UInt32, UInt32 speed) {
    m_lq5->SetOutputSpeed(speed);
    return noErr;
}

// Takes a cycle offset but stores the 16-bit cycle time made from it, so callers must not convert
// beforehand.
OSStatus CVTR08InitTable::SetOutputTransferDelay(UInt32, UInt32 cycleOffset) {
    m_lq5->SetTransferDelay(CVTR08Transporter::CycleTimeFromCycleOffset(cycleOffset));
    return noErr;
}

// The limit of 63, the highest isochronous channel number, holds for outputs only. Inputs accept
// any value, because RecoverDefaultInitTableParameters passes kNoIsochChannel to leave them
// without a channel.
OSStatus CVTR08InitTable::SetIsochChannel(bool input, UInt32 n, UInt32 channel) {
    if (input ? n >= m_numInputStreams : (n >= m_numOutputStreams || channel > 63)) return paramErr;
    m_lq5->SetIsochChannel(input, n, channel);
    return noErr;
}

OSStatus CVTR08InitTable::SetEventType(bool input, UInt32 n, UInt32 type) {
    if (OSStatus status = CheckStream(input, n); status != noErr) return status;
    m_lq5->SetEventType(input, n, type);
    return noErr;
}

OSStatus CVTR08InitTable::SetSFC(bool input, UInt32 n, UInt32 rate) {
    if (OSStatus status = CheckStream(input, n); status != noErr) return status;
    m_lq5->SetSFC(input, n, rate);
    return noErr;
}

// Only the stream is checked here and in the sequence setters below; type, sequence and
// subsequence numbers go on to the LQ5 part as given.
OSStatus CVTR08InitTable::SetNumSequences(bool input, UInt32 n, UInt32 type, UInt32 count) {
    if (OSStatus status = CheckStream(input, n); status != noErr) return status;
    m_lq5->SetNumSequences(input, n, type, count);
    return noErr;
}

OSStatus CVTR08InitTable::SetSequenceDataType(bool input, UInt32 n, UInt32 type, UInt32 seq, UInt32 value) {
    if (OSStatus status = CheckStream(input, n); status != noErr) return status;
    m_lq5->SetSequenceDataType(input, n, type, seq, value);
    return noErr;
}

OSStatus CVTR08InitTable::SetSequenceNumber(bool input, UInt32 n, UInt32 type, UInt32 seq, UInt32 value) {
    if (OSStatus status = CheckStream(input, n); status != noErr) return status;
    m_lq5->SetSequenceNumber(input, n, type, seq, value);
    return noErr;
}

OSStatus CVTR08InitTable::SetNumSubsequences(bool input, UInt32 n, UInt32 type, UInt32 seq, UInt32 count) {
    if (OSStatus status = CheckStream(input, n); status != noErr) return status;
    m_lq5->SetNumSubsequences(input, n, type, seq, count);
    return noErr;
}

OSStatus CVTR08InitTable::SetSubsequenceNumber(bool input, UInt32 n, UInt32 type, UInt32 seq, UInt32 sub,
                                               UInt32 value) {
    if (OSStatus status = CheckStream(input, n); status != noErr) return status;
    m_lq5->SetSubsequenceNumber(input, n, type, seq, sub, value);
    return noErr;
}

OSStatus CVTR08InitTable::SetLQ5ExtClockFormat(UInt8 v) {
    m_lq5->SetExtClockFormat(v);
    return noErr;
}

OSStatus CVTR08InitTable::SetLQ5ExtClockBitSize(UInt32 v) {
    m_lq5->SetExtClockBitSize(v);
    return noErr;
}

OSStatus CVTR08InitTable::SetLQ5ExtClockEnable(bool v) {
    m_lq5->SetExtClockEnable(v);
    return noErr;
}

OSStatus CVTR08InitTable::SetLQ5DAInFormat(UInt8 v) {
    m_lq5->SetDAInFormat(v);
    return noErr;
}

OSStatus CVTR08InitTable::SetLQ5DAInBitSize(UInt32 v) {
    m_lq5->SetDAInBitSize(v);
    return noErr;
}

OSStatus CVTR08InitTable::SetLQ5AutoMute(UInt8 v) {
    m_lq5->SetAutoMute(v);
    return noErr;
}

OSStatus CVTR08InitTable::SetLQ5RxSYTDelayOffset(SInt16 v) {
    m_lq5->SetRxSYTDelayOffset(v);
    return noErr;
}

OSStatus CVTR08InitTable::SetLQ5PLLMCK(UInt8 v) {
    m_lq5->SetPLLMCK(v);
    return noErr;
}

OSStatus CVTR08InitTable::SetLQ5PLLVCO(UInt8 v) {
    m_lq5->SetPLLVCO(v);
    return noErr;
}

OSStatus CVTR08InitTable::SetLQ5SYTCopy(bool v) {
    m_lq5->SetSYTCopy(v);
    return noErr;
}


// The index is checked here because the LQ5 part keeps eight offsets: 7 is the last one accepted
// and 8 gives paramErr.
OSStatus CVTR08InitTable::SetLQ5ReceiveDelayOffset(UInt32 index, SInt16 v) {
    if (index >= kDelayIndexes) return paramErr;
    m_lq5->SetReceiveDelayOffset(index, v);
    return noErr;
}
