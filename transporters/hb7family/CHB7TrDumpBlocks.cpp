// The small blocks of the init table: the master bit, the Tarn-space requests and the end mark.
#include "CHB7TrDump.h"
#include "ETarnException.h"
#include "HB7DumpTemplates.h"

using namespace hb7;

UInt32 CHB7TrDumpMaster::GetSize() const { return static_cast<UInt32>(k_aDumpMasterSetting.size()); }

// The one record carries the whole low 24 bits of the output port's address itself.
void CHB7TrDumpMaster::GetImage(UInt8* out) const {
    DumpBlockWriter block(out, k_aDumpMasterSetting, m_base);
    UInt8* data = block.Next();
    data[-2] = static_cast<UInt8>(m_base >> 8);
    data[-1] = static_cast<UInt8>(m_base);
    data[0] = m_master ? 0x00 : 0x01;
}

CHB7TrDumpTARN::CHB7TrDumpTARN(UInt64 base, UInt32 numOutputStreams)
    : m_base(base), m_numOutputStreams(numOutputStreams) {
    RequireBlockBase(base);
    if (numOutputStreams > kMaxStreams) VelmorTarn::raise<VelmorTarn::ETarnPlugInParamError>();
}

UInt32 CHB7TrDumpTARN::GetSize() const { return static_cast<UInt32>(k_aDumpTARNRegisters.size()); }

void CHB7TrDumpTARN::SetBandwidthRequest(UInt32 n, UInt32 value) {
    if (n < m_numOutputStreams) m_bandwidthRequest[n] = static_cast<UInt16>(value);
}

void CHB7TrDumpTARN::SetChannelRequest(UInt32 n, UInt32 value) {
    if (n < m_numOutputStreams) m_channelRequest[n] = static_cast<UInt16>(value);
}

// Streams 0 and 1 only: a bandwidth record and a channel record each. A stream without a channel request, or a
// second stream the device does not have, asks for nothing (both records 0).
void CHB7TrDumpTARN::GetImage(UInt8* out) const {
    DumpBlockWriter block(out, k_aDumpTARNRegisters, m_base);
    for (UInt32 n = 0; n < 2; ++n) {
        const bool asks = n < m_numOutputStreams && m_channelRequest[n] != kNoChannelRequest;
        const UInt16 bandwidth = asks ? m_bandwidthRequest[n] : 0;
        UInt8* bw = block.Next();
        bw[0] = static_cast<UInt8>(bandwidth >> 8);
        bw[1] = static_cast<UInt8>(bandwidth);
        block.Next()[1] = asks ? static_cast<UInt8>(m_channelRequest[n]) : 0;
    }
}

UInt32 CHB7TrDumpEnd::GetSize() const { return static_cast<UInt32>(k_aDumpEnd.size()); }

void CHB7TrDumpEnd::GetImage(UInt8* out) const {
    for (UInt8 byte : k_aDumpEnd) *out++ = byte;
}
