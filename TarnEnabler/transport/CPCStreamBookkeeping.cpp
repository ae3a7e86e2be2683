// Growing and pruning the computer's stream tree: the streams, sequences and sub-sequences that plugs of the
// computer ask for, the placeholder streams, the lookups, and the isochronous ids in use.

#include "CPCBusResources.h"
#include "CPCStreamTree.h"
#include "ETarnException.h"
#include "TarnSentinels.h"
#include "TarnStatus.h"
#include "TarnTrace.h"

using VelmorTarn::kNoStreamNumber;
using VelmorTarn::raise;
using VelmorTarn::ETarnParamError;
using VelmorTarn::ETarnStreamingDriverError;

namespace {

// Data types a caller asks for. kNoContentData asks for an output stream without a sub-sequence of
// its own, which then needs only the placeholders.
constexpr UInt32 kAudioData = 0x40;
constexpr UInt32 kMIDIData = 0x80;
constexpr UInt32 kNoContentData = 0x1000;
constexpr UInt32 kAudioSeqType = 0;
// A sequence type, compared with seqType in DestroyStream; kNoContentData has the same number but
// is compared with the data type.
constexpr UInt32 kClockSeqType = 0x1000;
// A MIDI sequence carries the plugs of up to 8 sub-sequences (IEC 61883-6 multiplexes 8 MIDI ports on one
// sequence).
constexpr std::size_t kMIDIPortsPerSequence = 8;
// MIDI streams run at this rate whatever the audio rate.
constexpr unsigned int kMIDIStreamRate = 48000;

}  // namespace

// --- Creating.

