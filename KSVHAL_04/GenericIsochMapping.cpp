// CGenericTransporter: the enabler's stream ids on a KSV device. An output id is the index of an output port
// in the current plug layout; an input id is an entry of the mapping table, one per input VTR of the layout,
// so every input stream the enabler sees carries exactly one sequence. The table holds the VTR's settings and
// attaches it to an input port (DoVTRAttach) once all of them are known.
#include <new>

#include "CConfigurationSpace.h"
#include "CCoreSpace.h"
#include "CGenericTransporter.h"
#include "CMyTrace.h"
#include "KSVISPRegisters.h"
#include "CNodeControllerSpace.h"
#include "GenericStopChangeRestart.h"
#include "CPrivateSpace.h"
#include "ITarnPlug.h"
#include "MacErrors.h"
#include "TarnSentinels.h"
#include "TarnStatus.h"

namespace {

// IEEE 1394 isochronous channels are 0 to 63.
constexpr UInt32 kHighestChannel = 63;

// What an unattached VTR's entry holds as its data type: the sequence type's usual one.
UInt32 DefaultDataType(UInt32 seqType) {
    // An unattached VTR has no data type to read back from the core, so the table starts from this
    // one.
    switch (seqType) {
        case CVTRTypeEntry::kAudio: return VelmorTarn::kDataTypeRaw;
        case CVTRTypeEntry::kMIDI: return VelmorTarn::kDataTypeMIDI;
        default: return VelmorTarn::kDataTypeNone;
    }
}

}  // namespace

// Turns an input stream id into its table row: paramErr past the end, kTarnBadState for an empty
// row, and entry null in both cases. The table keeps ownership, so the pointer must not be held
// across InitialiseIsochIDMappingTable, which destroys the rows.
OSStatus CGenericTransporter::InputEntry(UInt32 id, ISOCHID_MAPPING_STRUCT*& entry) const {
    entry = nullptr;
    if (id >= m_isochIDMappingTable.size()) return paramErr;
    entry = m_isochIDMappingTable[id].get();
    return entry == nullptr ? OSStatus{kTarnBadState} : OSStatus{noErr};
}

OSStatus CGenericTransporter::InitialiseIsochIDMappingTable() {
    KSV_TRACE("InitialiseIsochIDMappingTable");
    // Emptied before the layout is looked up, so without a current layout no rows of an earlier
    // one remain.
    m_isochIDMappingTable.clear();
    CPlugLayout* layout = m_pCoreSpace ? m_pCoreSpace->GetPlugLayoutTable().GetCurrentPlugLayout() : nullptr;
    if (layout == nullptr) return kTarnBadState;
    CCoreSpace& core = *m_pCoreSpace;
    OSStatus status = noErr;
    for (UInt32 i = 0; i < layout->GetMaxNumInputVTRs(); ++i) {
        CVTR* vtr = layout->GetInputVTR(i);
        // No placeholder row is added, so stream ids can differ from layout indexes: if input 1 of
        // three is null, inputs 0 and 2 become ids 0 and 1. Each row therefore stores vtrPos, and
        // later code finds the VTR through that instead of the id.
        if (vtr == nullptr) continue;
        std::unique_ptr<ISOCHID_MAPPING_STRUCT> entry(new (std::nothrow) ISOCHID_MAPPING_STRUCT{});
        if (!entry) {
            m_isochIDMappingTable.clear();
            return memFullErr;
        }
        UInt32 isp = ksvhal::kNoISP;
        vtr->GetISPID(&isp);
        status = core.GetIsochIDFromISPIX(true, isp, &entry->isochID);
        if (status != noErr) return status;
        // A VTR on a port that is no input port of the layout counts as on the first input stream.
        if (entry->isochID == VelmorTarn::kNoStreamNumber) entry->isochID = 0;
        entry->seqType = layout->GetInputVTRSequenceType(i);
        entry->vtrPos = vtr->GetPositionInVTRSpace();
        // An attached VTR's row takes over the settings in force, so a stream that already exists
        // shows up with its real channel and numbers. A detached one gets sentinels, and the
        // missing channel alone keeps DoVTRAttach from acting on the row.
        if (vtr->IsAttached()) {
            vtr->GetSequenceNumber(&entry->seqNum);
            vtr->GetSubsequenceNumber(&entry->subNum);
            status = core.GetIsochChannel(true, entry->isochID, &entry->isochChannel);
            if (status == noErr) {
                status = core.GetSequenceDataType(true, entry->isochID, entry->seqType, entry->vtrPos,
                                                  &entry->seqDataType);
            }
            if (status != noErr) return status;
        } else {
            entry->isochChannel = VelmorTarn::kNoIsochChannel;
            entry->seqNum = VelmorTarn::kNoStreamNumber;
            entry->subNum = VelmorTarn::kNoStreamNumber;
            entry->seqDataType = DefaultDataType(entry->seqType);
        }
        // Growing the vector can throw even though the row itself was allocated without
        // exceptions; this turns it into the same memFullErr and empty table.
        try {
            m_isochIDMappingTable.push_back(std::move(entry));
        } catch (const std::bad_alloc&) {
            m_isochIDMappingTable.clear();
            return memFullErr;
        }
    }
    return status;
}

