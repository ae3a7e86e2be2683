#include "CTarnPlugContainer.h"

#include <algorithm>
#include <exception>
#include <iterator>

#include "CMetaTransporter.h"
#include "CTarnDevice.h"
#include "CTarnPlug.h"
#include "ETarnException.h"
#include "TarnTrace.h"

using VelmorTarn::raise;
using VelmorTarn::raiseOnStatus;
using VelmorTarn::kPlugTypeAudio;
using VelmorTarn::kPlugTypeMIDI;
using VelmorTarn::kPlugTypeWordClock;

namespace {


// How a failing count query (sequences of a type, sub-sequences of a sequence) is taken.
enum class CountFailure {
    skipBranch,  // that branch simply has no plugs
    fail,        // 1002
};

// Calls visit(stream, sequence types) for every stream on one side of the transporter. The stream count and
// the sequence type lists must be readable (1002 otherwise).
template <class Visit>
void forEachStream(CMetaTransporter* transporter, bool isDst, Visit visit) {
    UInt32 streams = 0;
    raiseOnStatus(transporter->GetMaxIsochChannels(isDst, &streams));
    for (UInt32 stream = 0; stream < streams; ++stream) {
        std::vector<UInt32> sequenceTypes;
        raiseOnStatus(transporter->GetSequenceTypeList(isDst, stream, sequenceTypes));
        visit(stream, sequenceTypes);
    }
}

// Calls visit(stream, sequence, sub-sequence) for every sub-sequence of the given sequence type on one side of
// the transporter, in stream, sequence, sub-sequence order.
template <class Visit>
void forEachSubsequence(CMetaTransporter* transporter, bool isDst, UInt32 type, CountFailure onCountFailure,
                        Visit visit) {
    auto countOk = [onCountFailure](OSStatus status) {
        if (status == noErr) return true;
        if (onCountFailure == CountFailure::fail) raise<VelmorTarn::ETarnCommsException>();
        return false;
    };
    forEachStream(transporter, isDst, [&](UInt32 stream, const std::vector<UInt32>& sequenceTypes) {
        for (UInt32 sequenceType : sequenceTypes) {
            if (sequenceType != type) continue;
            UInt32 sequences = 0;
            if (!countOk(transporter->GetNumSequences(isDst, stream, type, &sequences))) continue;
            for (UInt32 sequence = 0; sequence < sequences; ++sequence) {
                UInt32 subsequences = 0;
                if (!countOk(transporter->GetNumSubsequences(isDst, stream, type, sequence, &subsequences))) {
                    continue;
                }
                for (UInt32 subsequence = 0; subsequence < subsequences; ++subsequence) {
                    visit(stream, sequence, subsequence);
                }
            }
        }
    });
}

}  // namespace

CTarnPlugContainer::CTarnPlugContainer(CTarnDevice* device, bool isDst, UInt32 plugType)
    : m_device(device), m_isDst(isDst), m_plugType(plugType) {}

CTarnPlugContainer::~CTarnPlugContainer() {
    try {
        InternalDisposePlugs(false);
    } catch (...) {
    }
    // Whatever a failed disconnection left behind still belongs to the container.
    for (auto& [id, plug] : m_plugs) delete plug;
}

void CTarnPlugContainer::CreatePlugs() { InternalCreatePlugs(); }

void CTarnPlugContainer::DisposePlugs(bool defer) { InternalDisposePlugs(defer); }

void CTarnPlugContainer::DisposePlugs() { InternalDisposePlugs(); }

UInt32 CTarnPlugContainer::deviceEvents() const { return m_device->getStateChageSubject()->eventCount(); }

void CTarnPlugContainer::markInStep(UInt32 events) { m_inStepAtEvent = events; }

void CTarnPlugContainer::UpdatePlugsIfOutOfStep() {
    if (m_inStepAtEvent == deviceEvents()) return;
    UpdatePlugs();
}