UInt32 CPCTransporter::CreateNewStream(bool input, UInt32 seqType, UInt32 dataType, unsigned int isochID,
                                       unsigned int sequence, unsigned int subSequence, unsigned int sampleRate,
                                       unsigned int channel, UInt32* outSequence, UInt32* outChannel,
                                       UInt32* outSubSequence, const std::string& endpointID,
                                       const std::string& name) {
    // The channel is written on both the input and the output path, so its pointer is required;
    // the sequence and sub-sequence pointers may be null.
    if (outChannel == nullptr) raise<ETarnParamError>();
    // Remembered for AddDummyAudioStreamOut(), which builds the placeholders at the rate of the
    // latest request. It stays set even when this call fails.
    m_sampleRate = sampleRate;
    SubSequence* sub = nullptr;
    UInt32 id = isochID;

    if (input) {
        // An input stream listens to a channel the caller names, so it has no tracker and takes
        // nothing from the bus; only its id is drawn or recorded here.
        if (id == kNoStreamNumber) id = allocateUnusedIsochId(true);
        else isochIds(true).insert(id);
        *outChannel = channel;
        // The rate matters only when the stream is new: buildIsochMapStructure ignores it for a
        // stream already in the map.
        const unsigned int rate = dataType == kMIDIData ? kMIDIStreamRate : sampleRate;
        try {
            sub = buildIsochMapStructure(true, id, channel, seqType, sequence, 0, subSequence, dataType, rate, nullptr,
                                         endpointID, name);
        } catch (...) {
            // The id was recorded before the build; rebuilding the set from the streams that exist
            // drops it again if no stream came about.
            rebuildIsochIds(true);
            throw;
        }
    } else {
        try {
            // Finds the id's tracker or makes one that already holds a channel. From here until a
            // sequence is recorded the tracker has no user, which is why the catch below can prune
            // it.
            BusResourceTracker* tracker = m_resourceTrackers->getBusResourceTracker(
                m_bus, false, seqType, isochID, sampleRate, this);
            // A tracker found by id may have released its channel. Taking one again draws a new
            // id, so the id is read back from the tracker and not taken from the argument.
            if (!tracker->isAllocated()) tracker->createIsochChannel();
            id = tracker->isochID();
            const UInt32 streamChannel = tracker->channel();
            *outChannel = streamChannel;
            TarnTrace("CreateNewStream() : input = %d dataType = %d seqID = %d -> ", 0, dataType, sequence);

            UInt32 seqNumber = 0;
            if (dataType == kMIDIData) {
                // The caller's 0 or 1 picks the first or second MIDI sequence; any other value,
                // kNoStreamNumber included, counts as 0.
                seqNumber = (sequence == 0 || sequence == 1) ? sequence : 0;
                // First an existing MIDI sequence with a free place, then a new id. The result
                // stands only for a stream other than 0 that has no audio sequences; the branches
                // below replace it otherwise.
                if (sequence == kNoStreamNumber) {
                    sequence = findMIDISequenceForNewSubSeq(seqType, id);
                    if (sequence == kNoStreamNumber) sequence = tracker->getUnusedSequenceId();
                }
                // The MIDI sequences follow the audio sequences of a stream that carries audio; stream 0 always
                // carries some, the placeholders when nothing else.
                IsochChannelSequences* carrier = nullptr;
                // The count of audio sequences is the offset: in a stream with 4 of them, a
                // request for MIDI sequence 1 gives 4 + 1 = 5, and a request without a number
                // gives 4.
                if (getIsochChannel(false, id, &carrier) == 0 && carrier->audioSequenceCount() != 0) {
                    sequence = carrier->audioSequenceCount() + seqNumber;
                } else if (id == 0) {
                    // The two placeholders take sequences 0 and 1, so the MIDI sequences of stream
                    // 0 begin at 2: a request for 1 becomes 3.
                    AddDummyAudioStreamOut(id, streamChannel, sampleRate, tracker);
                    sequence = 2 + seqNumber;
                }
            } else if (dataType == kNoContentData) {
                // A stream that already exists serves as it is; only a missing one is made, with
                // the placeholders. No sub-sequence belongs to the caller, so both numbers are
                // answered as 0 and the method returns before the code that reads sub.
                IsochChannelSequences* existing = nullptr;
                if (getIsochChannel(false, id, &existing) != 0)
                    AddDummyAudioStreamOut(id, streamChannel, sampleRate, tracker);
                if (outSequence != nullptr) *outSequence = 0;
                if (outSubSequence != nullptr) *outSubSequence = 0;
                return id;
            } else if (sequence == kNoStreamNumber) {
                // Audio without a number gets the tracker's next free sequence id, which is
                // recorded at once.
                sequence = tracker->getUnusedSequenceId();
            }
            TarnTrace("%d subSeqID = %d\n", sequence, subSequence);
            sub = buildIsochMapStructure(false, id, streamChannel, seqType, sequence, seqNumber, subSequence, dataType,
                                         sampleRate, tracker, endpointID, name);
        } catch (...) {
            // A channel taken for a stream that did not come about goes back to the bus.
            m_resourceTrackers->pruneResourseTrackers();
            // Comes after the pruning, because the output ids are also read from the trackers: a
            // tracker still there would keep its id in the set.
            rebuildIsochIds(false);
            throw;
        }
    }
    // Read from the object and not from the argument, since an output sub-sequence asked for with
    // kNoStreamNumber gets its number during the build.
    if (outSubSequence != nullptr) *outSubSequence = sub->id();
    if (outSequence != nullptr) *outSequence = sequence;
    return id;
}

