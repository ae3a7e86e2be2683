// The objects of the computer's stream tree and what each keeps on the stream device.
#include "CPCStreamTree.h"

#include "CFString.h"
#include "CIdGenerator.h"
#include "CPCBusResources.h"
#include "ETarnException.h"
#include "StreamDeviceFailure.h"
#include "TarnCFStringText.h"
#include "TarnSentinels.h"
#include "TarnStatus.h"
#include "TarnTrace.h"

using VelmorTarn::raise;
using VelmorTarn::ETarnParamError;
using VelmorTarn::raiseStreamDeviceFailure;

// Each counter pair follows one rule: a constructor adds to the create count as its last step and
// the destructor adds to the destroy count. A constructor that throws touches neither, so create
// minus destroy is the number of live objects of that type. No lock guards them.
UInt32 CPCTransporter::IsochChannelSequences::m_createCount = 0;
UInt32 CPCTransporter::IsochChannelSequences::m_destroyCount = 0;
UInt32 CPCTransporter::Sequence::m_createCount = 0;
UInt32 CPCTransporter::Sequence::m_destroyCount = 0;
UInt32 CPCTransporter::SubSequence::m_createCount = 0;
UInt32 CPCTransporter::SubSequence::m_destroyCount = 0;

namespace {

// A type that is neither this nor audio, such as 0x1000, passes through the functions below
// without any audio or MIDI object being made for it.
constexpr UInt32 kMIDIData = 0x80;

bool isAudio(UInt32 dataType) { return dataType == 0 || dataType == 0x40; }

}  // namespace

// --- Guards. Their releases run during teardown, which must complete: a failure there is only traced.

CPCTransporter::IsochChannelSequences::LocalRefGuard::LocalRefGuard(CPCTransporter* owner) : m_owner(owner) {
    // The guard is a member declared ahead of the device guard. If taking the device throws, this
    // count is already held by a finished member and is undone by the language.
    m_owner->incrementFWALocalRefCount();
}

CPCTransporter::IsochChannelSequences::LocalRefGuard::~LocalRefGuard() { m_owner->decrementFWALocalRefCount(); }

// When the first user's device cannot be created, the call raises before the transporter has
// counted anything. The guard then never existed, its destructor does not run, and the count stays
// balanced.
CPCTransporter::IsochChannelSequences::DeviceGuard::DeviceGuard(CPCTransporter* owner, UInt32 dataType)
    : m_owner(owner), m_dataType(dataType) {
    m_owner->incrementFWAAudioDeviceRefCount(dataType);
}

CPCTransporter::IsochChannelSequences::DeviceGuard::~DeviceGuard() {
    // A destructor may not let an exception out, or the program terminates. The transporter has
    // already cleared its device pointer and running flag before it raises for a failed disposal,
    // so the trace is all that is left to do here.
    try {
        m_owner->decrementFWAAudioDeviceRefCount(m_dataType);
    } catch (ETarnCode code) {
        TarnTrace("CPCTransporter::DeviceGuard - device release failed: %ld\n", code);
    }
}

// --- IsochChannelSequences.

CPCTransporter::IsochChannelSequences::IsochChannelSequences(bool input, unsigned int isochID, unsigned int channel,
                                                             unsigned int sampleRate, CPCTransporter* owner,
                                                             UInt32 dataType)
    : m_localRef(owner),
      m_isochID(isochID),
      m_input(input),
      m_sampleRate(sampleRate),
      m_owner(owner),
      m_deviceRef(owner, dataType) {
    // A constructor that throws never gets its destructor call, so the stream has to be disposed
    // of here. With kNoIsochChannel the call returns at once and the object starts without a
    // stream; a later setIsochChannel() then creates it.
    try {
        setIsochChannel(channel);
    } catch (...) {
        // A stream made before a later setting failed is given back; the guards undo themselves.
        if (m_isochStreamRef != nullptr) {
            IVelmor1394StreamDeviceInterface** device = m_owner->streamDevice();
            (*device)->disposeIsochStream(device, m_isochStreamRef);
        }
        // The original exception goes on to the caller unchanged, so the failed device call and
        // its status are not lost.
        throw;
    }
    ++m_createCount;
}

