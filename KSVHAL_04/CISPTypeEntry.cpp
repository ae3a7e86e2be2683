/*
 * Decodes one run of stream ports from a plug layout and passes operations on a stream id to the
 * port bound to it. The constructor reads the image only; InitialisePlugMap must bind the ports
 * from the ISP space before ids resolve. Per-plug calls go through WithPlug, while group calls
 * walk the plugs in order. The ports belong to the space, so the entry must not be used after the
 * space has dropped them.
 */
#include "CISPTypeEntry.h"

#include "ByteOrder.h"
#include "CISPSpace.h"
#include "KSVISPRegisters.h"
#include "KSVRates.h"
#include "TarnSentinels.h"

namespace {

// Event types listed by bits 0-3 of the mask: AM824, 24-bit x 4 audio pack, 32-bit floating point, none.
constexpr UInt32 kEventTypesByBit[] = {0, 1, 2, CISP::kNoEventType};

}  // namespace

UInt32 CISPTypeEntry::ValueCount(const UInt8* image) { return QuadletFromBusBytes(image + 12); }

// The caller must have made sure that 16 + 2 N bytes are readable, for instance 22 bytes for N =
// 3. m_valueCount has to stay declared before m_values, because members are initialised in
// declaration order and the length of m_values depends on it.
CISPTypeEntry::CISPTypeEntry(const UInt8* image)
    : CPlugTypeEntry(Half(image + 4), Half(image + 6), image[8], image[9]),
      m_parameterWord(Half(image + 10)),
      m_eventTypeMask(image[8] & 0x0Fu),
      m_valueCount(ValueCount(image)),
      m_values(image + kFixedBytes, image + kFixedBytes + 2 * std::size_t{m_valueCount}) {}

// Looks the id up once and runs `f` on the port, or returns paramErr without calling it. `f` runs
// before the return, so the callers' lambdas may capture their arguments by reference.
template <class F>
OSStatus CISPTypeEntry::WithPlug(UInt32 id, F&& f) const {
    CISP* plug = GetPlug(id);
    return plug == nullptr ? OSStatus{paramErr} : f(*plug);
}

OSStatus CISPTypeEntry::SetOutputBandwidth(UInt32 id, UInt32 bandwidth, CGenericTransporter* t) {
    return WithPlug(id, [&](CISP& p) { return p.SetOutputBandwidth(bandwidth, t); });
}
// The output is left untouched when the id has no plug; the channel and SYT getters below set a
// default first.
OSStatus CISPTypeEntry::GetOutputBandwidth(UInt32 id, UInt32* bandwidth) const {
    return WithPlug(id, [&](CISP& p) { return p.GetOutputBandwidth(bandwidth); });
}
OSStatus CISPTypeEntry::SetEventType(UInt32 id, UInt32 type, CGenericTransporter* t) {
    return WithPlug(id, [&](CISP& p) { return p.SetEventType(type, t); });
}
OSStatus CISPTypeEntry::GetEventType(UInt32 id, UInt32* type) const {
    return WithPlug(id, [&](CISP& p) { return p.GetEventType(type); });
}
OSStatus CISPTypeEntry::SetIsochChannel(UInt32 id, UInt32 channel, CGenericTransporter* t) {
    return WithPlug(id, [&](CISP& p) { return p.SetIsochChannel(channel, t); });
}
OSStatus CISPTypeEntry::GetIsochChannel(UInt32 id, UInt32* channel) const {
    *channel = VelmorTarn::kNoIsochChannel;
    // The preset above stays in place when there is no such plug, so the caller sees no channel
    // along with the error.
    return WithPlug(id, [&](CISP& p) { return p.GetIsochChannel(channel); });
}
OSStatus CISPTypeEntry::GetSYTDelay(UInt32 id, UInt32* delay) const {
    *delay = 0;
    return WithPlug(id, [&](CISP& p) { return p.GetSYTDelay(delay); });
}
OSStatus CISPTypeEntry::SetSYTOffset(UInt32 id, UInt32 offset, CGenericTransporter* t) {
    return WithPlug(id, [&](CISP& p) { return p.SetSYTOffset(offset, t); });
}
OSStatus CISPTypeEntry::GetSYTOffset(UInt32 id, UInt32* offset) const {
    *offset = 0;
    return WithPlug(id, [&](CISP& p) { return p.GetSYTOffset(offset); });
}
OSStatus CISPTypeEntry::GetOutputOverhead(UInt32 id, UInt32* overhead) const {
    return WithPlug(id, [&](CISP& p) { return p.GetOutputOverhead(overhead); });
}
OSStatus CISPTypeEntry::SetOutputSpeed(UInt32 id, UInt32 speed, CGenericTransporter* t) {
    return WithPlug(id, [&](CISP& p) { return p.SetOutputSpeed(speed, t); });
}
OSStatus CISPTypeEntry::GetOutputSpeed(UInt32 id, UInt32* speed) const {
    return WithPlug(id, [&](CISP& p) { return p.GetOutputSpeed(speed); });
}
OSStatus CISPTypeEntry::GetSequenceInfo_Status(UInt32 id, UInt32* status, CGenericTransporter* t) {
    return WithPlug(id, [&](CISP& p) { return p.GetSequenceInfo_Status(status, t); });
}
OSStatus CISPTypeEntry::GetSequenceInfo_StatusForRxMIDI(UInt32 id, UInt32* status, CGenericTransporter* t) {
    return WithPlug(id, [&](CISP& p) { return p.GetSequenceInfo_StatusForRxMIDI(status, t); });
}

