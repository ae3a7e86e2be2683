#include "FakeTransporter.h"

#include <cstdio>
#include <type_traits>

#include "MacErrors.h"

namespace tarn_test {

namespace {

std::string sideName(bool input) { return input ? "in" : "out"; }

template <class... Values>
std::string join(const Values&... values) {
    std::string text;
    auto add = [&text](const auto& value) {
        if (!text.empty()) text += ",";
        if constexpr (std::is_convertible_v<decltype(value), std::string>) {
            text += value;
        } else {
            text += std::to_string(value);
        }
    };
    (add(values), ...);
    return text;
}

}  // namespace

FakeTransporter::FakeTransporter() = default;

FakeTransporter::FakeTransporter(bool* destroyed) : m_destroyed(destroyed) {}

FakeTransporter::~FakeTransporter() {
    if (m_destroyed != nullptr) *m_destroyed = true;
}

// --- Scripting ---

FakeStream& FakeTransporter::addStream(bool input, std::vector<UInt32> sequenceTypes) {
    FakeStream& added = side(input).emplace_back();
    added.sequenceTypes = std::move(sequenceTypes);
    return added;
}

FakeStream& FakeTransporter::stream(bool input, UInt32 index) { return side(input).at(index); }

void FakeTransporter::removeLastStream(bool input) { side(input).pop_back(); }

void FakeTransporter::setSequences(bool input, UInt32 streamIndex, UInt32 type, UInt32 count,
                                   UInt32 subsequencesEach) {
    std::vector<FakeSequence>& sequences = stream(input, streamIndex).sequences[type];
    sequences.assign(count, FakeSequence{});
    for (UInt32 k = 0; k < count; ++k) {
        sequences[k].number = k;
        sequences[k].subsequences.assign(subsequencesEach, 0);
        for (UInt32 j = 0; j < subsequencesEach; ++j) sequences[k].subsequences[j] = j;
    }
}

void FakeTransporter::setSubsequences(bool input, UInt32 streamIndex, UInt32 type, UInt32 sequenceIndex,
                                      UInt32 count) {
    sequence(input, streamIndex, type, sequenceIndex).subsequences.resize(count, 0);
}

FakeSequence& FakeTransporter::sequence(bool input, UInt32 streamIndex, UInt32 type, UInt32 index) {
    return stream(input, streamIndex).sequences.at(type).at(index);
}

void FakeTransporter::fail(std::string_view operation, OSStatus status, int times) {
    m_failures[std::string(operation)] = Failure{status, times};
}

void FakeTransporter::clearFailures() { m_failures.clear(); }

// --- The record ---

OSStatus FakeTransporter::record(std::string_view operation, bool changes, std::string arguments) const {
    m_log.push_back(Call{std::string(operation), std::string(operation) + "(" + arguments + ")", changes});
    const auto found = m_failures.find(operation);
    if (found == m_failures.end() || found->second.remaining == 0) return noErr;
    if (found->second.remaining > 0) --found->second.remaining;
    return found->second.status;
}

std::vector<std::string> FakeTransporter::log() const {
    std::vector<std::string> texts;
    for (const Call& call : m_log) {
        if (call.changes) texts.push_back(call.text);
    }
    return texts;
}

std::vector<std::string> FakeTransporter::log(std::initializer_list<std::string_view> operations) const {
    std::vector<std::string> texts;
    for (const Call& call : m_log) {
        for (std::string_view operation : operations) {
            if (call.operation == operation) texts.push_back(call.text);
        }
    }
    return texts;
}

int FakeTransporter::count(std::string_view operation) const {
    int calls = 0;
    for (const Call& call : m_log) calls += call.operation == operation ? 1 : 0;
    return calls;
}

void FakeTransporter::clearLog() { m_log.clear(); }

FakeStream* FakeTransporter::findStream(bool input, UInt32 index) {
    std::vector<FakeStream>& streams = side(input);
    return index < streams.size() ? &streams[index] : nullptr;
}

std::vector<FakeSequence>* FakeTransporter::findSequences(bool input, UInt32 streamIndex, UInt32 type) {
    FakeStream* found = findStream(input, streamIndex);
    if (found == nullptr) return nullptr;
    const auto sequences = found->sequences.find(type);
    return sequences == found->sequences.end() ? nullptr : &sequences->second;
}

FakeSequence* FakeTransporter::findSequence(bool input, UInt32 streamIndex, UInt32 type, UInt32 index) {
    std::vector<FakeSequence>* sequences = findSequences(input, streamIndex, type);
    return sequences != nullptr && index < sequences->size() ? &(*sequences)[index] : nullptr;
}

// --- Identity and names ---

OSStatus FakeTransporter::GetModelID(UInt32 which, TransporterModelID* id) {
    if (OSStatus status = record("GetModelID", false, join(which))) return status;
    constexpr UInt32 kUnitDirectoryModelID = 5;
    if (which != kUnitDirectoryModelID || !hasModelID) return paramErr;
    *id = modelID;
    return noErr;
}

OSStatus FakeTransporter::EnumerateNameStrings(std::map<unsigned int, std::string>& out) {
    if (OSStatus status = record("EnumerateNameStrings", false)) return status;
    for (const auto& [id, value] : names) out[id] = "Name " + std::to_string(id);
    return noErr;
}

OSStatus FakeTransporter::GetNameString(unsigned int id, std::string& value) {
    if (OSStatus status = record("GetNameString", false, join(id))) return status;
    const auto found = names.find(id);
    if (found == names.end()) return resNotFound;
    value = found->second;
    return noErr;
}

OSStatus FakeTransporter::SetNameString(unsigned int id, const std::string& value) {
    if (OSStatus status = record("SetNameString", true, join(id, value))) return status;
    names[id] = value;
    return noErr;
}

// --- Speeds and streaming ---

OSStatus FakeTransporter::GetMaxSpeed(UInt32* speed) {
    if (OSStatus status = record("GetMaxSpeed", false)) return status;
    *speed = maxSpeed;
    return noErr;
}

UInt32 FakeTransporter::GetMaxBusSpeedToDevice() {
    record("GetMaxBusSpeedToDevice", false);
    return maxSpeedToDevice;
}

OSStatus FakeTransporter::GetMaxIsochChannels(bool input, UInt32* count) {
    if (OSStatus status = record("GetMaxIsochChannels", false, sideName(input))) return status;
    *count = static_cast<UInt32>(side(input).size());
    return noErr;
}

OSStatus FakeTransporter::IsRunning(bool input, bool* isRunning) {
    if (OSStatus status = record("IsRunning", false, sideName(input))) return status;
    *isRunning = running[input ? 1 : 0];
    return noErr;
}

OSStatus FakeTransporter::Start(bool input) {
    if (OSStatus status = record("Start", true, sideName(input))) return status;
    running[input ? 1 : 0] = true;
    return noErr;
}

OSStatus FakeTransporter::Stop(bool input) {
    if (OSStatus status = record("Stop", true, sideName(input))) return status;
    running[input ? 1 : 0] = false;
    return noErr;
}

OSStatus FakeTransporter::GetSYTSynchChannel(UInt32* channel) {
    if (OSStatus status = record("GetSYTSynchChannel", false)) return status;
    *channel = sytChannel;
    return noErr;
}

OSStatus FakeTransporter::SetSYTSynchChannel(UInt32 channel) {
    if (OSStatus status = record("SetSYTSynchChannel", true, join(channel))) return status;
    sytChannel = channel;
    return noErr;
}

// --- Output stream parameters ---

#define FAKE_OUTPUT_PARAMETER(Getter, Setter, field)                                           \
    OSStatus FakeTransporter::Getter(UInt32 index, UInt32* value) {                            \
        if (OSStatus status = record(#Getter, false, join(index))) return status;             \
        FakeStream* found = findStream(false, index);                                          \
        if (found == nullptr) return paramErr;                                                 \
        *value = found->field;                                                                 \
        return noErr;                                                                          \
    }                                                                                          \
    OSStatus FakeTransporter::Setter(UInt32 index, UInt32 value) {                             \
        if (OSStatus status = record(#Setter, true, join(index, value))) return status;       \
        FakeStream* found = findStream(false, index);                                          \
        if (found == nullptr) return paramErr;                                                 \
        found->field = value;                                                                  \
        return noErr;                                                                          \
    }

FAKE_OUTPUT_PARAMETER(GetOutputSpeed, SetOutputSpeed, speed)
FAKE_OUTPUT_PARAMETER(GetOutputMaxDataBlocks, SetOutputMaxDataBlocks, maxDataBlocks)
FAKE_OUTPUT_PARAMETER(GetOutputOverhead, SetOutputOverhead, overhead)
FAKE_OUTPUT_PARAMETER(GetOutputTransferDelay, SetOutputTransferDelay, transferDelay)

#undef FAKE_OUTPUT_PARAMETER

OSStatus FakeTransporter::GetOutputSamplePeriod(UInt32 index, UInt32* period) {
    if (OSStatus status = record("GetOutputSamplePeriod", false, join(index))) return status;
    FakeStream* found = findStream(false, index);
    if (found == nullptr) return paramErr;
    *period = found->samplePeriod;
    return noErr;
}

OSStatus FakeTransporter::GetSYTDelay(UInt32 index, UInt32* delay) {
    if (OSStatus status = record("GetSYTDelay", false, join(index))) return status;
    FakeStream* found = findStream(false, index);
    if (found == nullptr) return paramErr;
    *delay = found->sytDelay;
    return noErr;
}

OSStatus FakeTransporter::AdjustInputPhase(UInt32 index, const TransporterPhaseInfo* info) {
    if (info == nullptr) return record("AdjustInputPhase", true, join(index));
    // The stream, then the record's case, period, sender's SYT delay and the two transfer delays.
    return record("AdjustInputPhase", true,
                  join(index, info->clockCase, info->period, info->senderSytDelay, info->transferDelay,
                       info->transferDelay2));
}

// --- Per-stream parameters ---

OSStatus FakeTransporter::GetIsochChannel(bool input, UInt32 index, UInt32* channel) {
    if (OSStatus status = record("GetIsochChannel", false, join(sideName(input), index))) return status;
    FakeStream* found = findStream(input, index);
    if (found == nullptr) return paramErr;
    *channel = found->channel;
    return noErr;
}

OSStatus FakeTransporter::SetIsochChannel(bool input, UInt32 index, UInt32 channel) {
    if (OSStatus status = record("SetIsochChannel", true, join(sideName(input), index, channel))) return status;
    FakeStream* found = findStream(input, index);
    if (found == nullptr) return paramErr;
    found->channel = channel;
    return noErr;
}

OSStatus FakeTransporter::GetEventTypeList(bool input, UInt32 index, std::vector<UInt32>& types) {
    if (OSStatus status = record("GetEventTypeList", false, join(sideName(input), index))) return status;
    FakeStream* found = findStream(input, index);
    if (found == nullptr) return paramErr;
    types = found->eventTypeList;
    return noErr;
}

OSStatus FakeTransporter::GetSFCList(bool input, UInt32 index, std::vector<UInt32>& rates) {
    if (OSStatus status = record("GetSFCList", false, join(sideName(input), index))) return status;
    FakeStream* found = findStream(input, index);
    if (found == nullptr) return paramErr;
    rates = found->sfcList;
    return noErr;
}

OSStatus FakeTransporter::GetEventType(bool input, UInt32 index, UInt32* type) {
    if (OSStatus status = record("GetEventType", false, join(sideName(input), index))) return status;
    FakeStream* found = findStream(input, index);
    if (found == nullptr) return paramErr;
    *type = found->eventType;
    return noErr;
}

OSStatus FakeTransporter::SetEventType(bool input, UInt32 index, UInt32 type) {
    if (OSStatus status = record("SetEventType", true, join(sideName(input), index, type))) return status;
    FakeStream* found = findStream(input, index);
    if (found == nullptr) return paramErr;
    found->eventType = type;
    return noErr;
}

OSStatus FakeTransporter::GetSFC(bool input, UInt32 index, UInt32* rate) {
    if (OSStatus status = record("GetSFC", false, join(sideName(input), index))) return status;
    FakeStream* found = findStream(input, index);
    if (found == nullptr) return paramErr;
    *rate = found->sfc;
    return noErr;
}

OSStatus FakeTransporter::SetSFC(bool input, UInt32 index, UInt32 rate) {
    if (OSStatus status = record("SetSFC", true, join(sideName(input), index, rate))) return status;
    FakeStream* found = findStream(input, index);
    if (found == nullptr) return paramErr;
    found->sfc = rate;
    return noErr;
}

// --- Sequences and sub-sequences ---

OSStatus FakeTransporter::GetSequenceTypeList(bool input, UInt32 index, std::vector<UInt32>& types) {
    if (OSStatus status = record("GetSequenceTypeList", false, join(sideName(input), index))) return status;
    FakeStream* found = findStream(input, index);
    if (found == nullptr) return paramErr;
    types = found->sequenceTypes;
    return noErr;
}

OSStatus FakeTransporter::GetMaxSequences(bool input, UInt32 index, UInt32 type, UInt32* max) {
    if (OSStatus status = record("GetMaxSequences", false, join(sideName(input), index, type))) return status;
    std::vector<FakeSequence>* sequences = findSequences(input, index, type);
    *max = sequences == nullptr ? 0 : static_cast<UInt32>(sequences->size());
    return noErr;
}

OSStatus FakeTransporter::GetNumSequences(bool input, UInt32 index, UInt32 type, UInt32* count) {
    if (OSStatus status = record("GetNumSequences", false, join(sideName(input), index, type))) return status;
    if (findStream(input, index) == nullptr) return paramErr;
    std::vector<FakeSequence>* sequences = findSequences(input, index, type);
    *count = sequences == nullptr ? 0 : static_cast<UInt32>(sequences->size());
    return noErr;
}

OSStatus FakeTransporter::SetNumSequences(bool input, UInt32 index, UInt32 type, UInt32 count) {
    if (OSStatus status = record("SetNumSequences", true, join(sideName(input), index, type, count))) return status;
    FakeStream* found = findStream(input, index);
    if (found == nullptr) return paramErr;
    found->sequences[type].resize(count);
    return noErr;
}

OSStatus FakeTransporter::GetSequenceDataTypeList(bool input, UInt32 index, UInt32 type, UInt32 sequenceIndex,
                                                  std::vector<UInt32>& dataTypes) {
    if (OSStatus status = record("GetSequenceDataTypeList", false, join(sideName(input), index, type, sequenceIndex))) {
        return status;
    }
    FakeStream* found = findStream(input, index);
    if (found == nullptr || findSequence(input, index, type, sequenceIndex) == nullptr) return paramErr;
    dataTypes = found->dataTypeList;
    return noErr;
}

OSStatus FakeTransporter::GetSequenceDataType(bool input, UInt32 index, UInt32 type, UInt32 sequenceIndex,
                                              UInt32* dataType) {
    if (OSStatus status = record("GetSequenceDataType", false, join(sideName(input), index, type, sequenceIndex))) {
        return status;
    }
    FakeSequence* found = findSequence(input, index, type, sequenceIndex);
    if (found == nullptr) return paramErr;
    *dataType = found->dataType;
    return noErr;
}

OSStatus FakeTransporter::SetSequenceDataType(bool input, UInt32 index, UInt32 type, UInt32 sequenceIndex,
                                              UInt32 dataType) {
    if (OSStatus status =
            record("SetSequenceDataType", true, join(sideName(input), index, type, sequenceIndex, dataType))) {
        return status;
    }
    FakeSequence* found = findSequence(input, index, type, sequenceIndex);
    if (found == nullptr) return paramErr;
    found->dataType = dataType;
    return noErr;
}

OSStatus FakeTransporter::GetSequenceNumber(bool input, UInt32 index, UInt32 type, UInt32 sequenceIndex,
                                            UInt32* number) {
    if (OSStatus status = record("GetSequenceNumber", false, join(sideName(input), index, type, sequenceIndex))) {
        return status;
    }
    FakeSequence* found = findSequence(input, index, type, sequenceIndex);
    if (found == nullptr) return paramErr;
    *number = found->number;
    return noErr;
}

OSStatus FakeTransporter::SetSequenceNumber(bool input, UInt32 index, UInt32 type, UInt32 sequenceIndex,
                                            UInt32 number) {
    if (OSStatus status = record("SetSequenceNumber", true, join(sideName(input), index, type, sequenceIndex, number))) {
        return status;
    }
    FakeSequence* found = findSequence(input, index, type, sequenceIndex);
    if (found == nullptr) return paramErr;
    found->number = number;
    return noErr;
}

OSStatus FakeTransporter::GetMaxSubsequences(bool input, UInt32 index, UInt32 type, UInt32 sequenceIndex,
                                             UInt32* max) {
    if (OSStatus status = record("GetMaxSubsequences", false, join(sideName(input), index, type, sequenceIndex))) {
        return status;
    }
    FakeSequence* found = findSequence(input, index, type, sequenceIndex);
    if (found == nullptr) return paramErr;
    *max = static_cast<UInt32>(found->subsequences.size());
    return noErr;
}

OSStatus FakeTransporter::GetNumSubsequences(bool input, UInt32 index, UInt32 type, UInt32 sequenceIndex,
                                             UInt32* count) {
    if (OSStatus status = record("GetNumSubsequences", false, join(sideName(input), index, type, sequenceIndex))) {
        return status;
    }
    FakeSequence* found = findSequence(input, index, type, sequenceIndex);
    if (found == nullptr) return paramErr;
    *count = static_cast<UInt32>(found->subsequences.size());
    return noErr;
}

OSStatus FakeTransporter::SetNumSubsequences(bool input, UInt32 index, UInt32 type, UInt32 sequenceIndex,
                                             UInt32 count) {
    if (OSStatus status =
            record("SetNumSubsequences", true, join(sideName(input), index, type, sequenceIndex, count))) {
        return status;
    }
    FakeSequence* found = findSequence(input, index, type, sequenceIndex);
    if (found == nullptr) return paramErr;
    found->subsequences.resize(count, 0);
    return noErr;
}

OSStatus FakeTransporter::GetSubsequenceNumber(bool input, UInt32 index, UInt32 type, UInt32 sequenceIndex,
                                               UInt32 subsequence, UInt32* number) {
    if (OSStatus status = record("GetSubsequenceNumber", false,
                                 join(sideName(input), index, type, sequenceIndex, subsequence))) {
        return status;
    }
    FakeSequence* found = findSequence(input, index, type, sequenceIndex);
    if (found == nullptr || subsequence >= found->subsequences.size()) return paramErr;
    *number = found->subsequences[subsequence];
    return noErr;
}

OSStatus FakeTransporter::SetSubsequenceNumber(bool input, UInt32 index, UInt32 type, UInt32 sequenceIndex,
                                               UInt32 subsequence, UInt32 number) {
    if (OSStatus status = record("SetSubsequenceNumber", true,
                                 join(sideName(input), index, type, sequenceIndex, subsequence, number))) {
        return status;
    }
    FakeSequence* found = findSequence(input, index, type, sequenceIndex);
    if (found == nullptr || subsequence >= found->subsequences.size()) return paramErr;
    found->subsequences[subsequence] = number;
    return noErr;
}

OSStatus FakeTransporter::GetSequenceInfo(bool input, UInt32 index, UInt32 type, UInt32 sequenceIndex,
                                          UInt32 subsequence, UInt32 size, void*) {
    if (OSStatus status = record("GetSequenceInfo", false,
                                 join(sideName(input), index, type, sequenceIndex, subsequence, size))) {
        return status;
    }
    return unimpErr;
}

OSStatus FakeTransporter::SetSequenceInfo(bool input, UInt32 index, UInt32 type, UInt32 sequenceIndex,
                                          UInt32 subsequence, UInt32 size, const void*) {
    if (OSStatus status = record("SetSequenceInfo", true,
                                 join(sideName(input), index, type, sequenceIndex, subsequence, size))) {
        return status;
    }
    return unimpErr;
}

std::string FakeTransporter::getPlugHALID(bool input, UInt32 kind, UInt32 sequenceIndex, UInt32 subsequence,
                                          UInt32 index) {
    record("getPlugHALID", false, join(sideName(input), kind, sequenceIndex, subsequence, index));
    char text[40];
    std::snprintf(text, sizeof text, "{%08x-%04x-%04x-%04x-%012x}", input ? 1u : 0u, kind & 0xFFFFu,
                  sequenceIndex & 0xFFFFu, subsequence & 0xFFFFu, index);
    return text;
}

// --- Open state, identity, HAL properties ---

OSStatus FakeTransporter::GetGUID(UInt64* value) const {
    if (OSStatus status = record("GetGUID", false)) return status;
    *value = guid;
    return noErr;
}

bool FakeTransporter::IsOpen() const { return openCount > 0; }

OSStatus FakeTransporter::Open() {
    if (OSStatus status = record("Open", true)) return status;
    ++openCount;
    return noErr;
}

OSStatus FakeTransporter::Close() {
    if (OSStatus status = record("Close", true)) return status;
    if (openCount > 0) --openCount;
    return noErr;
}

bool FakeTransporter::IsOnline() const { return online; }

OSStatus FakeTransporter::GetNodeID(UInt16* node, UInt32* busGeneration) const {
    if (OSStatus status = record("GetNodeID", false)) return status;
    *node = nodeID;
    if (busGeneration != nullptr) *busGeneration = generation;
    return noErr;
}

std::vector<char> FakeTransporter::GetHALPropertyList() const {
    record("GetHALPropertyList", false);
    std::string text = "<PropertyList>";
    for (const auto& [name, value] : halProperties) text += "<name>" + name + "</name>";
    text += "</PropertyList>";
    return {text.begin(), text.end()};
}

OSStatus FakeTransporter::GetHALPropertyValue(const std::string& name, std::string& value) {
    if (OSStatus status = record("GetHALPropertyValue", false, name)) return status;
    const auto found = halProperties.find(name);
    if (found == halProperties.end()) return resNotFound;
    value = found->second;
    return noErr;
}

bool FakeTransporter::SetHALProperty(const std::string& name, const std::string& value) {
    if (record("SetHALProperty", true, name + "=" + value) != noErr) return false;
    halProperties[name] = value;
    return true;
}

}  // namespace tarn_test