CPCTransporter::IsochChannelSequences::~IsochChannelSequences() {
    // What the stream carries goes before the stream itself.
    m_sequenceTypes.clear();
    // The reference is null when the object never received a channel. Otherwise the transporter's
    // user client must still be open here, which is why the transporter clears its stream maps
    // before it closes the client.
    if (m_isochStreamRef != nullptr) {
        IVelmor1394StreamDeviceInterface** device = m_owner->streamDevice();
        const IOReturn status = (*device)->disposeIsochStream(device, m_isochStreamRef);
        TarnTrace("~IsochChannelSequences() ::DisposeIsochStream() : status = %x\n", static_cast<unsigned>(status));
        m_isochStreamRef = nullptr;
    }
    ++m_destroyCount;
}

// An input keeps the channel it was told to listen on. An output's channel belongs to its bus
// resource tracker, so the tracker is asked each time and m_channel is not used for the answer. An
// output without a tracker raises.
unsigned int CPCTransporter::IsochChannelSequences::getIsochChannel() const {
    if (m_input) return m_channel;
    if (m_tracker == nullptr) raise<ETarnParamError>();
    return m_tracker->channel();
}

// Does one of two things: the first real channel creates the stream on the device and applies its
// rate and speed, and a later one moves the existing stream. Failures raise, and m_channel changes
// only after every device call has succeeded.
void CPCTransporter::IsochChannelSequences::setIsochChannel(unsigned int channel) {
    // The sentinel is ignored, not taken as a request to drop the channel: a stream on channel 5
    // stays on 5 when kNoIsochChannel is passed.
    if (channel == m_channel || channel == VelmorTarn::kNoIsochChannel) return;
    IVelmor1394StreamDeviceInterface** device = m_owner->streamDevice();
    // m_channel doubles as the mark of whether the stream has been set up, so it must not be
    // assigned before the calls below are done.
    if (m_channel == VelmorTarn::kNoIsochChannel) {
        const IOReturn status = (*device)->createIsochStream(device, channel, m_input, 0, 0, &m_isochStreamRef);
        TarnTrace("setIsochChannel() ::CreateIsochStream() : isochChan = %d input = %d audio = %d midi = %d "
                  "m_isochStreamRef = 0x%x status = %x\n",
                  channel, m_input ? 1 : 0, 0, 0,
                  static_cast<unsigned>(reinterpret_cast<uintptr_t>(m_isochStreamRef)),
                  static_cast<unsigned>(status));
        if (status != kIOReturnSuccess) {
            // Whatever the failed call wrote is dropped, so neither the constructor's cleanup nor
            // the destructor disposes of a stream that was not made.
            m_isochStreamRef = nullptr;
            raiseStreamDeviceFailure("createIsochStream", status);
        }
        // A rate of 0 means none was given; the stream then keeps whatever rate the device gave
        // it.
        if (m_sampleRate != 0) {
            const IOReturn rateStatus = (*device)->setIsochStreamSampleRate(device, m_isochStreamRef, m_sampleRate);
            TarnTrace("setIsochChannel() ::SetIsochStreamSampleRate() : sampleRate = %d status = %x\n", m_sampleRate,
                      static_cast<unsigned>(rateStatus));
            if (rateStatus != kIOReturnSuccess) raiseStreamDeviceFailure("setIsochStreamSampleRate", rateStatus);
        }
        // The speed applies to sending, so inputs skip it, as they do in setStreamOutputSpeed().
        // m_speed starts at 400, which toFWSpeed() turns into kFWSpeed400MBit.
        if (!m_input) {
            const IOReturn speedStatus =
                (*device)->setIsochStreamOutputSpeed(device, m_isochStreamRef, toFWSpeed(m_speed));
            TarnTrace("setIsochChannel() ::SetIsochStreamOutputSpeed() : speed = %d status = %x\n", m_speed,
                      static_cast<unsigned>(speedStatus));
            if (speedStatus != kIOReturnSuccess) {
                TarnTrace("CPCTransporter::IsochChannelSequences::setIsochChannel - FWASetIsochStreamOutputSpeed "
                          "failed\n");
                raiseStreamDeviceFailure("setIsochStreamOutputSpeed", speedStatus);
            }
        }
    } else {
        // Moving a stream needs one to move; the device is not called with a null reference.
        if (m_isochStreamRef == nullptr) raise<ETarnParamError>();
        const IOReturn status = (*device)->setIsochStreamChannel(device, m_isochStreamRef, channel);
        TarnTrace("setIsochChannel() ::SetIsochStreamChannel() : isochChan = %d status = %x\n", channel,
                  static_cast<unsigned>(status));
        if (status != kIOReturnSuccess) raiseStreamDeviceFailure("setIsochStreamChannel", status);
    }
    // Reached only on success, so after a refused move the field still names the channel the
    // stream was on.
    m_channel = channel;
    TarnTrace("IsochChannelSequences::setIsochChannel -> %u\n", channel);
}

