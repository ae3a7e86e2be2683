// The fake's transporter operations. Every operation is the same three steps: log the call with the arguments it
// is given, answer a scripted failure, else answer from the script. The first two are written once (perform); the
// third is a table with a row per operation, most rows naming the scripted value the operation reads or writes.
#include <cstdio>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>

#include "FakeTransporter.h"
#include "MacErrors.h"

namespace tarn_test {

namespace {

using T = CMetaTransporter;

// --- How a call is written in the log ---

void append(std::string& text, std::string_view argument) {
    // An empty text means no argument has been written yet, so the first one gets no comma: false,
    // 0 and 5 build up as "out", "out,0", "out,0,5".
    if (!text.empty()) text += ",";
    text += argument;
}

// Directions are written "in" and "out", numbers in decimal, texts as they are, a phase record as its case,
// period, sender's SYT delay and two transfer delays. Pointers and references the operation answers through are
// not written, nor the data of the sequence-info operations.
template <class Argument>
void appendArgument(std::string& text, Argument& argument) {
    // bool has to be tested before the integral case, because bool is an integral type too and a
    // direction would otherwise be logged as 1 or 0.
    if constexpr (std::is_same_v<std::remove_cv_t<Argument>, bool>) {
        append(text, argument ? "in" : "out");
    } else if constexpr (std::is_integral_v<Argument>) {
        append(text, std::to_string(argument));
    } else if constexpr (std::is_same_v<Argument, const std::string>) {
        // The const tells a text that is given from one that is answered through: a const
        // std::string& parameter deduces const std::string and is written, while a std::string&
        // deduces plain std::string, matches no branch and is left out.
        append(text, argument);
    } else if constexpr (std::is_same_v<std::remove_cv_t<Argument>, const TransporterPhaseInfo*>) {
        // A null record adds nothing, not even a comma, so the call reads "AdjustInputPhase(1)"; a
        // record holding 1 to 5 makes it "AdjustInputPhase(1,1,2,3,4,5)".
        if (argument == nullptr) return;
        for (UInt32 value : {argument->clockCase, argument->period, argument->senderSytDelay,
                             argument->transferDelay, argument->transferDelay2}) {
            append(text, std::to_string(value));
        }
    }
}

// The queries change nothing; every other operation does.
bool changes(std::string_view operation) {
    // The test is on the name's prefix alone, in exact case, which is why "get" stands beside
    // "Get" for getPlugHALID. An operation added under one of these prefixes counts as a query and
    // stays out of log() even if it writes.
    for (std::string_view query : {"Get", "get", "Is", "Enumerate"}) {
        if (operation.substr(0, query.size()) == query) return false;
    }
    return true;
}

// What an operation answers (declared only, for decltype).
template <class Result, class... Parameters>
Result resultOf(Result (T::*)(Parameters...));
// A const member function has a different pointer type, so the const operations need an overload
// of their own to match.
template <class Result, class... Parameters>
Result resultOf(Result (T::*)(Parameters...) const);

// --- Answers from the scripted values ---

// Reads the scripted value into the operation's answer (a pointer or a list), or writes the operation's value
// there; paramErr when the script has no such stream or sequence.
template <class Object, class Field, class Value>
OSStatus transfer(Object* object, Field std::remove_const_t<Object>::*field, Value& value) {
    // The find functions give null for what the script lacks, so this check must come before the
    // member access. The caller's answer is left untouched on paramErr.
    if (object == nullptr) return paramErr;
    // The type of the last argument decides the direction, which lets a Get and its Set share one
    // row: GetSFC passes a UInt32* and reads the field, SetSFC passes a UInt32 and writes it. A
    // list passed by reference is a class type and is read into.
    if constexpr (std::is_pointer_v<Value>) {
        *value = object->*field;
    } else if constexpr (std::is_class_v<Value>) {
        value = object->*field;
    } else {
        object->*field = value;
    }
    return noErr;
}

// The text a scripted table holds for the key; resNotFound when it holds none.
template <class Table, class Key>
OSStatus lookUp(const Table& table, const Key& key, std::string& value) {
    // A key held with an empty text still counts as found and answers noErr; on resNotFound the
    // caller's value keeps what it had.
    const auto found = table.find(key);
    if (found == table.end()) return resNotFound;
    value = found->second;
    return noErr;
}

// Self is a template parameter because perform passes a const fake for a const operation. The
// object is the fake itself and so not null, which leaves noErr as the one answer of these rows.
template <auto Field>
struct TransporterValue {
    template <class Self, class Value>
    static OSStatus answer(Self& self, Value& value) {
        return transfer(&self, Field, value);
    }
};

// For operations whose parameters carry no direction: the false picks the output side, so index 0
// means output stream 0 even when an input stream 0 exists.
template <auto Field>
struct OutputStreamValue {
    template <class Value>
    static OSStatus answer(FakeTransporter& self, UInt32 stream, Value& value) {
        return transfer(self.findStream(false, stream), Field, value);
    }
};

template <auto Field>
struct StreamValue {
    template <class Value>
    static OSStatus answer(FakeTransporter& self, bool input, UInt32 stream, Value& value) {
        return transfer(self.findStream(input, stream), Field, value);
    }
};

// The sequence argument is a position in the list, not the number stored there. After
// SetSequenceNumber gives the sequence at position 1 the number 9, it is still addressed as 1.
template <auto Field>
struct SequenceValue {
    template <class Value>
    static OSStatus answer(FakeTransporter& self, bool input, UInt32 stream, UInt32 type, UInt32 sequence,
                           Value& value) {
        return transfer(self.findSequence(input, stream, type, sequence), Field, value);
    }
};

// The sequence's sub-sequence count: its maximum and current count, and the count set.
struct SubsequenceCount {
    // Overload choice separates reading from setting: a UInt32* lands here, a plain UInt32 in the
    // overload below. The maximum is the current size, so it moves with each count that is set.
    static OSStatus answer(FakeTransporter& self, bool input, UInt32 stream, UInt32 type, UInt32 sequence,
                           UInt32* count) {
        const FakeSequence* found = self.findSequence(input, stream, type, sequence);
        if (found == nullptr) return paramErr;
        *count = static_cast<UInt32>(found->subsequences.size());
        return noErr;
    }
    static OSStatus answer(FakeTransporter& self, bool input, UInt32 stream, UInt32 type, UInt32 sequence,
                           UInt32 count) {
        FakeSequence* found = self.findSequence(input, stream, type, sequence);
        if (found == nullptr) return paramErr;
        // Shrinking drops sub-sequences from the end, and growing adds ones numbered 0 rather than
        // by position: {0,1,7} set to 2 becomes {0,1}, and then set to 4 becomes {0,1,0,0}.
        found->subsequences.resize(count, 0);
        return noErr;
    }
};

struct SubsequenceNumber {
    template <class Value>
    static OSStatus answer(FakeTransporter& self, bool input, UInt32 stream, UInt32 type, UInt32 sequence,
                           UInt32 subsequence, Value& value) {
        FakeSequence* found = self.findSequence(input, stream, type, sequence);
        // The null test must stand first, as the bound is read from the sequence found. With three
        // sub-sequences the positions 0 to 2 are valid and 3 answers paramErr.
        if (found == nullptr || subsequence >= found->subsequences.size()) return paramErr;
        if constexpr (std::is_pointer_v<Value>) {
            *value = found->subsequences[subsequence];
        } else {
            found->subsequences[subsequence] = value;
        }
        return noErr;
    }
};

// A flag per direction, not a count: two Starts are undone by one Stop. Neither looks at whether
// the transporter is open or the side has streams.
template <bool kRunning>
struct Running {
    static OSStatus answer(FakeTransporter& self, bool input) {
        self.running[input ? 1 : 0] = kRunning;
        return noErr;
    }
};

// The sequence-info operations carry the transporter's own data, which the fake has none of.
struct Unimplemented {
    // Taking arguments of any number and type lets one row serve both the Get and the Set. A
    // scripted failure is still answered ahead of unimpErr, since perform checks it before it
    // comes here.
    template <class... Arguments>
    static OSStatus answer(FakeTransporter&, const Arguments&...) {
        return unimpErr;
    }
};

// --- The table: a row per operation ---

template <auto Operation>
struct Answer;

// Answer has no general definition, so an operation that TARN_FAKE_OPERATION expands for must have
// a row here; without one, perform does not compile.
template <>
struct Answer<&T::GetModelID> {
    static OSStatus answer(FakeTransporter& self, UInt32 which, TransporterModelID* id) {
        constexpr UInt32 kUnitDirectoryModelID = 5;
        // Any other kind of model ID, or hasModelID cleared by the test, answers paramErr and
        // leaves *id as it was.
        if (which != kUnitDirectoryModelID || !self.hasModelID) return paramErr;
        *id = self.modelID;
        return noErr;
    }
};

template <>
struct Answer<&T::EnumerateNameStrings> {
    static OSStatus answer(FakeTransporter& self, std::map<unsigned int, std::string>& nameStrings) {
        // Gives a label for each ID, not the name held under it: the default names yield "Name 1",
        // "Name 2" and "Name 5". Entries the caller's map already has under other IDs stay.
        for (const auto& [id, value] : self.names) nameStrings[id] = "Name " + std::to_string(id);
        return noErr;
    }
};

template <>
struct Answer<&T::GetNameString> {
    static OSStatus answer(FakeTransporter& self, unsigned int id, std::string& value) {
        return lookUp(self.names, id, value);
    }
};

template <>
struct Answer<&T::SetNameString> {
    static OSStatus answer(FakeTransporter& self, unsigned int id, const std::string& value) {
        // Must come before the store, so that the old name survives. The call is in the log all
        // the same, because perform records it first.
        if (self.ignoresNames) return noErr;
        // An ID without a name gets a new entry. With nameBytes at 4, "Nickname" is kept as
        // "Nick", and a shorter text is kept whole.
        self.names[id] = self.nameBytes == 0 ? value : value.substr(0, self.nameBytes);
        return noErr;
    }
};

template <>
struct Answer<&T::GetMaxSpeed> : TransporterValue<&FakeTransporter::maxSpeed> {};

template <>
struct Answer<&T::GetMaxBusSpeedToDevice> {
    static UInt32 answer(FakeTransporter& self) { return self.maxSpeedToDevice; }
};

template <>
struct Answer<&T::GetMaxIsochChannels> {
    // Follows the streams scripted at the moment of the call, so addStream and removeLastStream
    // change the answer; a side without streams gives 0 and noErr.
    static OSStatus answer(FakeTransporter& self, bool input, UInt32* count) {
        *count = self.streamCount(input);
        return noErr;
    }
};

template <>
struct Answer<&T::IsRunning> {
    static OSStatus answer(FakeTransporter& self, bool input, bool* isRunning) {
        *isRunning = self.isRunning(input);
        return noErr;
    }
};

template <> struct Answer<&T::Start> : Running<true> {};
template <> struct Answer<&T::Stop> : Running<false> {};
template <> struct Answer<&T::GetSYTSynchChannel> : TransporterValue<&FakeTransporter::sytChannel> {};
template <> struct Answer<&T::SetSYTSynchChannel> : TransporterValue<&FakeTransporter::sytChannel> {};
template <> struct Answer<&T::GetOutputSpeed> : OutputStreamValue<&FakeStream::speed> {};
template <> struct Answer<&T::SetOutputSpeed> : OutputStreamValue<&FakeStream::speed> {};
template <> struct Answer<&T::GetOutputMaxDataBlocks> : OutputStreamValue<&FakeStream::maxDataBlocks> {};
template <> struct Answer<&T::SetOutputMaxDataBlocks> : OutputStreamValue<&FakeStream::maxDataBlocks> {};
template <> struct Answer<&T::GetOutputOverhead> : OutputStreamValue<&FakeStream::overhead> {};
template <> struct Answer<&T::SetOutputOverhead> : OutputStreamValue<&FakeStream::overhead> {};
template <> struct Answer<&T::GetOutputTransferDelay> : OutputStreamValue<&FakeStream::transferDelay> {};
template <> struct Answer<&T::SetOutputTransferDelay> : OutputStreamValue<&FakeStream::transferDelay> {};
// This value and the SYT delay below have no Set row; a test changes them through the FakeStream
// itself.
template <> struct Answer<&T::GetOutputSamplePeriod> : OutputStreamValue<&FakeStream::samplePeriod> {};
template <> struct Answer<&T::GetSYTDelay> : OutputStreamValue<&FakeStream::sytDelay> {};

// Logged only: the call is what a test looks at.
template <>
struct Answer<&T::AdjustInputPhase> {
    // The stream is not looked up, so an index the script lacks answers noErr as well.
    static OSStatus answer(FakeTransporter&, UInt32, const TransporterPhaseInfo*) { return noErr; }
};

template <> struct Answer<&T::GetIsochChannel> : StreamValue<&FakeStream::channel> {};
template <> struct Answer<&T::SetIsochChannel> : StreamValue<&FakeStream::channel> {};
template <> struct Answer<&T::GetEventTypeList> : StreamValue<&FakeStream::eventTypeList> {};
template <> struct Answer<&T::GetSFCList> : StreamValue<&FakeStream::sfcList> {};
template <> struct Answer<&T::GetEventType> : StreamValue<&FakeStream::eventType> {};
template <> struct Answer<&T::SetEventType> : StreamValue<&FakeStream::eventType> {};
template <> struct Answer<&T::GetSFC> : StreamValue<&FakeStream::sfc> {};
// The rate is stored without a look at sfcList: 32000 is accepted although the default list holds
// 44100, 48000 and 96000. The channel and event type setters store what they are given in the same
// way.
template <> struct Answer<&T::SetSFC> : StreamValue<&FakeStream::sfc> {};
template <> struct Answer<&T::GetSequenceTypeList> : StreamValue<&FakeStream::sequenceTypes> {};

// A sequence type the stream lacks has no sequences (and room for none).
template <>
struct Answer<&T::GetMaxSequences> {
    static OSStatus answer(FakeTransporter& self, bool input, UInt32 stream, UInt32 type, UInt32* max) {
        const std::vector<FakeSequence>* sequences = self.findSequences(input, stream, type);
        *max = sequences == nullptr ? 0 : static_cast<UInt32>(sequences->size());
        return noErr;
    }
};

template <>
struct Answer<&T::GetNumSequences> {
    static OSStatus answer(FakeTransporter& self, bool input, UInt32 stream, UInt32 type, UInt32* count) {
        // findSequences gives null both for a missing stream and for a missing type, so the stream
        // is checked separately: the first case is paramErr, the second a count of 0.
        if (self.findStream(input, stream) == nullptr) return paramErr;
        const std::vector<FakeSequence>* sequences = self.findSequences(input, stream, type);
        *count = sequences == nullptr ? 0 : static_cast<UInt32>(sequences->size());
        return noErr;
    }
};

template <>
struct Answer<&T::SetNumSequences> {
    static OSStatus answer(FakeTransporter& self, bool input, UInt32 stream, UInt32 type, UInt32 count) {
        FakeStream* found = self.findStream(input, stream);
        if (found == nullptr) return paramErr;
        // The index operator creates the entry for a type the stream has no sequences of, but
        // sequenceTypes is left alone, so GetSequenceTypeList does not show such a type. Sequences
        // added by growing have number 0, data type 0 and no sub-sequences.
        found->sequences[type].resize(count);
        return noErr;
    }
};

// Every sequence of a stream offers the stream's data-type list.
template <>
struct Answer<&T::GetSequenceDataTypeList> {
    static OSStatus answer(FakeTransporter& self, bool input, UInt32 stream, UInt32 type, UInt32 sequence,
                           std::vector<UInt32>& dataTypes) {
        const FakeStream* found = self.findStream(input, stream);
        if (found == nullptr || self.findSequence(input, stream, type, sequence) == nullptr) return paramErr;
        dataTypes = found->dataTypeList;
        return noErr;
    }
};

template <> struct Answer<&T::GetSequenceDataType> : SequenceValue<&FakeSequence::dataType> {};
template <> struct Answer<&T::SetSequenceDataType> : SequenceValue<&FakeSequence::dataType> {};
template <> struct Answer<&T::GetSequenceNumber> : SequenceValue<&FakeSequence::number> {};
template <> struct Answer<&T::SetSequenceNumber> : SequenceValue<&FakeSequence::number> {};
template <> struct Answer<&T::GetMaxSubsequences> : SubsequenceCount {};
template <> struct Answer<&T::GetNumSubsequences> : SubsequenceCount {};
template <> struct Answer<&T::SetNumSubsequences> : SubsequenceCount {};
template <> struct Answer<&T::GetSubsequenceNumber> : SubsequenceNumber {};
template <> struct Answer<&T::SetSubsequenceNumber> : SubsequenceNumber {};
template <> struct Answer<&T::GetSequenceInfo> : Unimplemented {};
template <> struct Answer<&T::SetSequenceInfo> : Unimplemented {};

// A braced UUID-shaped text that spells out the arguments, so a test can see what the model asked for.
template <>
struct Answer<&T::getPlugHALID> {
    static std::string answer(FakeTransporter&, bool input, UInt32 kind, UInt32 sequence, UInt32 subsequence,
                              UInt32 index) {
        // The text is 38 characters (32 digits, 4 dashes, 2 braces) and the terminator makes 39,
        // so it fits. The masks keep the middle groups at four digits, dropping higher bits; index
        // needs at most 8 of its 12. Input with 1, 2, 3, 4 gives
        // {00000001-0001-0002-0003-000000000004}.
        char text[40];
        std::snprintf(text, sizeof text, "{%08x-%04x-%04x-%04x-%012x}", input ? 1u : 0u, kind & 0xFFFFu,
                      sequence & 0xFFFFu, subsequence & 0xFFFFu, index);
        return text;
    }
};

template <> struct Answer<&T::GetGUID> : TransporterValue<&FakeTransporter::guid> {};

template <>
struct Answer<&T::IsOpen> {
    // Opens are counted, so after two Opens one Close still leaves the transporter open.
    static bool answer(const FakeTransporter& self) { return self.openCount > 0; }
};

template <>
struct Answer<&T::Open> {
    static OSStatus answer(FakeTransporter& self) {
        ++self.openCount;
        return noErr;
    }
};

template <>
struct Answer<&T::Close> {
    static OSStatus answer(FakeTransporter& self) {
        // The count is unsigned: without the test, a Close too many would wrap it to 4294967295
        // and IsOpen would answer true.
        if (self.openCount > 0) --self.openCount;
        return noErr;
    }
};

template <>
struct Answer<&T::IsOnline> {
    static bool answer(const FakeTransporter& self) { return self.online; }
};

template <>
struct Answer<&T::GetNodeID> {
    static OSStatus answer(const FakeTransporter& self, UInt16* node, UInt32* busGeneration) {
        *node = self.nodeID;
        // The bus generation is optional and a caller may pass null for it; the node pointer has
        // to be valid.
        if (busGeneration != nullptr) *busGeneration = self.generation;
        return noErr;
    }
};

template <>
struct Answer<&T::GetHALPropertyList> {
    static std::vector<char> answer(const FakeTransporter& self) {
        std::string text = "<PropertyList>";
        // Names come in the map's sorted order, without their values and without escaping. The
        // bytes returned carry no terminating null.
        for (const auto& [name, value] : self.halProperties) text += "<name>" + name + "</name>";
        text += "</PropertyList>";
        return {text.begin(), text.end()};
    }
};

template <>
struct Answer<&T::GetHALPropertyValue> {
    static OSStatus answer(FakeTransporter& self, const std::string& name, std::string& value) {
        return lookUp(self.halProperties, name, value);
    }
};

// Logged as name=value.
template <>
struct Answer<&T::SetHALProperty> {
    // perform detects this function by its name and uses it in place of the general argument
    // writing, which would log "name,value".
    static std::string arguments(const std::string& name, const std::string& value) { return name + "=" + value; }
    static bool answer(FakeTransporter& self, const std::string& name, const std::string& value) {
        // Lands in the map that GetHALPropertyList and GetHALPropertyValue read, so a property set
        // here shows up in both.
        self.halProperties[name] = value;
        return true;
    }
};

}  // namespace

// A scripted failure is the answer of an operation that answers a status; an operation that answers success as
// true answers false; the others answer as if nothing had failed.
template <auto Operation, class Self, class Arguments>
auto FakeTransporter::perform(Self& self, std::string_view name, Arguments arguments) {
    using Row = Answer<Operation>;
    using Result = decltype(resultOf(Operation));
    std::string text;
    if constexpr (requires { Row::arguments; }) {
        text = std::apply(Row::arguments, arguments);
    } else {
        // The fold over the comma operator runs left to right, which keeps the logged arguments in
        // parameter order.
        std::apply([&text](auto&... argument) { (appendArgument(text, argument), ...); }, arguments);
    }
    // Recording comes before the answer, so a call that fails is logged too. As noErr is 0 and 0
    // also means that no failure is scripted, a failure scripted with noErr lets the call go on to
    // its row.
    const OSStatus failure = self.record(name, changes(name), text);
    if constexpr (std::is_same_v<Result, OSStatus>) {
        // Returning before the row is reached means a failed call has no effect on the script: a
        // failing Open does not raise openCount.
        if (failure != noErr) return failure;
    } else if constexpr (std::is_same_v<Result, bool>) {
        if (failure != noErr) return false;
    }
    // The tuple holds references to the operation's own parameters, so a row that fills a list or
    // a text fills the caller's. Passing them as lvalues also lets each row deduce the pointer or
    // value type it chooses by.
    return std::apply([&self](auto&... argument) -> Result { return Row::answer(self, argument...); }, arguments);
}

#define TARN_FAKE_OPERATION(Result, Name, Parameters, Arguments, Qualifier)                   \
    Result FakeTransporter::Name Parameters Qualifier {                                        \
        return perform<&CMetaTransporter::Name>(*this, #Name, std::forward_as_tuple Arguments); \
    }
// Has to stay below perform and the rows: perform's return type is deduced from its body, and a
// row must be declared before the first use that would instantiate it. In a const operation *this
// is const, which makes Self const as well.
TARN_TRANSPORTER_OPERATIONS(TARN_FAKE_OPERATION, TARN_FAKE_OPERATION, TARN_TRANSPORTER_OMIT)
#undef TARN_FAKE_OPERATION

}  // namespace tarn_test