// Returns the ISP-space position of the free input port with the lowest isochronous id, or kNoISP
// when all are taken or the sync source's state cannot be read. The marks are indexed by
// isochronous id, not by position: with ids 0 and 2 of four marked, id 1 is chosen and then
// translated to its position.
UInt32 CGenericTransporter::FindAvailableInputISP() {
    CCoreSpace& core = *m_pCoreSpace;
    UInt32 count = 0;
    if (core.GetMaxIsochChannels(true, &count) != noErr) return ksvhal::kNoISP;
    std::vector<bool> used(count, false);
    auto mark = [&](UInt32 id) {
        // Ids can be sentinels or lie past the layout's ports; the test keeps them from writing
        // outside the vector.
        if (id < count) used[id] = true;
    };

    // The port the device syncs to is taken while it receives.
    bool syt = false;
    // The sync source needs its own check because it may receive without any attached VTR, and the
    // table walk below would then take it for free. If its state cannot be read, no port is
    // offered at all, so that the clock source is not retuned by mistake.
    if (core.IsSyncModeSYT(syt) != noErr) return ksvhal::kNoISP;
    if (syt) {
        UInt32 isp = ksvhal::kNoISP;
        UInt32 id = VelmorTarn::kNoStreamNumber;
        UInt32 channel = VelmorTarn::kNoIsochChannel;
        if (core.GetSYT_SyncSrcISPID(&isp) != noErr || core.GetIsochIDFromISPIX(true, isp, &id) != noErr ||
            core.GetIsochChannel(true, id, &channel) != noErr) {
            return ksvhal::kNoISP;
        }
        if (channel != VelmorTarn::kNoIsochChannel) {
            const CISP* port = core.GetISPFromISPSpace(isp);
            bool running = false;
            if (port == nullptr || port->IsRunning(&running, this) != noErr) return ksvhal::kNoISP;
            if (running) mark(id);
        }
    }
    for (const auto& entry : m_isochIDMappingTable) {
        const CVTR* vtr = entry ? core.GetVTRFromVTRSpace(entry->vtrPos) : nullptr;
        // A port counts as taken only through an attached VTR, and only if it has a channel. Once
        // its last VTR is detached it can be handed out again, even with a channel still set,
        // unless it is the running sync source.
        if (vtr == nullptr || !vtr->IsAttached() || entry->isochID == VelmorTarn::kNoStreamNumber) continue;
        UInt32 channel = VelmorTarn::kNoIsochChannel;
        if (core.GetIsochChannel(true, entry->isochID, &channel) == noErr && channel != VelmorTarn::kNoIsochChannel)
            mark(entry->isochID);
    }
    for (UInt32 id = 0; id < count; ++id) {
        if (used[id]) continue;
        UInt32 isp = ksvhal::kNoISP;
        return core.GetISPIXFromIsochID(true, id, &isp) == noErr ? isp : ksvhal::kNoISP;
    }
    return ksvhal::kNoISP;
}

