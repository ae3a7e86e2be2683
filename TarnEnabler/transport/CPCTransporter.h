// The transporter of the computer's own node. Where a device's transporter programs registers, this one drives
// the kernel stream device through its user client: it opens the stream device that serves the computer's node
// on this bus, keeps one audio device and one MIDI device there while streams use them, builds the computer's
// isochronous streams as a tree per direction (isochronous id -> sequence type -> sequence -> sub-sequence, see
// CPCStreamTree.h), holds the output streams' channels on the bus through trackers, and holds their bandwidth
// while output streaming runs. Its sample rates are in Hz.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "CMetaTransporter.h"
#include "IOFireWireLib.h"
#include "TarnSentinels.h"
#include "TransporterOperations.h"
#include "Velmor1394StreamDeviceInterface.h"

class C1394Bus;

// IOKit speed codes to and from Mbit/s: 0-3 are 100-800; an unknown code is 0 Mbit/s, an unknown rate code 2.
UInt32 fromFWspeed(IOFWSpeed speed);
IOFWSpeed toFWSpeed(UInt32 megabits);

class CPCTransporter : public CMetaTransporter {
public:
    class IsochChannelSequences;
    class SequenceDataType;
    class Sequence;
    class SubSequence;
    class BusResourceTracker;
    class BusResourceTrackerContainer;

    // Opens the stream device whose computer GUID is the GUID of the bus's own node. Throws an
    // ETarnStreamingDriverError object when that GUID cannot be read, and the code 1015 when no such stream
    // device can be opened. The node id is not used.
    CPCTransporter(C1394Bus* bus, UInt16 nodeID);
    ~CPCTransporter() override;

    // --- CMetaTransporter: every operation, the output bandwidth and sequence count too
    // (CPCTransporterOperations.cpp).
    TARN_TRANSPORTER_OPERATIONS(TARN_TRANSPORTER_OVERRIDE, TARN_TRANSPORTER_OVERRIDE, TARN_TRANSPORTER_OVERRIDE)

    // --- The stream device's user client.
    void FWARefOpen();
    void FWARefClose();
    // The audio (data type 0 or 0x40) or MIDI (0x80) device on the stream device exists while a stream object of
    // its kind counts on it; other data types count nothing.
    void incrementFWAAudioDeviceRefCount(UInt32 streamType);
    void decrementFWAAudioDeviceRefCount(UInt32 streamType);
    void incrementFWALocalRefCount();
    void decrementFWALocalRefCount();
    OSStatus AllocateBandwidth();
    OSStatus ReleaseBandwidth();
    // What the running output holds in this bus generation becomes what its streams need now (their speeds
    // changed): the difference is taken from the resource manager or given back to it. A refusal keeps what was
    // held. Without bandwidth held now nothing happens: the next start counts afresh.
    OSStatus RecountBandwidth();
    // The lowest isochronous id not in use in that direction, now in use.
    UInt32 allocateUnusedIsochId(bool input);

    // --- The computer's streams (CPCStreamBookkeeping.cpp). Directions: true input, false output.
    // Creates the sub-sequence a plug of the computer needs, with whatever stream and sequence it lacks; answers
    // the stream's isochronous id and reports the sequence, channel and sub-sequence settled on. kNoStreamNumber for
    // an id leaves the choice to the transporter. An output MIDI sequence follows the audio sequences of a stream
    // that carries audio (stream 0 gets placeholder audio first when it has none). outChannel is required (1011).
    UInt32 CreateNewStream(bool input, UInt32 seqType, UInt32 dataType, unsigned int isochID, unsigned int sequence,
                           unsigned int subSequence, unsigned int sampleRate, unsigned int channel,
                           UInt32* outSequence, UInt32* outChannel, UInt32* outSubSequence,
                           const std::string& endpointID, const std::string& name);
    // Removes what the plug (input, seqType, isochID, sequence, subSequence) created: its sub-sequence, and the
    // sequence, sequence type and stream it leaves empty, releasing an output stream's channel with its last
    // sequence. The streams of every other plug stay. An output clock plug holds no sub-sequence of its own: its
    // stream's placeholder sub-sequences go when nothing else is left in the stream.
    void DestroyStream(bool input, UInt32 seqType, unsigned int isochID, unsigned int sequence,
                       unsigned int subSequence);
    // An output stream that no plug of the computer uses any more: destroyed when all it holds is its placeholder
    // sub-sequences, releasing its channel.
    void DestroyUnusedOutputStream(UInt32 isochID);
    // A receive stream that carries only the SYT time stamps the computer locks to: 0, or 4103 when it cannot
    // be made.
    OSStatus AddDummyIsochStreamIn(unsigned int isochID, unsigned int channel);
    // The two placeholder audio sub-sequences "Unconnected 1" and "Unconnected 2" (sequences 0 and 1) on output
    // stream 0, or on the given stream.
    OSStatus AddDummyAudioStreamOut();
    void AddDummyAudioStreamOut(UInt32 isochID, UInt32 channel, unsigned int sampleRate, BusResourceTracker* tracker);
    SubSequence* buildIsochMapStructure(bool input, UInt32 isochID, UInt32 channel, UInt32 seqType, UInt32 sequence,
                                        UInt32 seqNumber, UInt32 subSequence, UInt32 dataType,
                                        unsigned int sampleRate, BusResourceTracker* tracker,
                                        const std::string& endpointID, const std::string& name);
    // Destroys the sub-sequences whose valid flag is clear (all with force) and every sequence, sequence type and
    // stream left empty; the direction's id set then holds the ids still in use.
    void pruneIsochMapStructure(bool input, bool force);
    UInt32 findMIDISequenceForNewSubSeq(UInt32 seqType, unsigned int isochID);

