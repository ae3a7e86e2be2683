/*
 * Holds streams, sequences and subsequences for each direction in memory, where tests build and
 * change them directly. record() logs a call and chooses its status: noErr, or the failure that
 * fail() set for that operation. Lookups come in two kinds: stream() and sequence() throw
 * std::out_of_range for a missing entry, while the find functions return null.
 */
#include "FakeTransporter.h"

#include "MacErrors.h"

namespace tarn_test {

FakeTransporter::FakeTransporter() = default;

FakeTransporter::FakeTransporter(bool* destroyed) : m_destroyed(destroyed) {}

FakeTransporter::~FakeTransporter() {
    if (m_destroyed != nullptr) *m_destroyed = true;
}

// --- Scripting ---

FakeStream& FakeTransporter::addStream(bool input, std::vector<UInt32> sequenceTypes) {
    // The reference holds until the next addStream on the same side, which may move the vector's
    // elements.
    FakeStream& added = side(input).emplace_back();
    added.sequenceTypes = std::move(sequenceTypes);
    return added;
}

FakeStream& FakeTransporter::stream(bool input, UInt32 index) { return side(input).at(index); }

// The side must have a stream: pop_back on an empty vector is undefined.
void FakeTransporter::removeLastStream(bool input) { side(input).pop_back(); }

// Replaces all earlier sequences of the type. A count of 2 with 3 subsequences each gives
// sequences numbered 0 and 1, both holding 0, 1, 2.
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
    // Existing values stay and added ones are 0, not their index: 0, 1 resized to 4 becomes 0, 1,
    // 0, 0.
    sequence(input, streamIndex, type, sequenceIndex).subsequences.resize(count, 0);
}

FakeSequence& FakeTransporter::sequence(bool input, UInt32 streamIndex, UInt32 type, UInt32 index) {
    return stream(input, streamIndex).sequences.at(type).at(index);
}

void FakeTransporter::fail(std::string_view operation, OSStatus status, int times, int after) {
    // A second call for the same operation replaces the first, counters included.
    m_failures[std::string(operation)] = Failure{status, times, after};
}

void FakeTransporter::clearFailures() { m_failures.clear(); }

// --- The record ---

OSStatus FakeTransporter::record(std::string_view operation, bool changes, std::string arguments) const {
    // Logged before the failure check, so calls that fail appear in the log and the counts too.
    m_log.push_back(Call{std::string(operation), std::string(operation) + "(" + arguments + ")", changes});
    const auto found = m_failures.find(operation);
    if (found == m_failures.end() || found->second.remaining == 0) return noErr;
    // With times 2 and after 1, successive calls return noErr, status, status, then noErr. A
    // negative times is not counted down, so it fails until cleared or replaced.
    if (found->second.successesFirst > 0) {
        --found->second.successesFirst;
        return noErr;
    }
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

// Takes matching calls whether or not they were recorded as changes, unlike log() without
// arguments.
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

std::map<std::string, int, std::less<>> FakeTransporter::callsByOperation() const {
    std::map<std::string, int, std::less<>> calls;
    for (const Call& call : m_log) ++calls[call.operation];
    return calls;
}

// Scripted failures and their remaining counts stay in force.
void FakeTransporter::clearLog() { m_log.clear(); }

FakeStream* FakeTransporter::findStream(bool input, UInt32 index) {
    std::vector<FakeStream>& streams = side(input);
    return index < streams.size() ? &streams[index] : nullptr;
}

std::vector<FakeSequence>* FakeTransporter::findSequences(bool input, UInt32 streamIndex, UInt32 type) {
    FakeStream* found = findStream(input, streamIndex);
    if (found == nullptr) return nullptr;
    // Uses find, not operator[], so that asking about a type does not create an entry for it.
    const auto sequences = found->sequences.find(type);
    return sequences == found->sequences.end() ? nullptr : &sequences->second;
}

FakeSequence* FakeTransporter::findSequence(bool input, UInt32 streamIndex, UInt32 type, UInt32 index) {
    std::vector<FakeSequence>* sequences = findSequences(input, streamIndex, type);
    return sequences != nullptr && index < sequences->size() ? &(*sequences)[index] : nullptr;
}

}  // namespace tarn_test
