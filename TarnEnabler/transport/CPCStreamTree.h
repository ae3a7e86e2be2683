// The computer's isochronous streams, one tree per direction: an IsochChannelSequences per isochronous id owns
// its stream on the stream device; it holds its sequences by type; a Sequence holds its sub-sequences; a
// SubSequence owns the audio stream or MIDI plug of one plug of the computer. Each object takes its place on
// the stream device when it is built and gives it back when it is destroyed; the owning transporter's audio and
// MIDI devices live as long as objects of their kind count on them.
//
// Data types: 0 or 0x40 audio, 0x80 MIDI, 0x1000 no audio or MIDI content (clock and placeholder streams).
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>

#include "CPCTransporter.h"
#include "TarnSentinels.h"

class CPCTransporter::IsochChannelSequences {
public:
    // Creates the stream on the stream device as soon as the channel is known (not kNoIsochChannel).
    IsochChannelSequences(bool input, unsigned int isochID, unsigned int channel, unsigned int sampleRate,
                          CPCTransporter* owner, UInt32 dataType);
    ~IsochChannelSequences();
    IsochChannelSequences(const IsochChannelSequences&) = delete;
    IsochChannelSequences& operator=(const IsochChannelSequences&) = delete;

    // Inputs answer from their own fields, outputs from their tracker.
    unsigned int getIsochChannel() const;
    void setIsochChannel(unsigned int channel);
    unsigned int getSampleRate() const;
    OSStatus setSampleRate(unsigned int rate);
    OSStatus getStreamOutputSpeed(UInt32* speed);
    OSStatus setStreamOutputSpeed(UInt32 speed);
    // Keeps the stream device's counts of audio and MIDI sequences for the stream large enough. MIDI sequences
    // count after the stream's audio ones, whichever plug type asked for them. A call the device refuses is noted
    // as the stream device's failure (StreamDeviceFailure.h) for the caller's 1015.
    OSStatus updateIsochStreamInfo(UInt32 sequence, UInt32 dataType);

    std::map<UInt32, SequenceDataType>& sequenceTypes() { return m_sequenceTypes; }
    BusResourceTracker* tracker() const { return m_tracker; }
    void setTracker(BusResourceTracker* tracker) { m_tracker = tracker; }
    OpaqueV1394IsochStreamRef* isochStreamRef() const { return m_isochStreamRef; }
    UInt32 audioSequenceCount() const { return m_audioSequenceCount; }
    bool isInput() const { return m_input; }

    static UInt32 m_createCount, m_destroyCount;

private:
    // Counts the stream on its owner for its life.
    class LocalRefGuard {
    public:
        explicit LocalRefGuard(CPCTransporter* owner);
        ~LocalRefGuard();
        LocalRefGuard(const LocalRefGuard&) = delete;
        LocalRefGuard& operator=(const LocalRefGuard&) = delete;

    private:
        CPCTransporter* m_owner;
    };

public:
    // Counts an object of a data type on its owner's audio or MIDI device for its life.
    class DeviceGuard {
    public:
        DeviceGuard(CPCTransporter* owner, UInt32 dataType);
        ~DeviceGuard();
        DeviceGuard(const DeviceGuard&) = delete;
        DeviceGuard& operator=(const DeviceGuard&) = delete;

    private:
        CPCTransporter* m_owner;
        UInt32 m_dataType;
    };

private:
    std::map<UInt32, SequenceDataType> m_sequenceTypes;
    BusResourceTracker* m_tracker = nullptr;
    LocalRefGuard m_localRef;
    UInt32 m_isochID;
    UInt32 m_channel = VelmorTarn::kNoIsochChannel;
    bool m_input;
    UInt32 m_sampleRate;
    UInt32 m_speed = 400;  // Mbit/s
    CPCTransporter* m_owner;
    OpaqueV1394IsochStreamRef* m_isochStreamRef = nullptr;
    DeviceGuard m_deviceRef;
    UInt32 m_audioSequenceCount = 0;
};

