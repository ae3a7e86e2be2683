// The computer-side transporter's answers to the transporter interface: identity and names, speeds, output
// timing, per-stream parameters and sequences, HAL properties. The computer has no registers; what it cannot do
// it answers with -108 (or -4).
#include <QUuid>
#include <new>

#include "CPCBusResources.h"
#include "CPCStreamTree.h"
#include "ETarnException.h"
#include "TarnStatus.h"
#include "TarnTrace.h"

using VelmorTarn::raise;

namespace {

// The transfer delay the computer's output streams work with, in ticks of 1/24.576 MHz.
constexpr UInt32 kTransferDelay = 9830;
// One second in the same ticks, so kTransferDelay is 9830 / 24576000 s, just under 400
// microseconds. GetOutputSamplePeriod divides this by a rate in Hz, so the two constants must stay
// in one unit.
constexpr UInt32 kTicksPerSecond = 24576000;
constexpr UInt32 kMaxSequences = 256;

const char* sideName(bool input) { return input ? "INPUT" : "OUTPUT"; }

// The names listed here and those GetHALPropertyValue answers must stay the same set: a name found
// only here would make a reader of the list run into the exception there.
constexpr char kHALPropertyList[] =
    "<?xml version=\"1.0\"?>\n<PropertyList>\n  <name>Property1</name>\n  <name>Property2</name>\n</PropertyList>\n";

}  // namespace

// --- Identity and names.

OSStatus CPCTransporter::GetModelID(UInt32 which, TransporterModelID* id) {
    // The ids 2 and 3 are valid questions answered with the zero pair; only 1 gives the stored
    // model. Any other id leaves *id untouched and gets -4.
    TransporterModelID value{0, 0};
    if (which == 1) value = m_modelID;
    else if (which != 2 && which != 3) return unimpErr;
    if (id != nullptr) *id = value;
    return 0;
}

// The keys are the ids GetNameString takes, so a new name needs an entry in both. Entries the
// caller's map holds under other keys stay.
OSStatus CPCTransporter::EnumerateNameStrings(std::map<unsigned int, std::string>& names) {
    names[1] = "ModuleVendor";
    names[2] = "ModuleModel";
    names[3] = "NodeVendor";
    names[4] = "NodeModel";
    names[5] = "NickName";
    return 0;
}

OSStatus CPCTransporter::GetNameString(unsigned int id, std::string& value) {
    switch (id) {
        case 1:
        case 3: value = "Velmor"; return 0;
        case 2: value = "Streaming Driver"; return 0;
        case 4:
        case 5: value = "Tarn Driver"; return 0;
        default: return unimpErr;
    }
}

// Every id but 5 is refused as read-only, even one GetNameString does not know.
OSStatus CPCTransporter::SetNameString(unsigned int id, const std::string& value) {
    if (id != 5) return kTarnNameReadOnly;
    m_nickName = value;
    return 0;
}

// --- Speeds and streaming state.

OSStatus CPCTransporter::GetMaxSpeed(UInt32* speed) {
    // Without a place for the answer the stream device is not asked at all, so this 0 says nothing
    // about the device. It also lets the trace below read *speed without a check.
    if (speed == nullptr) return 0;
    *speed = 0;
    // The code is converted only after a successful call. On a failure the caller gets 0 Mbit/s
    // together with the device's status, never a speed left over from before.
    IOFWSpeed code = kFWSpeedInvalid;
    const IOReturn status = (*m_streamDevice)->getMaxSpeed(m_streamDevice, &code);
    if (status == kIOReturnSuccess) *speed = fromFWspeed(code);
    TarnTrace("GetMaxSpeed() ::GetMaxSpeed() : speed = %d status = %x\n", *speed, static_cast<unsigned>(status));
    return status;
}

// Ends in an exception, not a status or a 0, so a caller that goes through the interface has to be
// ready to catch it.
UInt32 CPCTransporter::GetMaxBusSpeedToDevice() { raise<VelmorTarn::ETarnNotImplemented>(); }

// Counts the streams that exist in that direction at this moment; it is no fixed limit, and it
// changes as plugs create and destroy streams.
OSStatus CPCTransporter::GetMaxIsochChannels(bool input, UInt32* count) {
    if (count != nullptr) *count = static_cast<UInt32>(streams(input).size());
    return 0;
}

OSStatus CPCTransporter::IsRunning(bool, bool* running) {
    if (running != nullptr) *running = true;
    return 0;
}

// --- Output stream parameters.

