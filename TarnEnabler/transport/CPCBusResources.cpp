// Channel bookkeeping of the computer's output streams.
#include "CPCBusResources.h"

#include "CIdGenerator.h"
#include "CPCStreamTree.h"
#include "ETarnException.h"
#include "MacErrors.h"
#include "TarnSentinels.h"
#include "TarnTrace.h"

using VelmorTarn::kNoStreamNumber;
using VelmorTarn::raise;

// Trackers made and destroyed, counted over all transporters; CPCTransporter::debug() prints both,
// and their difference is the number alive.
UInt32 CPCTransporter::BusResourceTracker::m_createCount = 0;
UInt32 CPCTransporter::BusResourceTracker::m_destroyCount = 0;

namespace {
// Another bus client may win the resource manager's compare-and-swap, or the bus may reset between reading the
// generation and allocating; a few attempts ride that out.
constexpr int kChannelAttempts = 4;
}  // namespace

// The openers are members, so the bus is opened before the body runs. They are declared interface
// first, bus second, and are therefore undone in the reverse order.
CPCTransporter::BusResourceTracker::BusResourceTracker(C1394Bus* bus, bool input, unsigned int sampleRate,
                                                       CPCTransporter* owner)
    : m_input(input),
      m_bus(bus),
      m_sampleRate(sampleRate),
      m_owner(owner),
      m_interfaceOpener(bus->GetInterfacePtr()),
      m_busOpener(bus) {
    ++m_createCount;
}

// The body runs before the members are destroyed, so a channel still held can be released while
// this tracker's openers are in place. A tracker that has already released its channel does
// nothing here.
CPCTransporter::BusResourceTracker::~BusResourceTracker() {
    checkForIsochRelease();
    ++m_destroyCount;
}

unsigned int CPCTransporter::BusResourceTracker::createIsochChannel() { return createIsochChannel(kNoStreamNumber); }

// Settles the id first and then tries for a channel, so the id is already recorded among the
// owner's output ids while the bus is asked. The channel, its generation and m_allocated are set
// together, and only on success.
unsigned int CPCTransporter::BusResourceTracker::createIsochChannel(unsigned int isochID) {
    if (m_input) return kNoStreamNumber;
    if (isochID == kNoStreamNumber) {
        m_isochID = m_owner->allocateUnusedIsochId(false);
    } else {
        m_isochID = isochID;
        m_owner->isochIds(false).insert(isochID);
    }
    // The generation is read anew in each attempt, because an allocation is made for one
    // generation and a reset in between makes the value stale. A failed read uses up an attempt
    // too.
    for (int attempt = 0; attempt < kChannelAttempts; ++attempt) {
        UInt32 generation = 0;
        if (m_bus->GetBusGeneration(&generation) != 0) continue;
        UInt32 channel = 0;
        if (m_bus->AllocateChannel(&channel, generation) != 0) continue;
        m_channel = channel;
        m_allocated = true;
        m_generation = generation;
        return m_isochID;
    }
    // The id must leave the owner's set before the raise, or it would stay in use with no channel
    // behind it.
    giveIdBack();
    raise<VelmorTarn::ETarnNoIsochChannels>();
}

// Removes the id from the owner's set for this direction; m_isochID itself keeps its value, and an
// id that is not in the set is no error.
void CPCTransporter::BusResourceTracker::giveIdBack() {
    TarnTrace("CPCTransporter::deallocateIsochId %u Direction %d\n", m_isochID, m_input ? 1 : 0);
    CIdDeallocID(m_owner->isochIds(m_input), m_isochID);
}

// A tracker that released its channel with its last sequence takes one again here. That call draws
// a new id, so m_isochID can then differ from the key the container holds the tracker under.
void CPCTransporter::BusResourceTracker::allocateResource(unsigned int sequence) {
    if (m_input) return;
    if (!m_allocated) createIsochChannel();
    m_seqIdSet.insert(sequence);
    // The set holds an id once, the map counts its users: two sequences with id 1 give the set {1}
    // and a count of 2, and the id leaves the set when the second one goes.
    ++m_seqUsers[sequence];
}

