// The bus resources of the computer's output streams. A tracker per output isochronous id holds the stream's
// channel at the bus's isochronous resource manager while any output sequence of the stream lives, and takes the
// same channel again in a new bus generation when output streaming next starts.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>

#include "C1394Bus.h"
#include "C1394Interface.h"
#include "CAutoOpener.h"
#include "CPCTransporter.h"
#include "TarnSentinels.h"

class CPCTransporter::BusResourceTracker {
public:
    // Keeps the bus and its interface open for its life. Allocates nothing yet.
    BusResourceTracker(C1394Bus* bus, bool input, unsigned int sampleRate, CPCTransporter* owner);
    // Releases the channel when no sequence uses it any more.
    ~BusResourceTracker();
    BusResourceTracker(const BusResourceTracker&) = delete;
    BusResourceTracker& operator=(const BusResourceTracker&) = delete;

    // Allocates any free channel for a new isochronous id (drawn from the owner's output ids), or for the given
    // id (kNoStreamNumber: drawn as well), in up to 4 attempts; raises 1012 when none can be had, with the id given
    // back. Answers the id; an input tracker allocates nothing and answers kNoStreamNumber.
    unsigned int createIsochChannel();
    unsigned int createIsochChannel(unsigned int isochID);
    // A sequence starts or stops using the channel; the last one to stop releases it (unless a bus reset has
    // freed it since it was taken).
    void allocateResource(unsigned int sequence);
    void deallocateResources(unsigned int sequence);
    void checkForIsochRelease();
    // Takes the channel again when the bus generation changed since it was allocated; when another client took
    // it after the reset, the replacement its owner's ChannelMoves takes instead, to which the stream is moved
    // (kFWNoChannelFreeErr when there is none).
    OSStatus checkAllocation();
    void recalcBandwidth();
    OSStatus setSampleRate(unsigned int rate);
    // A sequence id no sequence of the stream uses, now recorded.
    unsigned int getUnusedSequenceId();

    bool isAllocated() const { return m_allocated; }
    UInt32 isochID() const { return m_isochID; }
    UInt32 channel() const { return m_channel; }
    // The bus generation the channel was taken in.
    UInt32 generation() const { return m_generation; }
    unsigned int sampleRate() const { return m_sampleRate; }
    bool hasSequences() const { return !m_seqIdSet.empty(); }

    static UInt32 m_createCount, m_destroyCount;

private:
    void giveIdBack();
    OSStatus moveToFreeChannel(UInt32 generation);

    bool m_input;
    bool m_allocated = false;
    UInt32 m_isochID = VelmorTarn::kNoStreamNumber;
    UInt32 m_channel = VelmorTarn::kNoIsochChannel;
    std::set<unsigned int> m_seqIdSet;
    // Sequences of different types may share an id; the id stays in use until the last of them goes.
    std::map<unsigned int, UInt32> m_seqUsers;
    C1394Bus* m_bus;
    unsigned int m_sampleRate;
    UInt32 m_generation = VelmorTarn::kNoGeneration;
    CPCTransporter* m_owner;
    CAutoOpener<C1394Interface> m_interfaceOpener;
    CAutoOpener<C1394Bus> m_busOpener;
};

class CPCTransporter::BusResourceTrackerContainer {
public:
    BusResourceTrackerContainer() = default;
    ~BusResourceTrackerContainer();
    BusResourceTrackerContainer(const BusResourceTrackerContainer&) = delete;
    BusResourceTrackerContainer& operator=(const BusResourceTrackerContainer&) = delete;

    // The tracker of the id, or a new one that has allocated its channel (the sequence type is not used).
    BusResourceTracker* getBusResourceTracker(C1394Bus* bus, bool input, UInt32 seqType, unsigned int isochID,
                                              unsigned int sampleRate, CPCTransporter* owner);
    // Re-allocation after a bus reset, tracker by tracker in id order: the first failure.
    OSStatus checkResource();
    // Destroys the trackers no sequence uses.
    void pruneResourseTrackers();
    const std::map<UInt32, std::unique_ptr<BusResourceTracker>>& trackers() const { return m_trackers; }

private:
    // An opener closes only what it opened itself, so the first tracker to go would close the bus and its
    // interface under the others: the container keeps both open while it holds any tracker.
    void keepBusOpen(C1394Bus* bus);
    void letBusCloseWhenEmpty();

    std::optional<CAutoOpener<C1394Interface>> m_interfaceOpener;
    std::optional<CAutoOpener<C1394Bus>> m_busOpener;
    std::map<UInt32, std::unique_ptr<BusResourceTracker>> m_trackers;
};