void CTarnPlugContainer::InternalCreatePlugs() {
    // Counted before the transporter is asked: an event raised meanwhile leaves the plugs out of step.
    const UInt32 events = deviceEvents();
    m_inStepAtEvent.reset();
    DisposePlugs(false);
    CMetaTransporter* transporter = m_device->m_transporter;
    if (transporter == nullptr) raise<VelmorTarn::ETarnNoTransporter>();

    if (m_isDst && m_plugType == kPlugTypeWordClock) {
        // A device follows one clock: its input clock plug stands for its SYT synchronisation channel. The
        // stream count is not needed, but a transporter that cannot give it fails here as everywhere else.
        UInt32 streams = 0;
        raiseOnStatus(transporter->GetMaxIsochChannels(m_isDst, &streams));
        CreatePlug(0, 0, 0, 0, VelmorTarn::kDataTypeNone);
        markInStep(events);
        return;
    }

    if (m_plugType == kPlugTypeWordClock) {
        // One output clock plug for every output stream that carries audio: its SYT time stamps.
        for (UInt32 stream : audioStreams(transporter)) CreatePlug(stream, 0, 0, 0, VelmorTarn::kDataTypeNone);
        markInStep(events);
        return;
    }

    UInt32 logicalNumber = 0;
    forEachSubsequence(transporter, m_isDst, m_plugType, CountFailure::skipBranch,
                       [&](UInt32 stream, UInt32 sequence, UInt32 subsequence) {
                           CreatePlug(stream, sequence, subsequence, logicalNumber++, VelmorTarn::kDataTypeNone);
                       });
    markInStep(events);
}

void CTarnPlugContainer::UpdatePlugs() {
    CMetaTransporter* transporter = m_device->m_transporter;
    if (transporter == nullptr) raise<VelmorTarn::ETarnNoTransporter>();
    const UInt32 events = deviceEvents();
    m_inStepAtEvent.reset();
    if (m_plugType == kPlugTypeWordClock) {
        if (!m_isDst) updateOutputClockPlugs(transporter);
        markInStep(events);
        return;
    }
    if (m_plugType == kPlugTypeMIDI) TarnTrace("CTarnPlugContainer::UpdatePlugs() on MIDI plug\n");

    UInt32 n = 0;
    forEachSubsequence(transporter, m_isDst, m_plugType, CountFailure::fail,
                       [&](UInt32 stream, UInt32 sequence, UInt32 subsequence) {
                           if (n < m_plugs.size()) {
                               CTarnPlug* plug = GetPlugByLogicalId(n);
                               if (plug != nullptr && plug->getIsochID() != stream) {
                                   TarnTrace("CTarnPlugContainer::UpdatePlugs - isochID change\n");
                                   plug->setIsochID(stream);
                               }
                           } else {
                               TarnTrace("CTarnPlugContainer::UpdatePlugs() added plug logicalPlugId %u\n", n);
                               CreatePlug(stream, sequence, subsequence, n, VelmorTarn::kDataTypeNone);
                           }
                           ++n;
                       });

    // Sub-sequences that went away take the newest plugs with them.
    const std::size_t surplus = m_plugs.size() > n ? m_plugs.size() - n : 0;
    for (std::size_t position = 0; position < surplus && !m_plugs.empty(); ++position) {
        TarnTrace("CTarnPlugContainer::UpdatePlugs() removed plug SeqId %zu", n + position);
        disconnectAndDelete(std::prev(m_plugs.end())->first, true);
    }
    markInStep(events);
}

std::vector<UInt32> CTarnPlugContainer::audioStreams(CMetaTransporter* transporter) const {
    std::vector<UInt32> streams;
    forEachStream(transporter, m_isDst, [&](UInt32 stream, const std::vector<UInt32>& sequenceTypes) {
        if (std::ranges::find(sequenceTypes, kPlugTypeAudio) != sequenceTypes.end()) streams.push_back(stream);
    });
    return streams;
}

// An output stream that gained or lost its audio (a claim that read the device wrongly, read again) gains or
// loses its clock plug; the plugs of the streams that kept it stay as they are, connections included.
void CTarnPlugContainer::updateOutputClockPlugs(CMetaTransporter* transporter) {
    const std::vector<UInt32> streams = audioStreams(transporter);
    std::vector<UInt32> gone;
    std::vector<UInt32> present;
    for (const auto& [id, plug] : m_plugs) {
        if (std::ranges::find(streams, plug->getIsochID()) == streams.end()) gone.push_back(id);
        else present.push_back(plug->getIsochID());
    }
    for (UInt32 id : gone) disconnectAndDelete(id, true);
    for (UInt32 stream : streams) {
        if (std::ranges::find(present, stream) == present.end()) {
            TarnTrace("CTarnPlugContainer::UpdatePlugs() added the clock plug of stream %u\n", stream);
            CreatePlug(stream, 0, 0, 0, VelmorTarn::kDataTypeNone);
        }
    }
}