OSStatus CPCTransporter::GetOutputSpeed(UInt32, UInt32* speed) {
    for (const auto& [id, stream] : streams(false)) {
        const OSStatus status = stream->getStreamOutputSpeed(speed);
        if (status != 0) return status;
    }
    return 0;
}

OSStatus CPCTransporter::SetOutputSpeed(UInt32 stream, UInt32 speed) {
    IsochChannelSequences* found = nullptr;
    // An output stream that does not exist counts as done: there is no speed to keep and no
    // bandwidth to recount.
    if (getIsochChannel(false, stream, &found) != 0) return 0;
    // The old speed is read before the change for two uses: an unchanged speed skips the recount,
    // and a refused recount needs it to go back.
    UInt32 before = 0;
    if (const OSStatus status = found->getStreamOutputSpeed(&before); status != 0) return status;
    if (const OSStatus status = found->setStreamOutputSpeed(speed); status != 0 || speed == before) return status;
    // A running output holds the units its streams needed at the speed they had: a lower speed takes more for the
    // same packets, a higher one less. Where the bus has no more to give, the stream keeps its speed.
    const OSStatus status = RecountBandwidth();
    // The new speed has to be set before the recount, which counts by the speeds the streams have
    // then. Going from 400 to 200, a refusal leaves the units held for 400 in place, so putting
    // 400 back makes speed and units agree again. The caller gets the recount's status, not that
    // of the restore.
    if (status != 0) found->setStreamOutputSpeed(before);
    return status;
}

// These four answer -108 without touching their arguments, so a getter's target keeps whatever the
// caller put there.
OSStatus CPCTransporter::GetOutputMaxDataBlocks(UInt32, UInt32*) { return memFullErr; }
OSStatus CPCTransporter::SetOutputMaxDataBlocks(UInt32, UInt32) { return memFullErr; }
OSStatus CPCTransporter::GetOutputOverhead(UInt32, UInt32*) { return memFullErr; }
OSStatus CPCTransporter::SetOutputOverhead(UInt32, UInt32) { return memFullErr; }

OSStatus CPCTransporter::GetOutputTransferDelay(UInt32, UInt32* delay) {
    if (delay != nullptr) *delay = kTransferDelay;
    return 0;
}

// Only the delay already in force is accepted. Writing back what GetOutputTransferDelay reported
// therefore succeeds, and every other value is refused with nothing changed.
OSStatus CPCTransporter::SetOutputTransferDelay(UInt32, UInt32 delay) {
    return delay == kTransferDelay ? 0 : unimpErr;
}

OSStatus CPCTransporter::GetOutputSamplePeriod(UInt32 stream, UInt32* period) {
    UInt32 rate = 0;
    const OSStatus status = GetSFC(false, stream, &rate);
    if (status != 0) return status;
    // A stream can exist with a rate of 0, which would make the division below divide by zero. The
    // check comes before the null test, so the state is reported even when no period is asked for.
    if (rate == 0) return kTarnBadState;
    // Whole ticks, rounded down: 48000 Hz gives exactly 512, while 44100 Hz gives 557 for 557.28.
    if (period != nullptr) *period = kTicksPerSecond / rate;
    return 0;
}

OSStatus CPCTransporter::GetSYTDelay(UInt32, UInt32* delay) {
    if (delay != nullptr) *delay = 0;
    return 0;
}

OSStatus CPCTransporter::AdjustInputPhase(UInt32, const TransporterPhaseInfo*) { return 0; }

// --- Per-stream parameters.

OSStatus CPCTransporter::GetIsochChannel(bool input, UInt32 stream, UInt32* channel) {
    IsochChannelSequences* found = nullptr;
    // The lookup's 4098 is replaced by a status of its own here and in SetIsochChannel; GetSFC and
    // the sequence methods pass the 4098 on.
    if (getIsochChannel(input, stream, &found) != 0) return kTarnNoComputerStream;
    if (channel != nullptr) *channel = found->getIsochChannel();
    return 0;
}

OSStatus CPCTransporter::SetIsochChannel(bool input, UInt32 stream, UInt32 channel) {
    IsochChannelSequences* found = nullptr;
    if (getIsochChannel(input, stream, &found) != 0) return kTarnNoComputerStream;
    found->setIsochChannel(channel);
    return 0;
}

// This method and the three after it trace the request and refuse it; lists and targets stay as
// the caller passed them.
OSStatus CPCTransporter::GetEventTypeList(bool input, UInt32 stream, std::vector<UInt32>&) {
    TarnTrace("GetEventTypeList: isInput:%s, isochID:%d", sideName(input), stream);
    return memFullErr;
}