// Follows the same split as getIsochChannel(): the field for inputs, the tracker for outputs, and
// an exception for an output that has no tracker yet.
unsigned int CPCTransporter::IsochChannelSequences::getSampleRate() const {
    if (m_input) return m_sampleRate;
    if (m_tracker == nullptr) raise<ETarnParamError>();
    return m_tracker->sampleRate();
}

// Sets the rate at its owner first, the field or the tracker, and then on the device stream. A
// tracker that refuses ends the call before the device is touched; otherwise the device's status
// is the result.
OSStatus CPCTransporter::IsochChannelSequences::setSampleRate(unsigned int rate) {
    if (m_input) {
        m_sampleRate = rate;
    } else {
        if (m_tracker == nullptr) raise<ETarnParamError>();
        const OSStatus status = m_tracker->setSampleRate(rate);
        if (status != 0) return status;
    }
    IVelmor1394StreamDeviceInterface** device = m_owner->streamDevice();
    const IOReturn status = (*device)->setIsochStreamSampleRate(device, m_isochStreamRef, rate);
    TarnTrace("setSampleRate() ::SetIsochStreamSampleRate() : fs = %d status = %x\n", rate,
              static_cast<unsigned>(status));
    return status;
}

OSStatus CPCTransporter::IsochChannelSequences::getStreamOutputSpeed(UInt32* speed) {
    if (speed == nullptr) return kTarnStreamNotFound;
    IVelmor1394StreamDeviceInterface** device = m_owner->streamDevice();
    // Starting from the invalid code means that a failed read which leaves it untouched yields 0
    // Mbit/s. The caller's value is written in either case, so the status has to be checked before
    // the speed is used.
    IOFWSpeed code = kFWSpeedInvalid;
    const IOReturn status = (*device)->getIsochStreamOutputSpeed(device, m_isochStreamRef, &code);
    *speed = fromFWspeed(code);
    TarnTrace("getStreamOutputSpeed() ::GetIsochStreamOutputSpeed() : speed = %d status = %x\n", *speed,
              static_cast<unsigned>(status));
    return status;
}

OSStatus CPCTransporter::IsochChannelSequences::setStreamOutputSpeed(UInt32 speed) {
    TarnTrace("CPCTransporter::IsochChannelSequences::setStreamOutputSpeed : %u\n", speed);
    // Inputs do not choose a sending speed, so the request succeeds without a device call and
    // callers need not tell the directions apart.
    if (m_input) return 0;
    IVelmor1394StreamDeviceInterface** device = m_owner->streamDevice();
    // A speed that toFWSpeed() does not know, such as 0, is sent to the device as 400 Mbit/s.
    const IOReturn status = (*device)->setIsochStreamOutputSpeed(device, m_isochStreamRef, toFWSpeed(speed));
    TarnTrace("setStreamOutputSpeed() ::SetIsochStreamOutputSpeed() : speed = %d status = %x\n", speed,
              static_cast<unsigned>(status));
    return status;
}

