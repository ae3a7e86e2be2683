#include "TestTransporter.h"

#include <set>
#include <stdexcept>

#include "MacErrors.h"
#include "Subject.h"
#include "TestTransporters.h"

namespace tarn_test {

namespace {

constexpr UInt32 kAudio = 0;
constexpr UInt32 kMIDI = 1;
constexpr UInt32 kStreamsPerSide = 2;
constexpr UInt32 kAudioSequences = 8;
const char* const kAllSelected = "XXXXXXXXXXXXXXXX";  // 2 streams x 8 audio channels

// Properties the transporter answers itself rather than from the script's table.
const char* const kActualSFC = "ActualSFC";
const char* const kWordClockMaster = "WordClockMaster";
const char* const kRecoverDefParams = "RecoverDefParams";

}  // namespace

CTestTransporter::CTestTransporter(C1394Bus* bus, IEEE1394DeviceObject* device, VelmorTarn::Subject* subject)
    : CTransporter(bus, device), m_subject(subject) {
    if (GetGUID(&m_guid) != noErr) m_guid = 0;
    for (bool input : {false, true}) {
        for (UInt32 s = 0; s < kStreamsPerSide; ++s) {
            m_script.addStream(input, {kAudio, kMIDI});
            m_script.setSequences(input, s, kAudio, kAudioSequences);
            m_script.setSequences(input, s, kMIDI, 1);
            m_script.sequence(input, s, kMIDI, 0).number = kAudioSequences;
        }
    }
    m_script.halProperties = {
        {"selInputChanMask", kAllSelected},
        {"selOutputChanMask", kAllSelected},
        {"IsWordClockMaster", "Off"},
    };
    m_script.guid = m_guid;
    TestTransporters::added(this);
}

CTestTransporter::~CTestTransporter() { TestTransporters::removed(this); }

OSStatus CTestTransporter::SetNameString(unsigned int id, const std::string& value) {
    return m_script.SetNameString(id, value);
}
OSStatus CTestTransporter::GetMaxSpeed(UInt32* speed) { return m_script.GetMaxSpeed(speed); }
OSStatus CTestTransporter::GetMaxIsochChannels(bool input, UInt32* count) {
    return m_script.GetMaxIsochChannels(input, count);
}
OSStatus CTestTransporter::IsRunning(bool input, bool* running) { return m_script.IsRunning(input, running); }
OSStatus CTestTransporter::Start(bool input) { return m_script.Start(input); }
OSStatus CTestTransporter::Stop(bool input) { return m_script.Stop(input); }
OSStatus CTestTransporter::GetSYTSynchChannel(UInt32* channel) { return m_script.GetSYTSynchChannel(channel); }
OSStatus CTestTransporter::SetSYTSynchChannel(UInt32 channel) { return m_script.SetSYTSynchChannel(channel); }
OSStatus CTestTransporter::GetOutputSpeed(UInt32 stream, UInt32* speed) {
    return m_script.GetOutputSpeed(stream, speed);
}
OSStatus CTestTransporter::SetOutputSpeed(UInt32 stream, UInt32 speed) {
    return m_script.SetOutputSpeed(stream, speed);
}
OSStatus CTestTransporter::GetOutputMaxDataBlocks(UInt32 stream, UInt32* blocks) {
    return m_script.GetOutputMaxDataBlocks(stream, blocks);
}
OSStatus CTestTransporter::SetOutputMaxDataBlocks(UInt32 stream, UInt32 blocks) {
    return m_script.SetOutputMaxDataBlocks(stream, blocks);
}
OSStatus CTestTransporter::GetOutputOverhead(UInt32 stream, UInt32* overhead) {
    return m_script.GetOutputOverhead(stream, overhead);
}
OSStatus CTestTransporter::SetOutputOverhead(UInt32 stream, UInt32 overhead) {
    return m_script.SetOutputOverhead(stream, overhead);
}
OSStatus CTestTransporter::GetOutputTransferDelay(UInt32 stream, UInt32* delay) {
    return m_script.GetOutputTransferDelay(stream, delay);
}
OSStatus CTestTransporter::SetOutputTransferDelay(UInt32 stream, UInt32 delay) {
    return m_script.SetOutputTransferDelay(stream, delay);
}
OSStatus CTestTransporter::GetOutputSamplePeriod(UInt32 stream, UInt32* period) {
    return m_script.GetOutputSamplePeriod(stream, period);
}
OSStatus CTestTransporter::GetSYTDelay(UInt32 stream, UInt32* delay) { return m_script.GetSYTDelay(stream, delay); }
OSStatus CTestTransporter::AdjustInputPhase(UInt32 stream, const TransporterPhaseInfo* info) {
    return m_script.AdjustInputPhase(stream, info);
}
OSStatus CTestTransporter::GetIsochChannel(bool input, UInt32 stream, UInt32* channel) {
    return m_script.GetIsochChannel(input, stream, channel);
}
OSStatus CTestTransporter::SetIsochChannel(bool input, UInt32 stream, UInt32 channel) {
    return m_script.SetIsochChannel(input, stream, channel);
}
OSStatus CTestTransporter::GetEventTypeList(bool input, UInt32 stream, std::vector<UInt32>& types) {
    return m_script.GetEventTypeList(input, stream, types);
}
OSStatus CTestTransporter::GetSFCList(bool input, UInt32 stream, std::vector<UInt32>& rates) {
    return m_script.GetSFCList(input, stream, rates);
}
OSStatus CTestTransporter::GetEventType(bool input, UInt32 stream, UInt32* type) {
    return m_script.GetEventType(input, stream, type);
}
OSStatus CTestTransporter::SetEventType(bool input, UInt32 stream, UInt32 type) {
    return m_script.SetEventType(input, stream, type);
}
OSStatus CTestTransporter::GetSFC(bool input, UInt32 stream, UInt32* rate) {
    return m_script.GetSFC(input, stream, rate);
}
OSStatus CTestTransporter::SetSFC(bool input, UInt32 stream, UInt32 rate) {
    return m_script.SetSFC(input, stream, rate);
}
OSStatus CTestTransporter::GetSequenceTypeList(bool input, UInt32 stream, std::vector<UInt32>& types) {
    return m_script.GetSequenceTypeList(input, stream, types);
}
OSStatus CTestTransporter::GetMaxSequences(bool input, UInt32 stream, UInt32 type, UInt32* max) {
    return m_script.GetMaxSequences(input, stream, type, max);
}
OSStatus CTestTransporter::GetNumSequences(bool input, UInt32 stream, UInt32 type, UInt32* count) {
    return m_script.GetNumSequences(input, stream, type, count);
}
OSStatus CTestTransporter::SetNumSequences(bool input, UInt32 stream, UInt32 type, UInt32 count) {
    return m_script.SetNumSequences(input, stream, type, count);
}
OSStatus CTestTransporter::GetSequenceDataTypeList(bool input, UInt32 stream, UInt32 type, UInt32 sequence,
                                                   std::vector<UInt32>& dataTypes) {
    return m_script.GetSequenceDataTypeList(input, stream, type, sequence, dataTypes);
}
OSStatus CTestTransporter::GetSequenceDataType(bool input, UInt32 stream, UInt32 type, UInt32 sequence,
                                               UInt32* dataType) {
    return m_script.GetSequenceDataType(input, stream, type, sequence, dataType);
}
OSStatus CTestTransporter::SetSequenceDataType(bool input, UInt32 stream, UInt32 type, UInt32 sequence,
                                               UInt32 dataType) {
    return m_script.SetSequenceDataType(input, stream, type, sequence, dataType);
}
OSStatus CTestTransporter::GetSequenceNumber(bool input, UInt32 stream, UInt32 type, UInt32 sequence,
                                             UInt32* number) {
    return m_script.GetSequenceNumber(input, stream, type, sequence, number);
}
OSStatus CTestTransporter::SetSequenceNumber(bool input, UInt32 stream, UInt32 type, UInt32 sequence,
                                             UInt32 number) {
    return m_script.SetSequenceNumber(input, stream, type, sequence, number);
}
OSStatus CTestTransporter::GetMaxSubsequences(bool input, UInt32 stream, UInt32 type, UInt32 sequence,
                                              UInt32* max) {
    return m_script.GetMaxSubsequences(input, stream, type, sequence, max);
}
OSStatus CTestTransporter::GetNumSubsequences(bool input, UInt32 stream, UInt32 type, UInt32 sequence,
                                              UInt32* count) {
    return m_script.GetNumSubsequences(input, stream, type, sequence, count);
}
OSStatus CTestTransporter::SetNumSubsequences(bool input, UInt32 stream, UInt32 type, UInt32 sequence,
                                              UInt32 count) {
    return m_script.SetNumSubsequences(input, stream, type, sequence, count);
}
OSStatus CTestTransporter::GetSubsequenceNumber(bool input, UInt32 stream, UInt32 type, UInt32 sequence,
                                                UInt32 subsequence, UInt32* number) {
    return m_script.GetSubsequenceNumber(input, stream, type, sequence, subsequence, number);
}
OSStatus CTestTransporter::SetSubsequenceNumber(bool input, UInt32 stream, UInt32 type, UInt32 sequence,
                                                UInt32 subsequence, UInt32 number) {
    return m_script.SetSubsequenceNumber(input, stream, type, sequence, subsequence, number);
}
std::string CTestTransporter::getPlugHALID(bool input, UInt32 kind, UInt32 sequence, UInt32 subsequence,
                                           UInt32 index) {
    return m_script.getPlugHALID(input, kind, sequence, subsequence, index);
}
bool CTestTransporter::IsOnline() const { return m_script.IsOnline(); }

std::vector<char> CTestTransporter::GetHALPropertyList() const {
    m_script.GetHALPropertyList();  // logged and failed like the others
    std::set<std::string> names{kActualSFC, kWordClockMaster, kRecoverDefParams};
    for (const auto& [name, value] : m_script.halProperties) names.insert(name);
    std::string text = "<PropertyList>";
    for (const std::string& name : names) text += "<name>" + name + "</name>";
    text += "</PropertyList>";
    return {text.begin(), text.end()};
}

OSStatus CTestTransporter::GetHALPropertyValue(const std::string& name, std::string& value) {
    if (name != kActualSFC || m_script.halProperties.count(name) != 0) {
        return m_script.GetHALPropertyValue(name, value);
    }
    // Measured as the rate the first output stream (else the first input stream) runs at; a node this computer
    // does not control cannot be asked.
    std::string unused;
    if (OSStatus status = m_script.GetHALPropertyValue(name, unused); status != noErr && status != resNotFound) {
        return status;
    }
    const FakeStream* first = nullptr;
    for (bool input : {false, true}) {
        try {
            if (first == nullptr) first = &m_script.stream(input, 0);
        } catch (const std::out_of_range&) {
        }
    }
    value = IsUnderControl() && first != nullptr ? std::to_string(first->sfc) : "Error";
    return noErr;
}

bool CTestTransporter::SetHALProperty(const std::string& name, const std::string& value) {
    if (!m_script.SetHALProperty(name, value)) return false;
    // Write-only properties: accepted, not kept.
    if (name == kWordClockMaster || name == kRecoverDefParams) m_script.halProperties.erase(name);
    if (name != kRecoverDefParams && m_subject != nullptr) m_subject->raiseEvent();
    return true;
}

}  // namespace tarn_test