OSStatus CPCTransporter::GetSFCList(bool input, UInt32 stream, std::vector<UInt32>&) {
    TarnTrace("GetSFCList: isInput:%s, isochID:%d ", sideName(input), stream);
    return memFullErr;
}

OSStatus CPCTransporter::GetEventType(bool input, UInt32 stream, UInt32*) {
    TarnTrace("GetEventType: isInput:%s, isochID:%d\n", sideName(input), stream);
    return memFullErr;
}

OSStatus CPCTransporter::SetEventType(bool input, UInt32 stream, UInt32 type) {
    TarnTrace("SetSequenceDataType: isInput:%s, isochID:%d, eventType:%x\n", sideName(input), stream, type);
    return memFullErr;
}

// The rate is in Hz, not a code, and GetOutputSamplePeriod relies on that for its division.
OSStatus CPCTransporter::GetSFC(bool input, UInt32 stream, UInt32* rate) {
    IsochChannelSequences* found = nullptr;
    const OSStatus status = getIsochChannel(input, stream, &found);
    if (status != 0) return status;
    if (rate != nullptr) *rate = found->getSampleRate();
    return 0;
}

OSStatus CPCTransporter::SetSFC(bool input, UInt32 stream, UInt32 rate) {
    TarnTrace("SetSFC: isInput:%s, isochID:%d, sfc:%d\n", sideName(input), stream, rate);
    IsochChannelSequences* found = nullptr;
    OSStatus status = getIsochChannel(input, stream, &found);
    if (status != 0) return status;
    status = found->setSampleRate(rate);
    // The transporter keeps one rate for both directions, so the last stream set successfully
    // decides it. A rate the stream refuses must not get here, or the two would disagree.
    if (status == 0) m_sampleRate = rate;
    return status;
}

// --- Sequences and sub-sequences.

OSStatus CPCTransporter::GetSequenceTypeList(bool input, UInt32 stream, std::vector<UInt32>& types) {
    IsochChannelSequences* found = nullptr;
    const OSStatus status = getIsochChannel(input, stream, &found);
    if (status != 0) return status;
    try {
        // The types are appended, so a caller that wants only this stream's types passes an empty
        // list.
        for (const auto& [type, sequences] : found->sequenceTypes()) types.push_back(type);
    } catch (const std::bad_alloc&) {
        // A half-filled list must not pass for a complete one. Clearing also drops entries the
        // caller had in it, and the exception becomes a status.
        types.clear();
        return kTarnDeviceUnusable;
    }
    return 0;
}

OSStatus CPCTransporter::GetMaxSequences(bool, UInt32, UInt32, UInt32* max) {
    if (max != nullptr) *max = kMaxSequences;
    return 0;
}

// A sequence type the stream lacks is the lookup's 4098, not a count of 0.
OSStatus CPCTransporter::GetNumSequences(bool input, UInt32 stream, UInt32 type, UInt32* count) {
    SequenceDataType* found = nullptr;
    const OSStatus status = getDataType(input, stream, type, &found);
    if (status != 0) return status;
    if (count != nullptr) *count = static_cast<UInt32>(found->m_sequences.size());
    return 0;
}

OSStatus CPCTransporter::SetNumSequences(bool input, UInt32 stream, UInt32 type, UInt32 count) {
    TarnTrace("SetNumSequences: isInput:%s, isochID:%d, seqType:%x, seqID:%x, numSequences:%x\n", sideName(input),
              stream, type, 0u, count);
    return memFullErr;
}

OSStatus CPCTransporter::GetSequenceDataTypeList(bool input, UInt32 stream, UInt32 type, UInt32 sequence,
                                                 std::vector<UInt32>& dataTypes) {
    Sequence* found = nullptr;
    const OSStatus status = getSequence(input, stream, type, sequence, &found);
    if (status != 0) return status;
    try {
        // One entry for each sub-sequence, with repeats kept: two MIDI sub-sequences give 0x80
        // twice.
        for (const auto& [id, sub] : found->subSequences()) dataTypes.push_back(sub->dataType());
    } catch (const std::bad_alloc&) {
        dataTypes.clear();
        return kTarnDeviceUnusable;
    }
    return 0;
}

OSStatus CPCTransporter::GetSequenceDataType(bool input, UInt32 stream, UInt32 type, UInt32 sequence,
                                             UInt32* dataType) {
    Sequence* found = nullptr;
    const OSStatus status = getSequence(input, stream, type, sequence, &found);
    if (status != 0) return status;
    if (dataType != nullptr) *dataType = found->dataType();
    return 0;
}

