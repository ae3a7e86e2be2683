// A scriptable transporter for tests of the device model and what builds on it. A test describes the device's
// streams (per direction: the sequence types each stream carries, the sequences of each type and their
// sub-sequences), its names, HAL properties and identity, makes any operation fail, and reads back the
// operations the model called.
//
// The log keeps every call in order as text: the operation's name and the arguments it is given (not those it
// answers through), directions written "in" and "out", e.g. "Start(in)", "SetIsochChannel(out,0,5)",
// "SetSYTSynchChannel(4294967295)", "SetHALProperty(name=value)". log() gives the calls that change something
// (every operation but the Get, Is and Enumerate queries); log({names}) gives every call with one of those names.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "CMetaTransporter.h"
#include "TransporterOperations.h"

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
    // (kAlways: until cleared), once the given number of calls have succeeded first.
    void fail(std::string_view operation, OSStatus status, int times = kAlways, int after = 0);
    void clearFailures();

    std::map<unsigned int, std::string> names{{1, "Fake Vendor"}, {2, "FakeModel"}, {5, "Fake Nick"}};
    // The bytes of a name SetNameString keeps, as a device's register does (0: any name whole). Cut where the bytes
    // end: a test of what keeps a name gives ASCII.
    std::size_t nameBytes = 0;
    // SetNameString answers success and keeps the name it had, as a device that keeps no name of the user's.
    bool ignoresNames = false;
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

    // The places the operations read and write: null when the script has no such stream, sequence type or
    // sequence.
    UInt32 streamCount(bool input) const { return static_cast<UInt32>(m_streams[input ? 1 : 0].size()); }
    FakeStream* findStream(bool input, UInt32 index);
    std::vector<FakeSequence>* findSequences(bool input, UInt32 stream, UInt32 type);
    FakeSequence* findSequence(bool input, UInt32 stream, UInt32 type, UInt32 index);

    // --- The record ---

    std::vector<std::string> log() const;
    std::vector<std::string> log(std::initializer_list<std::string_view> operations) const;
    int count(std::string_view operation) const;
    // Every call logged since the last clearLog, queries included: in all, and how many of each operation.
    std::size_t callCount() const { return m_log.size(); }
    std::map<std::string, int, std::less<>> callsByOperation() const;
    void clearLog();

    // --- CMetaTransporter: every operation a transporter answers itself (FakeTransporterOperations.cpp) ---

    TARN_TRANSPORTER_OPERATIONS(TARN_TRANSPORTER_OVERRIDE, TARN_TRANSPORTER_OVERRIDE, TARN_TRANSPORTER_OMIT)

private:
    struct Call {
        std::string operation;
        std::string text;
        bool changes;
    };
    struct Failure {
        OSStatus status;
        int remaining;
        int successesFirst;
    };

    // Logs the call and answers the scripted failure for it, or 0.
    OSStatus record(std::string_view operation, bool changes, std::string arguments = {}) const;
    // Logs the call of the operation with its arguments and gives the scripted failure or the operation's answer.
    template <auto Operation, class Self, class Arguments>
    static auto perform(Self& self, std::string_view name, Arguments arguments);
    std::vector<FakeStream>& side(bool input) { return m_streams[input ? 1 : 0]; }

    std::vector<FakeStream> m_streams[2];
    mutable std::vector<Call> m_log;
    mutable std::map<std::string, Failure, std::less<>> m_failures;
    bool* m_destroyed = nullptr;
};

}  // namespace tarn_test
