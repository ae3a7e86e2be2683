// A scriptable transporter for tests of the device model and what builds on it. A test describes the device's
// streams (per direction: the sequence types each stream carries, the sequences of each type and their
// sub-sequences), its names, HAL properties and identity, makes any operation fail, and reads back the
// operations the model called.
//
// The log keeps every call in order as text: the operation's name and its arguments, directions written "in"
// and "out", e.g. "Start(in)", "SetIsochChannel(out,0,5)", "SetSYTSynchChannel(4294967295)". log() gives the
// calls that change something; log({names}) gives every call (queries too) with one of those names.
#pragma once

#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "CMetaTransporter.h"

namespace tarn_test {

inline constexpr UInt32 kNoChannel = 0xFFFFFFFF;

struct FakeSequence {
    UInt32 number = 0;                 // GetSequenceNumber
    UInt32 dataType = 0;               // GetSequenceDataType
    std::vector<UInt32> subsequences;  // one entry per sub-sequence: its GetSubsequenceNumber
};

struct FakeStream {
    std::vector<UInt32> sequenceTypes;                      // GetSequenceTypeList
    std::map<UInt32, std::vector<FakeSequence>> sequences;  // by sequence type
    UInt32 channel = kNoChannel;
    UInt32 sfc = 48000;
    std::vector<UInt32> sfcList{44100, 48000, 96000};
    std::vector<UInt32> dataTypeList{0, 0x40};
    UInt32 eventType = 0;
    std::vector<UInt32> eventTypeList{0};
    UInt32 speed = 400;
    UInt32 maxDataBlocks = 8;
    UInt32 overhead = 0;
    UInt32 transferDelay = 0;
    UInt32 samplePeriod = 0;
    UInt32 sytDelay = 0;
};

class FakeTransporter : public CMetaTransporter {
public:
    // Repeat a scripted failure on every call until cleared.
    static constexpr int kAlways = -1;

    FakeTransporter();
    // Sets *destroyed when given, so that a test can see its owner delete it.
    explicit FakeTransporter(bool* destroyed);
    ~FakeTransporter() override;

    // --- Scripting ---

    // Appends a stream to one side carrying the given sequence types, none of them with sequences yet.
    FakeStream& addStream(bool input, std::vector<UInt32> sequenceTypes);
    FakeStream& stream(bool input, UInt32 index);
    void removeLastStream(bool input);
    // count sequences of the type, each with subsequencesEach sub-sequences; sequence k gets number k.
    void setSequences(bool input, UInt32 stream, UInt32 type, UInt32 count, UInt32 subsequencesEach = 1);
    void setSubsequences(bool input, UInt32 stream, UInt32 type, UInt32 sequence, UInt32 count);
    FakeSequence& sequence(bool input, UInt32 stream, UInt32 type, UInt32 index);

    // The operation answers status (or false, or is ignored where it returns no status) the next times
    // (kAlways: until cleared).
    void fail(std::string_view operation, OSStatus status, int times = kAlways);
    void clearFailures();

    std::map<unsigned int, std::string> names{{1, "Fake Vendor"}, {2, "FakeModel"}, {5, "Fake Nick"}};
    std::map<std::string, std::string> halProperties;
    UInt64 guid = 0x0001F20000ABCDEFull;
    TransporterModelID modelID{0x4C7E15, 0xF00007};
    bool hasModelID = true;
    UInt32 maxSpeed = 400;
    UInt32 maxSpeedToDevice = 400;
    bool online = true;
    UInt16 nodeID = 0xFFC1;
    UInt32 generation = 1;
    UInt32 sytChannel = kNoChannel;
    UInt32 openCount = 0;
    bool running[2] = {false, false};  // [0] output, [1] input

    bool isRunning(bool input) const { return running[input ? 1 : 0]; }

    // --- The record ---

    std::vector<std::string> log() const;
    std::vector<std::string> log(std::initializer_list<std::string_view> operations) const;
    int count(std::string_view operation) const;
    void clearLog();

    // --- CMetaTransporter ---

    OSStatus GetModelID(UInt32 which, TransporterModelID* id) override;
    OSStatus EnumerateNameStrings(std::map<unsigned int, std::string>& out) override;
    OSStatus GetNameString(unsigned int id, std::string& value) override;
    OSStatus SetNameString(unsigned int id, const std::string& value) override;
    OSStatus GetMaxSpeed(UInt32* speed) override;
    UInt32 GetMaxBusSpeedToDevice() override;
    OSStatus GetMaxIsochChannels(bool input, UInt32* count) override;
    OSStatus IsRunning(bool input, bool* isRunning) override;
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
    OSStatus GetSequenceInfo(bool input, UInt32 stream, UInt32 type, UInt32 sequence, UInt32 subsequence,
                             UInt32 size, void* data) override;
    OSStatus SetSequenceInfo(bool input, UInt32 stream, UInt32 type, UInt32 sequence, UInt32 subsequence,
                             UInt32 size, const void* data) override;
    // A braced UUID-shaped text that spells out the arguments, so a test can see what the model asked for.
    std::string getPlugHALID(bool input, UInt32 kind, UInt32 sequence, UInt32 subsequence, UInt32 index) override;
    OSStatus GetGUID(UInt64* value) const override;
    bool IsOpen() const override;
    OSStatus Open() override;
    OSStatus Close() override;
    bool IsOnline() const override;
    OSStatus GetNodeID(UInt16* node, UInt32* busGeneration) const override;
    std::vector<char> GetHALPropertyList() const override;
    OSStatus GetHALPropertyValue(const std::string& name, std::string& value) override;
    bool SetHALProperty(const std::string& name, const std::string& value) override;

private:
    struct Call {
        std::string operation;
        std::string text;
        bool changes;
    };
    struct Failure {
        OSStatus status;
        int remaining;
    };

    // Logs the call and answers the scripted failure for it, or 0.
    OSStatus record(std::string_view operation, bool changes, std::string arguments = {}) const;
    std::vector<FakeStream>& side(bool input) { return m_streams[input ? 1 : 0]; }
    FakeStream* findStream(bool input, UInt32 stream);
    std::vector<FakeSequence>* findSequences(bool input, UInt32 stream, UInt32 type);
    FakeSequence* findSequence(bool input, UInt32 stream, UInt32 type, UInt32 sequence);

    std::vector<FakeStream> m_streams[2];
    mutable std::vector<Call> m_log;
    mutable std::map<std::string, Failure, std::less<>> m_failures;
    bool* m_destroyed = nullptr;
};

}  // namespace tarn_test