    // The isochronous ids of the output streams, in id order.
    std::vector<UInt32> outputIsochIDs() const;
    // Lookups: 0 and the object, or 4098.
    OSStatus getIsochChannel(bool input, UInt32 isochID, IsochChannelSequences** out);
    OSStatus getDataType(bool input, UInt32 isochID, UInt32 seqType, SequenceDataType** out);
    OSStatus getSequence(bool input, UInt32 isochID, UInt32 seqType, UInt32 sequence, Sequence** out);
    OSStatus getSubSequence(bool input, UInt32 isochID, UInt32 seqType, UInt32 sequence, UInt32 subSequence,
                            SubSequence** out);

    // Prints the create and destroy counts of the stream objects.
    static void debug();

    // Where an output stream goes when another bus client took its channel in the second a bus reset gave: the
    // computer's device decides, as for every device's output, and moves the inputs that hear the stream with it.
    class ChannelMoves {
    public:
        virtual ~ChannelMoves() = default;
        // A channel taken at the resource manager in that generation: 0 and the channel; kFWNoChannelFreeErr when
        // none is left, or the bus's status.
        virtual OSStatus takeReplacementChannel(UInt32 generation, UInt32* channel) = 0;
        // The output stream of that isochronous id sends on `channel` from now on.
        virtual void outputStreamMoved(UInt32 isochID, UInt32 channel) = 0;
    };
    // Who decides (borrowed); without one, the lowest channel the resource manager shows free, and nobody is told.
    void setChannelMoves(ChannelMoves* moves) { m_channelMoves = moves; }

    // Moves the output streams of a tracker to another channel on the stream device (1015 when it refuses).
    void moveOutputStreams(BusResourceTracker* tracker, UInt32 channel);
    // For a tracker whose channel another client took: the replacement taken, and the stream moved.
    OSStatus takeReplacementChannel(UInt32 generation, UInt32* channel);
    void outputStreamMoved(UInt32 isochID, UInt32 channel);

    // The trackers of the output streams' channels, and the bandwidth units held in that bus generation.
    const BusResourceTrackerContainer& resourceTrackers() const { return *m_resourceTrackers; }
    UInt32 bandwidthUnitsHeldIn(UInt32 generation) const {
        return m_bandwidthAllocated && m_bandwidthGeneration == generation ? m_bandwidthUnits : 0;
    }

    // For the stream objects.
    IVelmor1394StreamDeviceInterface** streamDevice() const { return m_streamDevice; }
    C1394Bus* bus() const { return m_bus; }
    OpaqueV1394AudioDeviceRef* audioDevice() const { return m_audioDevice; }
    OpaqueV1394MIDIDeviceRef* midiDevice() const { return m_midiDevice; }
    UInt32 outputSpeed() const { return m_outputSpeed; }
    std::set<UInt32>& isochIds(bool input) { return m_isochIds[side(input)]; }

private:
    static int side(bool input) { return input ? 0 : 1; }
    using StreamMap = std::map<UInt32, std::unique_ptr<IsochChannelSequences>>;
    StreamMap& streams(bool input) { return m_isochMap[side(input)]; }
    // The ids a direction has in use: its streams', and for outputs those of trackers still holding a channel.
    void rebuildIsochIds(bool input);
    // Destroys the sequence when it has no sub-sequence left, then the sequence type and the stream when they are
    // left empty.
    void removeEmptyParents(bool input, UInt32 isochID, UInt32 seqType, UInt32 sequence);
    // Destroys an output stream whose sub-sequences are all placeholders.
    void removePlaceholderOnlyStream(UInt32 isochID);
    // Destroys the receive streams made only to carry the SYT time stamps of a channel other than `kept`: they
    // carry nothing else, and a stream left behind would keep its id and its rate of 0 for the next plug asked at
    // that id.
    void removeTimeStampOnlyStreamsIn(UInt32 kept);
    // Whether every output stream's channel is held at the resource manager in the current bus generation.
    bool outputChannelsHeld();
    // The allocation units the output streams need at their speeds, their sequence counts and the sample rate.
    OSStatus outputBandwidthNeeded(UInt32* total);
    // Whether output bandwidth is held in the current bus generation.
    bool holdsBandwidthNow();
    // The output streams' channels, then their bandwidth, in one bus generation: a bus reset in the middle makes the
    // taking start again in the new one (RideOutResets.h). The first failure otherwise.
    OSStatus takeOutputResources();

    StreamMap m_isochMap[2];
    std::unique_ptr<BusResourceTrackerContainer> m_resourceTrackers;
    std::set<UInt32> m_isochIds[2];
    C1394Bus* m_bus;
    std::string m_nickName = "Streaming Driver Nick Name";
    // The speed, in Mbit/s, each new tracker records for its stream.
    UInt32 m_outputSpeed = 400;
    TransporterModelID m_modelID = {0, 0};
    OpaqueV1394AudioDeviceRef* m_audioDevice = nullptr;
    OpaqueV1394MIDIDeviceRef* m_midiDevice = nullptr;
    UInt32 m_audioDeviceRefCount = 0;
    UInt32 m_midiDeviceRefCount = 0;
    UInt32 m_sampleRate = 48000;
    bool m_audioRunning = false;
    bool m_midiRunning = false;
    bool m_bandwidthAllocated = false;
    UInt32 m_bandwidthGeneration = VelmorTarn::kNoGeneration;
    UInt32 m_bandwidthUnits = 0;
    UInt32 m_openCount = 0;
    UInt32 m_localRefCount = 0;
    UInt64 m_guid = 0;
    IOCFPlugInInterface** m_plugInInterface = nullptr;
    IVelmor1394StreamDeviceInterface** m_streamDevice = nullptr;
    ChannelMoves* m_channelMoves = nullptr;
};