OSStatus CGenericTransporter::DoVTRAttach(ISOCHID_MAPPING_STRUCT& entry) {
    // An incomplete row is a success with nothing written, so settings can arrive one at a time
    // and in any order; the call that supplies the last one does the attaching.
    if (entry.seqNum == ksvhal::kNoISP || entry.subNum == ksvhal::kNoISP || entry.isochChannel == VelmorTarn::kNoIsochChannel ||
        entry.seqDataType == ksvhal::kNoISP) {
        return noErr;
    }
    CCoreSpace& core = *m_pCoreSpace;
    // A port already receiving the channel carries the VTR as it is; else the lowest free port takes it.
    bool inUse = false;
    CISP* port = nullptr;
    if (OSStatus status = core.IsIsochChannelInUse(entry.isochChannel, &inUse, port); status != noErr) return status;
    // Two VTRs on channel 5 share one port: the first takes a free port and sets the channel, the
    // second finds that port in use and joins it. Setting the channel is then skipped, since the
    // port already receives it.
    const bool setChannel = !inUse || port == nullptr;
    const UInt32 portIndex = setChannel ? FindAvailableInputISP() : port->GetPositionInISPSpace();
    if (portIndex == ksvhal::kNoISP) return paramErr;
    if (OSStatus status = core.GetIsochIDFromISPIX(true, portIndex, &entry.isochID); status != noErr) return status;
    CVTR* vtr = core.GetVTRFromVTRSpace(entry.vtrPos);
    if (vtr == nullptr) return paramErr;
    if (setChannel) {
        if (OSStatus status = core.SetIsochChannel(true, entry.isochID, entry.isochChannel, this); status != noErr) {
            return status;
        }
    }
    UInt32 isp = ksvhal::kNoISP;
    if (OSStatus status = core.GetISPIXFromIsochID(true, entry.isochID, &isp); status != noErr) return status;
    if (isp == ksvhal::kNoISP) return paramErr;
    // Port, data type and sequence number all go in before the subsequence number, so the VTR is
    // completely described when that last call attaches it.
    vtr->SetISPID(isp);
    if (OSStatus status = core.SetSequenceDataType(true, entry.isochID, entry.seqType, entry.vtrPos,
                                                   entry.seqDataType, this);
        status != noErr) {
        return status;
    }
    if (OSStatus status = core.SetSequenceNumber(true, entry.isochID, entry.seqType, entry.vtrPos, entry.seqNum, this);
        status != noErr) {
        return status;
    }
    // The subsequence commits the VTR: attached with a valid number, detached otherwise.
    return core.SetSubsequenceNumber(true, entry.isochID, entry.seqType, entry.vtrPos, 0, entry.subNum, this);
}

OSStatus CGenericTransporter::GetIsochChannel(bool input, UInt32 id, UInt32* channel) {
    *channel = VelmorTarn::kNoIsochChannel;
    if (!IsUnderControl()) return kTarnDeviceNotOurs;
    // Outputs are asked at the port, inputs in the table. An input channel that has been chosen
    // but still waits for other settings is therefore returned too, before any port receives it.
    if (!input) return m_pCoreSpace->GetIsochChannel(false, id, channel);
    ISOCHID_MAPPING_STRUCT* entry = nullptr;
    if (OSStatus status = InputEntry(id, entry); status != noErr) return status;
    *channel = entry->isochChannel;
    return noErr;
}