void CPCTransporter::BusResourceTracker::deallocateResources(unsigned int sequence) {
    if (m_input) return;
    auto users = m_seqUsers.find(sequence);
    if (users != m_seqUsers.end() && --users->second == 0) m_seqUsers.erase(users);
    // Also covers an id that getUnusedSequenceId recorded but no sequence ever counted: it has no
    // entry in m_seqUsers, so it goes at the first call.
    if (m_seqUsers.find(sequence) == m_seqUsers.end()) m_seqIdSet.erase(sequence);
    TarnTrace("CPCTransporter::BusResourceTracker::deallocateResources - m_seqIdSet.size(): %zu\n",
              m_seqIdSet.size());
    checkForIsochRelease();
}

// Can be called at any time: it acts only while a channel is held and no sequence id is recorded.
// When all attempts fail, m_allocated stays true and a later call tries again.
void CPCTransporter::BusResourceTracker::checkForIsochRelease() {
    if (!m_allocated || !m_seqIdSet.empty()) return;
    for (int attempt = 0; attempt < kChannelAttempts; ++attempt) {
        TarnTrace("CPCTransporter::BusResourceTracker::checkForIsochRelease - released isoch channel %u\n",
                  m_isochID);
        UInt32 generation = 0;
        if (m_bus->GetBusGeneration(&generation) != 0) continue;
        // A bus reset since the channel was taken has freed it already, and another client may hold it now:
        // only a channel taken in this generation is ours to give back.
        if (generation == m_generation && m_bus->ReleaseChannel(m_channel, generation) != 0) continue;
        giveIdBack();
        m_allocated = false;
        return;
    }
}

// Compares generations to see whether a reset has passed: a channel taken in generation 7 needs
// nothing while the bus is at 7, and is asked for again by its number at 8.
OSStatus CPCTransporter::BusResourceTracker::checkAllocation() {
    // A tracker whose channel went with its last sequence has nothing to take again.
    if (!m_allocated) return 0;
    UInt32 generation = 0;
    OSStatus status = m_bus->GetBusGeneration(&generation);
    if (status != 0) return status;
    if (generation == m_generation) return 0;
    status = m_bus->AllocateChannel(m_channel, generation);
    if (status == kFWChannelNotFreeErr) return moveToFreeChannel(generation);
    // m_generation is left at the old value, so the next call sees the difference again and
    // retries.
    if (status != 0) return status;
    m_generation = generation;
    TarnTrace("BusResourceTracker::checkAllocation() Reallocate isochChan = %d\n", m_channel);
    return 0;
}

OSStatus CPCTransporter::BusResourceTracker::moveToFreeChannel(UInt32 generation) {
    // Another bus client took the channel after the reset: the stream goes on with another channel, as a device's
    // output does, rather than failing every start from now on, and the inputs that hear it move with it.
    UInt32 channel = 0;
    // The replacement is held at the bus from here on, so each way out must either record it or
    // release it.
    const OSStatus status = m_owner->takeReplacementChannel(generation, &channel);
    if (status != 0) return status;
    const UInt32 lost = m_channel;
    try {
        // The streams move before m_channel and m_generation change. If moving fails, the tracker
        // still has its old generation, and the next checkAllocation starts over.
        m_owner->moveOutputStreams(this, channel);
    } catch (ETarnCode code) {
        TarnTrace("BusResourceTracker::checkAllocation() could not move the streams to channel %u: %ld\n", channel,
                  code);
        m_bus->ReleaseChannel(channel, generation);
        return kIOReturnError;
    }
    m_channel = channel;
    m_generation = generation;
    TarnTrace("BusResourceTracker::checkAllocation() isochChan %u was taken; moved to isochChan = %u\n", lost,
              channel);
    // Reported last, when the streams and the tracker already agree on the new channel.
    m_owner->outputStreamMoved(m_isochID, channel);
    return 0;
}

// Picks the streams by their tracker and not by their id, since it is the tracker that owns the
// channel.
void CPCTransporter::moveOutputStreams(BusResourceTracker* tracker, UInt32 channel) {
    for (auto& [id, stream] : streams(false)) {
        if (stream->tracker() == tracker) stream->setIsochChannel(channel);
    }
}