CPCTransporter::SubSequence* CPCTransporter::buildIsochMapStructure(
    bool input, UInt32 isochID, UInt32 channel, UInt32 seqType, UInt32 sequence, UInt32 seqNumber,
    UInt32 subSequence, UInt32 dataType, unsigned int sampleRate, BusResourceTracker* tracker,
    const std::string& endpointID, const std::string& name) {
    // Walks down the tree from stream to sequence type, sequence and sub-sequence, making each
    // missing level. Levels that exist are reused unchanged, so channel, rate and tracker count
    // only for a new stream; the sub-sequence itself must be new.
    StreamMap& map = streams(input);
    auto streamIt = map.find(isochID);
    if (streamIt == map.end()) {
        auto stream = std::make_unique<IsochChannelSequences>(input, isochID, channel, sampleRate, this, dataType);
        // Without the tracker on the stream, moveOutputStreams could not find it when its channel
        // changes after a bus reset.
        stream->setTracker(tracker);
        streamIt = map.emplace(isochID, std::move(stream)).first;
    }
    IsochChannelSequences& stream = *streamIt->second;
    // Whatever this call adds and then cannot complete goes again, with the parents it leaves empty.
    try {
        auto& types = stream.sequenceTypes();
        if (types.find(seqType) == types.end()) types.emplace(seqType, SequenceDataType(seqType));
        auto typeIt = types.find(seqType);
        if (typeIt == types.end()) raise<ETarnParamError>();
        auto& sequences = typeIt->second.m_sequences;
        auto seqIt = sequences.find(sequence);
        if (seqIt == sequences.end()) {
            seqIt = sequences
                        .emplace(sequence, std::make_unique<Sequence>(sequence, seqNumber, tracker, dataType, input,
                                                                      stream.isochStreamRef(), this, isochID))
                        .first;
        }
        Sequence& seq = *seqIt->second;
        // Numbers are drawn for outputs only; an input keeps the number it was given, whatever it
        // is.
        if (!input && subSequence == kNoStreamNumber) subSequence = seq.allocSubSeqID(true);
        // A sub-sequence is never replaced: a second request for the same number raises. The
        // existing one stays, because the cleanup below removes only empty parents.
        if (seq.subSequences().find(subSequence) != seq.subSequences().end()) raise<ETarnParamError>();
        auto sub = std::make_unique<SubSequence>(tracker, subSequence, input, dataType, this, stream.isochStreamRef(),
                                                 &seq, endpointID, name);
        SubSequence* made = sub.get();
        seq.subSequences().emplace(made->id(), std::move(sub));
        // The stream is told of the new sequence only after the tree holds it. On refusal the
        // sub-sequence is taken out first, so that the catch below finds its parents empty and can
        // remove them.
        if (!input && stream.updateIsochStreamInfo(sequence, dataType) != 0) {
            seq.subSequences().erase(made->id());
            raise<ETarnStreamingDriverError>();  // the call the device refused is noted
        }
        TarnTrace("buildIsochMapStructure  isInput %i,isochId %i, type %i, seqId %i, subSeqId %i\n", input ? 1 : 0,
                  isochID, seqType, sequence, made->id());
        return made;
    } catch (...) {
        // May destroy the stream and the sequence the references above point to; nothing but the
        // rethrow may follow.
        removeEmptyParents(input, isochID, seqType, sequence);
        throw;
    }
}

// --- Placeholders.

OSStatus CPCTransporter::AddDummyIsochStreamIn(unsigned int isochID, unsigned int channel) {
    // Puts an input stream into the map without building a sequence under it, at rate 0.
    // Exceptions do not leave this method; the caller gets a status instead.
    try {
        auto stream = std::make_unique<IsochChannelSequences>(true, isochID, channel, 0, this, kNoContentData);
        // Assignment, not emplace: a stream already held under this id is destroyed and replaced.
        streams(true)[isochID] = std::move(stream);
        return 0;
    } catch (...) {
        pruneIsochMapStructure(true, false);
        return kTarnDeviceUnusable;
    }
}

// Makes the placeholders for stream 0 through CreateNewStream, so the tracker and its channel are
// taken as for a real stream. The out values are not used, but CreateNewStream demands the channel
// pointer. Failure arrives as an exception, not as the status.
OSStatus CPCTransporter::AddDummyAudioStreamOut() {
    UInt32 sequence = 0, channel = 0, sub = 0;
    CreateNewStream(false, kAudioSeqType, kAudioData, 0, 0, 0, m_sampleRate, 0, &sequence, &channel, &sub,
                    kPlaceholderEndpoint1, "Unconnected 1");
    CreateNewStream(false, kAudioSeqType, kAudioData, 0, 1, 0, m_sampleRate, 0, &sequence, &channel, &sub,
                    kPlaceholderEndpoint2, "Unconnected 2");
    return 0;
}

