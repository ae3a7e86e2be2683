// The transporter of the test transporter bundle (HAL-4c7e15-00f0ff.bundle, made for the simulator's test nodes):
// a CTransporter with the real base services (ROM, address map, claim, notifications, open and close) whose
// streams, sequences, HAL properties and failures come from a script that tests change.
//
// The script is a FakeTransporter (see FakeTransporter.h): every stream, sequence and HAL property operation is
// handed to it, logged there and fails when it was told to. By default it is a plausible audio device: two
// output and two input streams, each carrying sequence types 0 (audio: 8 sequences, numbers 0-7) and 1 (MIDI:
// 1 sequence, number 8), at 48000 Hz; HAL properties "selInputChanMask" and "selOutputChanMask" with all 16
// channels selected ("XXXXXXXXXXXXXXXX"), "IsWordClockMaster" "Off", "ActualSFC" the rate of the first output
// stream (decimal; "Error" when the node is not under this computer's control; a script entry of that name
// answers instead), "WordClockMaster" and "RecoverDefParams" write-only. Every successful set raises the
// transporter's subject except "RecoverDefParams".
#pragma once

#include <string>

#include "CTransporter.h"
#include "FakeTransporter.h"

namespace VelmorTarn {
class Subject;
}

namespace tarn_test {

class CTestTransporter : public CTransporter {
public:
    CTestTransporter(C1394Bus* bus, IEEE1394DeviceObject* device, VelmorTarn::Subject* subject);
    ~CTestTransporter() override;

    FakeTransporter& script() { return m_script; }
    const FakeTransporter& script() const { return m_script; }
    VelmorTarn::Subject* subject() const { return m_subject; }
    // The GUID read at construction (0 when it could not be read).
    UInt64 guid() const { return m_guid; }
    // Puts the parameter generation where a test needs it (UpdateParameterGeneration counts from there).
    void setParameterGeneration(UInt32 generation) { m_parameterGeneration = generation; }

    // The operations the script answers.
    OSStatus SetNameString(unsigned int id, const std::string& value) override;
    OSStatus GetMaxSpeed(UInt32* speed) override;
    OSStatus GetMaxIsochChannels(bool input, UInt32* count) override;
    OSStatus IsRunning(bool input, bool* running) override;
    OSStatus Start(bool input) override;
    OSStatus Stop(bool input) override;
    OSStatus GetSYTSynchChannel(UInt32* channel) override;
    OSStatus SetSYTSynchChannel(UInt32 channel) override;
    OSStatus GetOutputSpeed(UInt32 stream, UInt32* speed) override;
    OSStatus SetOutputSpeed(UInt32 stream, UInt32 speed) override;
    OSStatus GetOutputMaxDataBlocks(UInt32 stream, UInt32* blocks) override;
    OSStatus SetOutputMaxDataBlocks(UInt32 stream, UInt32 blocks) override;
    OSStatus GetOutputOverhead(UInt32 stream, UInt32* overhead) override;
    OSStatus SetOutputOverhead(UInt32 stream, UInt32 overhead) override;
    OSStatus GetOutputTransferDelay(UInt32 stream, UInt32* delay) override;
    OSStatus SetOutputTransferDelay(UInt32 stream, UInt32 delay) override;
    OSStatus GetOutputSamplePeriod(UInt32 stream, UInt32* period) override;
    OSStatus GetSYTDelay(UInt32 stream, UInt32* delay) override;
    OSStatus AdjustInputPhase(UInt32 stream, const TransporterPhaseInfo* info) override;
    OSStatus GetIsochChannel(bool input, UInt32 stream, UInt32* channel) override;
    OSStatus SetIsochChannel(bool input, UInt32 stream, UInt32 channel) override;
    OSStatus GetEventTypeList(bool input, UInt32 stream, std::vector<UInt32>& types) override;
    OSStatus GetSFCList(bool input, UInt32 stream, std::vector<UInt32>& rates) override;
    OSStatus GetEventType(bool input, UInt32 stream, UInt32* type) override;
    OSStatus SetEventType(bool input, UInt32 stream, UInt32 type) override;
    OSStatus GetSFC(bool input, UInt32 stream, UInt32* rate) override;
    OSStatus SetSFC(bool input, UInt32 stream, UInt32 rate) override;
    OSStatus GetSequenceTypeList(bool input, UInt32 stream, std::vector<UInt32>& types) override;
    OSStatus GetMaxSequences(bool input, UInt32 stream, UInt32 type, UInt32* max) override;
    OSStatus GetNumSequences(bool input, UInt32 stream, UInt32 type, UInt32* count) override;
    OSStatus SetNumSequences(bool input, UInt32 stream, UInt32 type, UInt32 count) override;
    OSStatus GetSequenceDataTypeList(bool input, UInt32 stream, UInt32 type, UInt32 sequence,
                                     std::vector<UInt32>& dataTypes) override;
    OSStatus GetSequenceDataType(bool input, UInt32 stream, UInt32 type, UInt32 sequence,
                                 UInt32* dataType) override;
    OSStatus SetSequenceDataType(bool input, UInt32 stream, UInt32 type, UInt32 sequence,
                                 UInt32 dataType) override;
    OSStatus GetSequenceNumber(bool input, UInt32 stream, UInt32 type, UInt32 sequence, UInt32* number) override;
    OSStatus SetSequenceNumber(bool input, UInt32 stream, UInt32 type, UInt32 sequence, UInt32 number) override;
    OSStatus GetMaxSubsequences(bool input, UInt32 stream, UInt32 type, UInt32 sequence, UInt32* max) override;
    OSStatus GetNumSubsequences(bool input, UInt32 stream, UInt32 type, UInt32 sequence, UInt32* count) override;
    OSStatus SetNumSubsequences(bool input, UInt32 stream, UInt32 type, UInt32 sequence, UInt32 count) override;
    OSStatus GetSubsequenceNumber(bool input, UInt32 stream, UInt32 type, UInt32 sequence, UInt32 subsequence,
                                  UInt32* number) override;
    OSStatus SetSubsequenceNumber(bool input, UInt32 stream, UInt32 type, UInt32 sequence, UInt32 subsequence,
                                  UInt32 number) override;
    std::string getPlugHALID(bool input, UInt32 kind, UInt32 sequence, UInt32 subsequence, UInt32 index) override;
    bool IsOnline() const override;
    std::vector<char> GetHALPropertyList() const override;
    OSStatus GetHALPropertyValue(const std::string& name, std::string& value) override;
    bool SetHALProperty(const std::string& name, const std::string& value) override;

private:
    FakeTransporter m_script;
    VelmorTarn::Subject* m_subject;
    UInt64 m_guid = 0;
};

}  // namespace tarn_test