// When a ChannelMoves is set it chooses the replacement; otherwise the bus gives any free channel.
OSStatus CPCTransporter::takeReplacementChannel(UInt32 generation, UInt32* channel) {
    if (m_channelMoves != nullptr) return m_channelMoves->takeReplacementChannel(generation, channel);
    return m_bus->AllocateChannel(channel, generation);
}

void CPCTransporter::outputStreamMoved(UInt32 isochID, UInt32 channel) {
    if (m_channelMoves != nullptr) m_channelMoves->outputStreamMoved(isochID, channel);
}

void CPCTransporter::BusResourceTracker::recalcBandwidth() {
    UInt32 generation = 0;
    m_bus->GetBusGeneration(&generation);
}

// Only records the rate; the channel stays as it is.
OSStatus CPCTransporter::BusResourceTracker::setSampleRate(unsigned int rate) {
    m_sampleRate = rate;
    return 0;
}

// With {0, 1} recorded it answers 2 and records it. From then on hasSequences() is true, which
// keeps the tracker from being pruned before a sequence is built on it.
unsigned int CPCTransporter::BusResourceTracker::getUnusedSequenceId() { return CIdGenerator(m_seqIdSet, true); }

// --- The container.

CPCTransporter::BusResourceTrackerContainer::~BusResourceTrackerContainer() {
    // The trackers go first, while the container still holds the bus open for their channel
    // releases; the openers are dropped after them.
    m_trackers.clear();
    letBusCloseWhenEmpty();
}

void CPCTransporter::BusResourceTrackerContainer::keepBusOpen(C1394Bus* bus) {
    // Interface before bus, the reverse of the closing order below. Repeated calls change nothing
    // while the openers exist.
    if (!m_interfaceOpener) m_interfaceOpener.emplace(bus->GetInterfacePtr());
    if (!m_busOpener) m_busOpener.emplace(bus);
}

void CPCTransporter::BusResourceTrackerContainer::letBusCloseWhenEmpty() {
    if (!m_trackers.empty()) return;
    m_busOpener.reset();
    m_interfaceOpener.reset();
}

CPCTransporter::BusResourceTracker* CPCTransporter::BusResourceTrackerContainer::getBusResourceTracker(
    C1394Bus* bus, bool input, UInt32, unsigned int isochID, unsigned int sampleRate, CPCTransporter* owner) {
    // A tracker found by id is returned as it is, even if it holds no channel at the moment; the
    // caller checks isAllocated().
    if (isochID != kNoStreamNumber) {
        auto it = m_trackers.find(isochID);
        if (it != m_trackers.end()) return it->second.get();
    }
    // Must come before the tracker is made, so that the container's openers, and not the tracker's
    // own, are the ones that open the bus.
    keepBusOpen(bus);
    auto tracker = std::make_unique<BusResourceTracker>(bus, input, sampleRate, owner);
    UInt32 id = kNoStreamNumber;
    try {
        id = tracker->createIsochChannel(isochID);
    } catch (...) {
        // The tracker has to go before the bus may close, because its own openers still refer to
        // the bus.
        tracker.reset();
        letBusCloseWhenEmpty();
        throw;
    }
    BusResourceTracker* made = tracker.get();
    // Stored under the id that createIsochChannel answered, which for kNoStreamNumber is the newly
    // drawn one.
    m_trackers[id] = std::move(tracker);
    return made;
}

// Trackers renewed before a failure stay renewed; on the next call their generation matches and
// they are passed over.
OSStatus CPCTransporter::BusResourceTrackerContainer::checkResource() {
    for (auto& [id, tracker] : m_trackers) {
        const OSStatus status = tracker->checkAllocation();
        if (status != 0) return status;
    }
    return 0;
}

// Erasing a tracker runs its destructor, which releases the channel. A tracker just made, with no
// sequence yet, goes as well, so pointers from getBusResourceTracker must not be kept across this
// call unless a sequence is recorded.
void CPCTransporter::BusResourceTrackerContainer::pruneResourseTrackers() {
    for (auto it = m_trackers.begin(); it != m_trackers.end();) {
        if (it->second->hasSequences()) ++it;
        else it = m_trackers.erase(it);
    }
    letBusCloseWhenEmpty();
}