// Reads the device's two counts, raises the one that the given sequence needs, and writes both
// back. It never lowers a count, so calling it again for the same or a lower sequence makes no
// change.
OSStatus CPCTransporter::IsochChannelSequences::updateIsochStreamInfo(UInt32 sequence,
                                                                      UInt32 dataType) {
    IVelmor1394StreamDeviceInterface** device = m_owner->streamDevice();
    UInt32 audio = 0, midi = 0;
    const IOReturn got = (*device)->getIsochStreamInfo(device, m_isochStreamRef, nullptr, &audio, &midi);
    if (got != kIOReturnSuccess) {
        VelmorTarn::noteStreamDeviceFailure("getIsochStreamInfo", got);
        return got;
    }
    if (isAudio(dataType)) {
        // Sequences count from 0, so sequence 2 needs a count of 3. If the device already has 3 or
        // more, nothing is written.
        if (audio >= sequence + 1) return 0;
        audio = sequence + 1;
        m_audioSequenceCount = audio;
    } else if (dataType == kMIDIData) {
        // The stream device lays the MIDI sequences after the audio ones: a MIDI sequence that follows the
        // stream's audio counts from there, whichever plug type asked for it; on a stream without audio, from 0.
        const UInt32 needed = sequence >= m_audioSequenceCount ? sequence - m_audioSequenceCount + 1 : 1;
        // With two audio sequences, MIDI sequence 2 needs 2 - 2 + 1 = 1 and sequence 3 needs 2. A
        // sequence number below the audio count, such as 1, would make the unsigned subtraction
        // wrap and is therefore taken as needing 1.
        if (midi >= needed) return 0;
        midi = needed;
    } else {
        // Streams without audio or MIDI content need no room in either count, so this is a
        // success.
        return 0;
    }
    // The device takes both counts in one call. The one that did not change is passed back as it
    // was read above, or it would be overwritten.
    const IOReturn status = (*device)->setIsochStreamInfo(device, m_isochStreamRef, audio, midi);
    TarnTrace("updateIsochStreamInfo() ::SetIsochStreamInfo() : m_isochStreamRef = 0x%x isochChanID = %d input = %d "
              "audio = %d midi = %d status = %x\n",
              static_cast<unsigned>(reinterpret_cast<uintptr_t>(m_isochStreamRef)), m_isochID, m_input ? 1 : 0,
              audio, midi, static_cast<unsigned>(status));
    if (status != kIOReturnSuccess) VelmorTarn::noteStreamDeviceFailure("setIsochStreamInfo", status);
    return status;
}

// --- SequenceDataType.

CPCTransporter::SequenceDataType::~SequenceDataType() = default;

// --- Sequence.

CPCTransporter::Sequence::ResourceGuard::ResourceGuard(BusResourceTracker* tracker, unsigned int sequence)
    : m_tracker(tracker), m_sequence(sequence) {
    // A null tracker means there is nothing to hold, and the guard then does nothing at either
    // end. A real tracker must outlive the sequence, since the destructor calls it.
    if (m_tracker != nullptr) m_tracker->allocateResource(m_sequence);
}

CPCTransporter::Sequence::ResourceGuard::~ResourceGuard() {
    if (m_tracker != nullptr) m_tracker->deallocateResources(m_sequence);
}

// The stream handle and isochronous id are the stream's own: the sequence needs neither beyond its creation.
CPCTransporter::Sequence::Sequence(unsigned int id, UInt32 seqNumber, BusResourceTracker* tracker, UInt32 dataType,
                                   bool, OpaqueV1394IsochStreamRef*, CPCTransporter*, unsigned int)
    : m_id(id), m_seqNumber(seqNumber), m_dataType(dataType), m_resource(tracker, id) {
    ++m_createCount;
}

CPCTransporter::Sequence::~Sequence() {
    // The sub-sequences must go while the other members still exist: an output sub-sequence gives
    // its id back to m_subSeqIds as it is destroyed. Left to the automatic order, m_subSeqIds
    // would be gone before m_subSequences. It also removes the plugs before the tracker lets go of
    // the sequence id.
    m_subSequences.clear();
    ++m_destroyCount;
}

// Without record the id is only looked up, not reserved, so a second call can return the same one.
// A caller that means to use the id must have it recorded.
unsigned int CPCTransporter::Sequence::allocSubSeqID(bool record) {
    const unsigned int id = CIdGenerator(m_subSeqIds, record);
    TarnTrace("CPCTransporter::Sequence::allocSubSeqID subSeqId: %u\n", id);
    return id;
}

void CPCTransporter::Sequence::deallocSubSeqID(unsigned int id) { CIdDeallocID(m_subSeqIds, id); }

// --- SubSequence.