// For use inside CreateNewStream, where the tracker and channel are already in hand: it builds
// sequences 0 and 1 directly, each with sub-sequence 0. Neither may exist yet, or the build
// raises.
void CPCTransporter::AddDummyAudioStreamOut(UInt32 isochID, UInt32 channel, unsigned int sampleRate,
                                            BusResourceTracker* tracker) {
    buildIsochMapStructure(false, isochID, channel, kAudioSeqType, 0, 0, 0, kAudioData, sampleRate, tracker,
                           kPlaceholderEndpoint1, "Unconnected 1");
    buildIsochMapStructure(false, isochID, channel, kAudioSeqType, 1, 0, 0, kAudioData, sampleRate, tracker,
                           kPlaceholderEndpoint2, "Unconnected 2");
}

// Answers the first MIDI sequence of the stream with fewer than 8 sub-sequences: one with 8 is
// passed over, one with 7 is taken. kNoStreamNumber means there is none, or no such stream or
// type, and the caller then draws a new sequence id.
UInt32 CPCTransporter::findMIDISequenceForNewSubSeq(UInt32 seqType, unsigned int isochID) {
    SequenceDataType* type = nullptr;
    if (getDataType(false, isochID, seqType, &type) != 0) return kNoStreamNumber;
    for (const auto& [id, sequence] : type->m_sequences)
        if (sequence->dataType() == kMIDIData && sequence->subSequences().size() < kMIDIPortsPerSequence) return id;
    return kNoStreamNumber;
}

// --- Pruning and removing.

void CPCTransporter::pruneIsochMapStructure(bool input, bool force) {
    // Works from the bottom up: each level is tested for emptiness after its children were pruned,
    // so one pass removes whole branches. With force all sub-sequences go, and with them the whole
    // map; otherwise only those no longer valid. A stream without sequence types goes either way.
    StreamMap& map = streams(input);
    if (map.empty()) return;
    for (auto streamIt = map.begin(); streamIt != map.end();) {
        auto& types = streamIt->second->sequenceTypes();
        for (auto typeIt = types.begin(); typeIt != types.end();) {
            auto& sequences = typeIt->second.m_sequences;
            for (auto seqIt = sequences.begin(); seqIt != sequences.end();) {
                if (!seqIt->second) raise<ETarnParamError>();
                auto& subs = seqIt->second->subSequences();
                for (auto subIt = subs.begin(); subIt != subs.end();) {
                    if (!subIt->second) raise<ETarnParamError>();
                    // erase answers the next iterator; advancing the erased one would be
                    // undefined.
                    if (force || !subIt->second->isValid()) subIt = subs.erase(subIt);
                    else ++subIt;
                }
                if (subs.empty()) seqIt = sequences.erase(seqIt);
                else ++seqIt;
            }
            if (sequences.empty()) typeIt = types.erase(typeIt);
            else ++typeIt;
        }
        if (types.empty()) streamIt = map.erase(streamIt);
        else ++streamIt;
    }
    // Trackers are not pruned here, so an output id whose tracker still holds a channel stays in
    // use.
    rebuildIsochIds(input);
}