class CPCTransporter::SequenceDataType {
public:
    explicit SequenceDataType(UInt32 seqType) : m_seqType(seqType) {}
    SequenceDataType(SequenceDataType&&) = default;
    SequenceDataType& operator=(SequenceDataType&&) = default;
    ~SequenceDataType();

    UInt32 m_seqType;
    std::map<UInt32, std::unique_ptr<Sequence>> m_sequences;
};

class CPCTransporter::Sequence {
public:
    // Holds its id on the tracker (which allocates the stream's channel if it has none) for its life.
    Sequence(unsigned int id, UInt32 seqNumber, BusResourceTracker* tracker, UInt32 dataType, bool input,
             OpaqueV1394IsochStreamRef* isochStream, CPCTransporter* owner, unsigned int isochID);
    ~Sequence();
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;

    // The lowest free sub-sequence id, recorded when asked.
    unsigned int allocSubSeqID(bool record);
    void deallocSubSeqID(unsigned int id);
    void recordSubSeqID(unsigned int id) { m_subSeqIds.insert(id); }

    unsigned int id() const { return m_id; }
    UInt32 seqNumber() const { return m_seqNumber; }
    UInt32 dataType() const { return m_dataType; }
    std::map<UInt32, std::unique_ptr<SubSequence>>& subSequences() { return m_subSequences; }

    static UInt32 m_createCount, m_destroyCount;

private:
    class ResourceGuard {
    public:
        ResourceGuard(BusResourceTracker* tracker, unsigned int sequence);
        ~ResourceGuard();
        ResourceGuard(const ResourceGuard&) = delete;
        ResourceGuard& operator=(const ResourceGuard&) = delete;

    private:
        BusResourceTracker* m_tracker;
        unsigned int m_sequence;
    };

    unsigned int m_id;
    UInt32 m_seqNumber;
    std::map<UInt32, std::unique_ptr<SubSequence>> m_subSequences;
    UInt32 m_dataType;
    std::set<unsigned int> m_subSeqIds;
    // Holds the sequence's id on its stream's tracker.
    ResourceGuard m_resource;
};

class CPCTransporter::SubSequence {
public:
    // Creates the audio stream or MIDI plug of one plug of the computer on the stream device.
    SubSequence(BusResourceTracker* tracker, unsigned int subSequence, bool input, UInt32 dataType,
                CPCTransporter* owner, OpaqueV1394IsochStreamRef* isochStream, Sequence* sequence,
                const std::string& endpointID, const std::string& name);
    ~SubSequence();
    SubSequence(const SubSequence&) = delete;
    SubSequence& operator=(const SubSequence&) = delete;

    unsigned int id() const { return m_id; }
    bool isValid() const { return m_valid; }
    UInt32 dataType() const { return m_dataType; }
    // A placeholder that keeps a stream's layout while no plug of the computer uses it.
    bool isPlaceholder() const { return m_placeholder; }
    OpaqueV1394AudioStreamRef* audioStream() const { return m_audioStream; }
    OpaqueV1394MIDIPlugRef* midiPlug() const { return m_midiPlug; }
    OpaqueV1394IsochStreamRef* isochStreamRef() const { return m_isochStreamRef; }

    static UInt32 m_createCount, m_destroyCount;

private:
    bool m_input;
    bool m_valid = true;
    unsigned int m_id;
    UInt32 m_dataType;
    OpaqueV1394AudioStreamRef* m_audioStream = nullptr;
    IsochChannelSequences::DeviceGuard m_deviceRef;
    OpaqueV1394MIDIPlugRef* m_midiPlug = nullptr;
    Sequence* m_sequence;
    CPCTransporter* m_owner;
    OpaqueV1394IsochStreamRef* m_isochStreamRef;
    bool m_placeholder;
};

// The endpoint ids of the two placeholder audio sub-sequences.
inline constexpr char kPlaceholderEndpoint1[] = "ffffffff-ffff-ffff-ffff-ffffffffffff";
inline constexpr char kPlaceholderEndpoint2[] = "ffffffff-ffff-ffff-ffff-fffffffffffe";