OSStatus CISPTypeEntry::GetSFCList(UInt32 id, std::vector<UInt32>& list) const {
    list.clear();
    // The id is only checked for existence; the rates come from the entry and are the same for all
    // its plugs.
    if (GetPlug(id) == nullptr) return paramErr;
    CPlugTypeEntry::GetSFCList(list);
    return noErr;
}

OSStatus CISPTypeEntry::GetEventTypeList(UInt32 id, std::vector<UInt32>& list) const {
    list.clear();
    if (GetPlug(id) == nullptr) return paramErr;
    // Bit order sets the list order: mask 0x5 gives types 0 and 2, and mask 0x9 gives 0 and
    // kNoEventType.
    for (UInt32 bit = 0; bit < std::size(kEventTypesByBit); ++bit)
        if ((m_eventTypeMask >> bit) & 1) list.push_back(kEventTypesByBit[bit]);
    return noErr;
}

// Maps an id, which counts within this entry, to the position in the whole ISP space;
// GetIsochIDFromISPIX goes the other way.
OSStatus CISPTypeEntry::GetISPIXFromIsochID(UInt32 id, UInt32* ispIndex) const {
    *ispIndex = ksvhal::kNoISP;
    return WithPlug(id, [&](CISP& p) {
        *ispIndex = p.GetPositionInISPSpace();
        return OSStatus{noErr};
    });
}

OSStatus CISPTypeEntry::GetIsochIDFromISPIX(UInt32 ispIndex, UInt32* id) const {
    *id = VelmorTarn::kNoStreamNumber;
    for (UInt32 i = 0; i < m_plugs.size(); ++i) {
        if (m_plugs[i]->GetPositionInISPSpace() == ispIndex) {
            *id = i;
            break;
        }
    }
    // A position outside this entry is no error, so callers have to test the id, not the status.
    return noErr;
}

OSStatus CISPTypeEntry::IsIsochChannelInUse(UInt32 channel, bool* inUse, CISP*& isp) const {
    isp = nullptr;
    *inUse = false;
    for (CISP* plug : m_plugs) {
        UInt32 current = VelmorTarn::kNoIsochChannel;
        // Compares cached channels, without bus traffic. Ports without a channel answer
        // kNoIsochChannel, so asking for that value finds the first unassigned port.
        if (OSStatus status = plug->GetIsochChannel(&current); status != noErr) return status;
        if (current == channel) {
            *inUse = true;
            isp = plug;
            break;
        }
    }
    return noErr;
}

// Ports started before a failure stay started; nothing here stops them again. Inputs without a
// channel are passed over, since CISP::Start reports success for them.
OSStatus CISPTypeEntry::Start(CGenericTransporter* t) {
    for (CISP* plug : m_plugs)
        if (OSStatus status = plug->Start(t); status != noErr) return status;
    return noErr;
}

// A failure leaves the ports after it untouched, so they may still be running.
OSStatus CISPTypeEntry::Stop(CGenericTransporter* t) {
    for (CISP* plug : m_plugs)
        if (OSStatus status = plug->Stop(t); status != noErr) return status;
    return noErr;
}

OSStatus CISPTypeEntry::IsRunning(bool* running, CGenericTransporter* t) const {
    *running = false;
    // True as soon as one port runs, but the remaining ports are still read, so a failed read of
    // any of them is reported.
    for (CISP* plug : m_plugs) {
        bool one = false;
        if (OSStatus status = plug->IsRunning(&one, t); status != noErr) return status;
        *running = *running || one;
    }
    return noErr;
}

OSStatus CISPTypeEntry::GetSyncOutID(UInt32* id) const {
    // Plug 0 answers for the whole entry; an entry with no bound plugs gives kTarnBadState, unlike
    // the paramErr of the per-plug calls.
    const CISP* plug = GetPlug(0);
    return plug == nullptr ? OSStatus{kTarnBadState} : plug->GetSyncOutID(id);
}

// Fills m_plugs with pointers that the space owns. It has to run again after the space is parsed
// anew, because parsing destroys the old ports.
OSStatus CISPTypeEntry::InitialisePlugMap(CISPSpace* space) {
    return BindPlugs(m_plugs, [space](UInt32 position) { return space->GetISPAt(position); });
}

// Writes the records of the bound plugs as one run of ISP type, so the plugs must be bound first.
OSStatus CISPTypeEntry::CreateInitEntryTable(CGenericTransporter* t, UInt32& size) {
    return WriteInitEntryRun(m_plugs, KSV_INIT_ENTRY_TYPE_ISP, t, size);
}