void CPCTransporter::DestroyStream(bool input, UInt32 seqType, unsigned int isochID, unsigned int sequence,
                                   unsigned int subSequence) {
    // Removes one sub-sequence and then whatever it leaves empty above it. Tree, trackers and ids
    // are brought up to date in that order, since each step reads the result of the one before.
    SubSequence* sub = nullptr;
    if (getSubSequence(input, isochID, seqType, sequence, subSequence, &sub) == 0) {
        Sequence* seq = nullptr;
        // The status needs no check: getSubSequence has just reached its result through this same
        // sequence.
        getSequence(input, isochID, seqType, sequence, &seq);
        seq->subSequences().erase(subSequence);
        removeEmptyParents(input, isochID, seqType, sequence);
    } else if (!input && seqType == kClockSeqType) {
        // A request without content got no sub-sequence of its own, so none is found here. What is
        // left to remove is the stream of placeholders made for it, and only if nothing real uses
        // it.
        removePlaceholderOnlyStream(isochID);
    } else {
        TarnTrace("CPCTransporter::DestroyStream - no stream for isInput %d, isochId %u, type %u, seqId %u, "
                  "subSeqId %u\n",
                  input ? 1 : 0, isochID, seqType, sequence, subSequence);
    }
    // Reached even when nothing was found, so trackers left without sequences are released in each
    // case.
    m_resourceTrackers->pruneResourseTrackers();
    rebuildIsochIds(input);
}

// Leaves a stream alone that has even one sub-sequence which is not a placeholder; the trackers
// and ids are refreshed regardless.
void CPCTransporter::DestroyUnusedOutputStream(UInt32 isochID) {
    removePlaceholderOnlyStream(isochID);
    m_resourceTrackers->pruneResourseTrackers();
    rebuildIsochIds(false);
}

// Looks at one branch only and goes upward. If a sequence loses its last sub-sequence while
// another sequence remains, just that sequence goes; if it was the only one, its type goes too,
// and the stream if it has no other type.
void CPCTransporter::removeEmptyParents(bool input, UInt32 isochID, UInt32 seqType, UInt32 sequence) {
    StreamMap& map = streams(input);
    auto streamIt = map.find(isochID);
    if (streamIt == map.end()) return;
    auto& types = streamIt->second->sequenceTypes();
    auto typeIt = types.find(seqType);
    // Missing levels are accepted, because a failed build may call this before the type or the
    // sequence was made.
    if (typeIt != types.end()) {
        auto& sequences = typeIt->second.m_sequences;
        auto seqIt = sequences.find(sequence);
        if (seqIt != sequences.end() && seqIt->second->subSequences().empty()) sequences.erase(seqIt);
        if (sequences.empty()) types.erase(typeIt);
    }
    if (types.empty()) map.erase(streamIt);
}

// Erases the whole stream at once, but only after the loop has seen all its sub-sequences; a
// single real one ends the call with nothing changed. A stream with no sub-sequences at all is
// erased as well.
void CPCTransporter::removePlaceholderOnlyStream(UInt32 isochID) {
    IsochChannelSequences* stream = nullptr;
    if (getIsochChannel(false, isochID, &stream) != 0) return;
    for (auto& [type, sequences] : stream->sequenceTypes())
        for (auto& [id, sequence] : sequences.m_sequences)
            for (auto& [subId, sub] : sequence->subSequences())
                if (!sub->isPlaceholder()) return;
    streams(false).erase(isochID);
}

// Drops the input streams that have no sequences, except one. The kept value is compared with the
// stream's channel, not with its id.
void CPCTransporter::removeTimeStampOnlyStreamsIn(UInt32 kept) {
    StreamMap& map = streams(true);
    for (auto streamIt = map.begin(); streamIt != map.end();) {
        const bool timeStampsOnly = streamIt->second->sequenceTypes().empty();
        if (timeStampsOnly && streamIt->second->getIsochChannel() != kept) streamIt = map.erase(streamIt);
        else ++streamIt;
    }
    rebuildIsochIds(true);
}

// Recomputes the set from what exists instead of correcting it, so ids recorded for streams that
// failed or went disappear.
void CPCTransporter::rebuildIsochIds(bool input) {
    std::set<UInt32>& ids = isochIds(input);
    ids.clear();
    for (const auto& [id, stream] : streams(input)) ids.insert(id);
    // An output tracker can hold a channel while no stream is in the tree, so its id counts as
    // used too: streams 0 and 1 with an allocated tracker of id 2 give {0, 1, 2}. The tracker's
    // own id is read, as it can differ from its key in the container.
    if (!input)
        for (const auto& [id, tracker] : m_resourceTrackers->trackers())
            if (tracker->isAllocated()) ids.insert(tracker->isochID());
}