void CTarnPlugContainer::disconnectAndDelete(UInt32 plugId, bool defer) {
    const auto found = m_plugs.find(plugId);
    if (found == m_plugs.end()) return;
    CTarnPlug* plug = found->second;
    std::exception_ptr failure;
    try {
        plug->disconnectAllPeerPlugs(defer);
    } catch (...) {
        failure = std::current_exception();
    }
    // A computer plug removes itself from its container with its last connection.
    const auto stillHere = m_plugs.find(plugId);
    if (stillHere != m_plugs.end()) {
        // Deleted all the same: the peers it still lists let go of it as a disconnection has them do.
        if (failure) plug->letGoOfPeers();
        m_plugs.erase(stillHere);
        delete plug;
    }
    if (failure) std::rethrow_exception(failure);
}

void CTarnPlugContainer::InternalDisposePlugs(bool defer) {
    std::vector<UInt32> ids;
    ids.reserve(m_plugs.size());
    for (const auto& entry : m_plugs) ids.push_back(entry.first);
    // Each plug is taken down whatever another's disconnection met (a device that left the bus, a bus speed that
    // cannot be set): a plug deleted with its connections still listed lets its peers forget it without letting go
    // of their own plugs, and the computer's then stay, feeding or hearing nobody. The first failure is reported.
    std::exception_ptr failure;
    for (UInt32 id : ids) {
        try {
            disconnectAndDelete(id, defer);
        } catch (...) {
            if (!failure) failure = std::current_exception();
        }
    }
    if (failure) std::rethrow_exception(failure);
}

void CTarnPlugContainer::InternalDisposePlugs() {
    for (auto& [id, plug] : m_plugs) delete plug;
    m_plugs.clear();
}

CTarnPlug* CTarnPlugContainer::CreatePlug(UInt32 isochID, UInt32 seqID, UInt32 subSeqID, UInt32 logicalNumber,
                                          UInt32 dataType) {
    CTarnPlug* plug = nullptr;
    try {
        plug = new CTarnPlug(m_device, m_isDst, m_plugType, isochID, seqID, subSeqID, logicalNumber, dataType);
    } catch (...) {
        failCreatePlug("CTarnPlugContainer");
    }
    return filePlug(plug);
}

CTarnPlug* CTarnPlugContainer::filePlug(CTarnPlug* plug) {
    try {
        m_plugs.emplace(plug->getPlugID(), plug);
    } catch (...) {
        delete plug;
        throw;
    }
    return plug;
}

void CTarnPlugContainer::failCreatePlug(const char* className) {
    TarnTrace("Enabler Error! %s::CreatePlug() failed to create CTarnPlug object.\n", className);
    raise<VelmorTarn::ETarnParamError>();
}

CTarnPlug* CTarnPlugContainer::GetPlug(UInt32 plugId) {
    CTarnPlug* plug = safeGetPlug(plugId);
    if (plug == nullptr) raise<VelmorTarn::ETarnParamError>();
    return plug;
}

CTarnPlug* CTarnPlugContainer::safeGetPlug(UInt32 plugId) {
    UpdatePlugs();
    const auto found = m_plugs.find(plugId);
    return found == m_plugs.end() ? nullptr : found->second;
}

void CTarnPlugContainer::GetPlugIDList(std::vector<unsigned int>& ids) {
    for (const auto& entry : m_plugs) ids.push_back(entry.first);
}

void CTarnPlugContainer::getPlugs(std::vector<VelmorTarn::ITarnPlug*>& plugs) {
    for (const auto& entry : m_plugs) plugs.push_back(entry.second);
}

CTarnPlug* CTarnPlugContainer::GetPlugByLogicalId(UInt32 logicalNumber) {
    for (const auto& entry : m_plugs) {
        if (entry.second->getLogicalNumber() == logicalNumber) return entry.second;
    }
    return nullptr;
}

void CTarnPlugContainer::DisposePlug(UInt32 plugId) {
    CTarnPlug* plug = GetPlug(plugId);
    m_plugs.erase(plugId);
    delete plug;
}

UInt32 CTarnPlugContainer::GetNumPlugs() const { return static_cast<UInt32>(m_plugs.size()); }

std::string CTarnPlugContainer::serialiseToXML() {
    std::string text;
    for (const auto& entry : m_plugs) text += "        <objectID>" + entry.second->getID() + "<\\objectID>\n";
    return text;
}