// Answers only whether the sequence exists, 0 or 4098; the data type passed in is not applied.
OSStatus CPCTransporter::SetSequenceDataType(bool input, UInt32 stream, UInt32 type, UInt32 sequence, UInt32) {
    Sequence* found = nullptr;
    return getSequence(input, stream, type, sequence, &found);
}

// Sequence and number are the same here, and nothing is looked up: 7 gives 7 even where no
// sequence 7 exists. GetSubsequenceNumber, by contrast, answers only for a sub-sequence it finds.
OSStatus CPCTransporter::GetSequenceNumber(bool, UInt32, UInt32, UInt32 sequence, UInt32* number) {
    if (number != nullptr) *number = sequence;
    return 0;
}

OSStatus CPCTransporter::GetMaxSubsequences(bool input, UInt32 stream, UInt32 type, UInt32 sequence, UInt32*) {
    TarnTrace("GetMaxSubsequences: isInput:%s, isochID:%d, seqType:%x, seqID:%x\n", sideName(input), stream, type,
              sequence);
    return memFullErr;
}

OSStatus CPCTransporter::GetNumSubsequences(bool, UInt32, UInt32, UInt32, UInt32* count) {
    if (count != nullptr) *count = 1;
    return 0;
}

OSStatus CPCTransporter::SetNumSubsequences(bool input, UInt32 stream, UInt32 type, UInt32 sequence, UInt32 count) {
    TarnTrace("SetNumSubsequences: isInput:%s, isochID:%d, seqType:%x, seqID:%x, numSubs:%x\n", sideName(input),
              stream, type, sequence, count);
    return memFullErr;
}

OSStatus CPCTransporter::GetSubsequenceNumber(bool input, UInt32 stream, UInt32 type, UInt32 sequence,
                                              UInt32 subsequence, UInt32* number) {
    SubSequence* found = nullptr;
    const OSStatus status = getSubSequence(input, stream, type, sequence, subsequence, &found);
    if (status != 0) return status;
    if (number != nullptr) *number = subsequence;
    return 0;
}

OSStatus CPCTransporter::GetSequenceInfo(bool, UInt32, UInt32, UInt32, UInt32, UInt32, void*) { return memFullErr; }
OSStatus CPCTransporter::SetSequenceInfo(bool, UInt32, UInt32, UInt32, UInt32, UInt32, const void*) {
    return memFullErr;
}

// --- Identity of plugs and of the node.

std::string CPCTransporter::getPlugHALID(bool, UInt32, UInt32, UInt32, UInt32) {
    // A new random id on each call, whatever the arguments: asking twice about one plug gives two
    // different ids, so a caller that needs a stable one has to keep the first.
    return QUuid::createUuid().toString(QUuid::WithBraces).toStdString();
}

OSStatus CPCTransporter::GetGUID(UInt64* guid) const {
    if (guid != nullptr) *guid = m_guid;
    return 0;
}

OSStatus CPCTransporter::GetOutputBandwidth(UInt32, UInt32*) { return 0; }
OSStatus CPCTransporter::GetOutputNumSequences(UInt32, UInt32*) { return 0; }

// Open and Close only count here and do not call the stream device. Opens nest: after two opens
// and one close the count is 1 and this still answers true.
bool CPCTransporter::IsOpen() const { return m_openCount != 0; }

OSStatus CPCTransporter::Open() {
    ++m_openCount;
    return 0;
}

// An unmatched close must not turn the count over into "open".
OSStatus CPCTransporter::Close() {
    if (m_openCount > 0) --m_openCount;
    return 0;
}

bool CPCTransporter::IsOnline() const { return true; }

OSStatus CPCTransporter::GetNodeID(UInt16*, UInt32*) const { return 0; }

// --- HAL properties: two placeholders, read-only.

std::vector<char> CPCTransporter::GetHALPropertyList() const {
    // The 1 taken off is the literal's terminating null, so the vector holds the text alone. Its
    // size is the length, and it must not be read as a C string.
    return std::vector<char>(kHALPropertyList, kHALPropertyList + sizeof kHALPropertyList - 1);
}

OSStatus CPCTransporter::GetHALPropertyValue(const std::string& name, std::string& value) {
    // Names are compared exactly, case included. An unknown one throws before value is written, so
    // a normal return means value was set.
    if (name == "Property1") value = "value1";
    else if (name == "Property2") value = "value2";
    else raise<VelmorTarn::ETarnUnknownHALProperty>();
    return 0;
}

// Throws for every name, also for the two that can be read, so no bool ever comes back.
bool CPCTransporter::SetHALProperty(const std::string&, const std::string&) {
    raise<VelmorTarn::ETarnUnknownHALProperty>();
}