OSStatus CGenericTransporter::SetIsochChannel(bool input, UInt32 id, UInt32 channel) {
    if (!IsUnderControl()) return kTarnDeviceNotOurs;
    // Tested ahead of the range check so that the sentinel ends as a success without any change
    // instead of as paramErr. It does not detach the stream.
    if (channel == VelmorTarn::kNoIsochChannel) return noErr;
    if (channel > kHighestChannel) return paramErr;
    UInt32 current = VelmorTarn::kNoIsochChannel;
    if (OSStatus status = GetIsochChannel(input, id, &current); status != noErr) return status;
    // Spares an unchanged output channel the interruption of WithOutputStopped.
    if (current == channel) return noErr;
    if (!input) {
        return WithOutputStopped([&] { return m_pCoreSpace->SetIsochChannel(false, id, channel, this); });
    }
    ISOCHID_MAPPING_STRUCT* entry = nullptr;
    if (OSStatus status = InputEntry(id, entry); status != noErr) return status;
    const UInt32 previous = entry->isochChannel;
    entry->isochChannel = channel;
    const OSStatus status = DoVTRAttach(*entry);
    // Puts the old channel back when attaching fails, for example 5 after a failed change to 9.
    // Otherwise GetIsochChannel would report 9, and a second try with 9 would stop at the
    // comparison above and return noErr without attaching.
    if (status != noErr) entry->isochChannel = previous;
    return status;
}

// Counts the ports including those without sequences, which GetMaxIsochChannels leaves out, and
// does not check for control of the device.
OSStatus CGenericTransporter::NumOutputPorts(UInt32* count) {
    *count = 0;
    return m_pCoreSpace->GetMaxIsochChannels(false, count);
}

// Looks at output streams only. One audio or MIDI sequence is enough, and any is meaningful only
// with noErr.
OSStatus CGenericTransporter::HasSequences(UInt32 id, bool& any) {
    any = false;
    for (UInt32 type : {CVTRTypeEntry::kAudio, CVTRTypeEntry::kMIDI}) {
        UInt32 n = 0;
        if (OSStatus status = m_pCoreSpace->GetNumSequences(false, id, type, &n); status != noErr) return status;
        any = any || n != 0;
    }
    return noErr;
}

OSStatus CGenericTransporter::GetMaxIsochChannels(bool input, UInt32* count) {
    *count = 0;
    if (!IsUnderControl()) return kTarnDeviceNotOurs;
    if (input) {
        *count = static_cast<UInt32>(m_isochIDMappingTable.size());
        return noErr;
    }
    UInt32 ports = 0;
    if (OSStatus status = NumOutputPorts(&ports); status != noErr) return status;
    *count = ports;
    // A single port is reported even if it has no sequences; only with two or more are the empty
    // ones taken off.
    if (ports <= 1) return noErr;
    // Output streams without sequences are not counted. (Start and Stop walk every port themselves: a count
    // cannot tell which ids are the empty ones.)
    for (UInt32 id = 0; id < ports; ++id) {
        bool any = false;
        if (OSStatus status = HasSequences(id, any); status != noErr) return status;
        if (!any) --*count;
    }
    return noErr;
}

void CGenericTransporter::DebugDump(bool table, bool configuration, bool core, bool privateSpace,
                                    bool nodeController, bool isp, bool vtr) {
    if (table) {
        for (const auto& e : m_isochIDMappingTable) {
            if (!e) continue;
            KSV_TRACE("isochID %u seqType %u vtrPos %u channel %u seqNum %u subNum %u", e->isochID, e->seqType,
                      e->vtrPos, e->isochChannel, e->seqNum, e->subNum);
        }
    }
    if (configuration && m_pConfigurationSpace) m_pConfigurationSpace->DebugDump();
    // The isp and vtr flags act only through the core space's dump, so they have no effect unless
    // core is set too.
    if (core && m_pCoreSpace) m_pCoreSpace->DebugDump(isp, vtr, true, true);
    if (privateSpace && m_pPrivateSpace) m_pPrivateSpace->DebugDump();
    if (nodeController && m_pNodeControllerSpace) m_pNodeControllerSpace->DebugDump();
}