// --- Lookups.

std::vector<UInt32> CPCTransporter::outputIsochIDs() const {
    // Taken from the stream tree, so an id held only by a tracker is not listed, unlike in
    // isochIds(false).
    std::vector<UInt32> ids;
    for (const auto& [id, stream] : m_isochMap[side(false)]) ids.push_back(id);
    return ids;
}

// The lookups build on one another, from stream to type, sequence and sub-sequence, and pass the
// first failure on unchanged. The result is written only on success, and the tree keeps ownership:
// the pointer is good until the entry is erased.
OSStatus CPCTransporter::getIsochChannel(bool input, UInt32 isochID, IsochChannelSequences** out) {
    if (out == nullptr) return kTarnStreamNotFound;
    StreamMap& map = streams(input);
    auto it = map.find(isochID);
    if (it == map.end()) return kTarnStreamNotFound;
    *out = it->second.get();
    return 0;
}

// Answers a pointer to the entry inside the stream's own map, so it ends with the type, for
// example when removeEmptyParents erases it.
OSStatus CPCTransporter::getDataType(bool input, UInt32 isochID, UInt32 seqType, SequenceDataType** out) {
    if (out == nullptr) return kTarnStreamNotFound;
    IsochChannelSequences* stream = nullptr;
    const OSStatus status = getIsochChannel(input, isochID, &stream);
    if (status != 0) return status;
    auto& types = stream->sequenceTypes();
    auto it = types.find(seqType);
    if (it == types.end()) return kTarnStreamNotFound;
    *out = &it->second;
    return 0;
}

// Sequence numbers are looked up within one type, so the same number under another type is a
// different sequence.
OSStatus CPCTransporter::getSequence(bool input, UInt32 isochID, UInt32 seqType, UInt32 sequence, Sequence** out) {
    if (out == nullptr) return kTarnStreamNotFound;
    SequenceDataType* type = nullptr;
    const OSStatus status = getDataType(input, isochID, seqType, &type);
    if (status != 0) return status;
    auto it = type->m_sequences.find(sequence);
    if (it == type->m_sequences.end()) return kTarnStreamNotFound;
    *out = it->second.get();
    return 0;
}

// The deepest lookup; success means that all the levels above exist too, which DestroyStream
// relies on.
OSStatus CPCTransporter::getSubSequence(bool input, UInt32 isochID, UInt32 seqType, UInt32 sequence,
                                        UInt32 subSequence, SubSequence** out) {
    if (out == nullptr) return kTarnStreamNotFound;
    Sequence* seq = nullptr;
    const OSStatus status = getSequence(input, isochID, seqType, sequence, &seq);
    if (status != 0) return status;
    auto it = seq->subSequences().find(subSequence);
    if (it == seq->subSequences().end()) return kTarnStreamNotFound;
    *out = it->second.get();
    return 0;
}

// For each class the created count less the destroyed count is the number of objects alive; a
// difference that remains after the streams are gone points to objects still held.
void CPCTransporter::debug() {
    TarnTrace("CPCTransporter::debug() - object create and destroy counts\n");
    TarnTrace("IsochChannelSequences: Created %u Destroyed %u\n", IsochChannelSequences::m_createCount,
              IsochChannelSequences::m_destroyCount);
    TarnTrace("Sequence: Created %u Destroyed %u\n", Sequence::m_createCount, Sequence::m_destroyCount);
    TarnTrace("BusResourceTracker: Created %u Destroyed %u\n", BusResourceTracker::m_createCount,
              BusResourceTracker::m_destroyCount);
    TarnTrace("SubSequence: Created %u Destroyed %u\n", SubSequence::m_createCount, SubSequence::m_destroyCount);
}