CPCTransporter::SubSequence::SubSequence(BusResourceTracker*, unsigned int subSequence, bool input, UInt32 dataType,
                                         CPCTransporter* owner, OpaqueV1394IsochStreamRef* isochStream,
                                         Sequence* sequence, const std::string& endpointID, const std::string& name)
    : m_input(input),
      m_id(subSequence),
      m_dataType(dataType),
      m_deviceRef(owner, dataType),
      m_sequence(sequence),
      m_owner(owner),
      m_isochStreamRef(isochStream),
      m_placeholder(endpointID == kPlaceholderEndpoint1 || endpointID == kPlaceholderEndpoint2) {
    // Checked before an id is recorded, so the only thing to undo is the device count, which its
    // guard member releases.
    if (isochStream == nullptr) raise<ETarnParamError>();
    // Output sub-sequence ids are recorded in their sequence, whoever chose them.
    if (!input) {
        // With kNoStreamNumber the sequence picks and records a free id. An id chosen by the
        // caller is recorded as well, so that allocSubSeqID() does not hand it out again later.
        if (m_id == VelmorTarn::kNoStreamNumber) m_id = sequence->allocSubSeqID(true);
        else sequence->recordSubSeqID(m_id);
    }

    CFStringRef cfName = TarnCFStringCreateWithText(name);
    // The trace leaves out the first character of the endpoint id; an empty id has none to skip
    // and is printed as an empty text.
    TarnTrace("CPCTransporter::SubSequence::SubSequence - guid %sName '%s'\n",
              endpointID.empty() ? "" : endpointID.c_str() + 1, name.c_str());
    IVelmor1394StreamDeviceInterface** device = owner->streamDevice();
    // A type that is neither audio nor MIDI calls no create function and keeps this success. The
    // object then exists with both its audio stream and its MIDI plug null.
    IOReturn status = kIOReturnSuccess;
    if (isAudio(dataType)) {
        // The audio stream gets the sequence id as its number, followed by that id plus one:
        // sequence 0 passes 0 and 1. SetSequenceNumber() relies on this pairing when it moves a
        // stream.
        status = (*device)->createAudioStream(device, owner->audioDevice(), input, isochStream, sequence->id(),
                                              sequence->id() + 1, cfName, &m_audioStream);
        TarnTrace("SubSequence() ::CreateAudioStream() : input = %d seqID = %d status = %x\n", input ? 1 : 0,
                  sequence->id(), static_cast<unsigned>(status));
    } else if (dataType == kMIDIData) {
        // A MIDI plug is placed by the sequence's number on the stream, not by its id, and by the
        // sub-sequence id, which has to fit in 8 bits.
        status = (*device)->createMIDIPlug(device, owner->midiDevice(), isochStream, sequence->seqNumber(),
                                           static_cast<UInt8>(m_id), input, cfName, &m_midiPlug);
        TarnTrace("SubSequence() ::CreateMIDIPlug() : input = %d seqNum = %d (seqID = %d) subNum(=subSeqId) = %d "
                  "status = %x\n",
                  input ? 1 : 0, sequence->seqNumber(), sequence->id(), m_id, static_cast<unsigned>(status));
    }
    // The name was created here and is released before the status is looked at, so that success
    // and failure both free it.
    CFRelease(cfName);
    if (status != kIOReturnSuccess) {
        // The destructor will not run after the throw, so an output's id is given back by hand.
        // The device count is undone by its guard.
        if (!input) sequence->deallocSubSeqID(m_id);
        raiseStreamDeviceFailure(isAudio(dataType) ? "createAudioStream" : "createMIDIPlug", status);
    }
    ++m_createCount;
}

CPCTransporter::SubSequence::~SubSequence() {
    TarnTrace("CPCTransporter::SubSequence::~SubSequence() SubID: %u Valid: %d %p\n", m_id, m_valid ? 1 : 0,
              static_cast<void*>(this));
    // The stream and the plug are disposed of in the destructor's body, while m_deviceRef still
    // holds the audio or MIDI device they sit on. The guard is destroyed after the body, and if it
    // was the last user, the device goes then.
    IVelmor1394StreamDeviceInterface** device = m_owner->streamDevice();
    if (m_audioStream != nullptr) {
        const IOReturn status = (*device)->disposeAudioStream(device, m_audioStream);
        TarnTrace("~SubSequence() ::DisposeAudioStream() : status = %x\n", static_cast<unsigned>(status));
        m_audioStream = nullptr;
    }
    if (m_midiPlug != nullptr) {
        const IOReturn status = (*device)->disposeMIDIPlug(device, m_midiPlug);
        TarnTrace("~SubSequence() ::FWADisposeFWAudioMIDIPlug() : status = %x\n", static_cast<unsigned>(status));
        m_midiPlug = nullptr;
    }
    // Mirrors the constructor: only output ids were recorded. The sequence must still be alive
    // here, which Sequence's destructor ensures by clearing its sub-sequences first.
    if (!m_input) m_sequence->deallocSubSeqID(m_id);
    ++m_destroyCount;
}
