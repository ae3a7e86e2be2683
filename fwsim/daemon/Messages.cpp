/*
 * Turns message records into payload bytes and back by sending a visitor through each record's
 * `fields` list: FieldWriter writes a value, FieldReader fills it in and FieldFiller makes one up
 * for the examples. The visitors offer the same calls, so a new kind of field has to be added to
 * all three. The table kMessages ties each message type to its record through function pointers,
 * which lets checkPayload, examplePayload and payloadRoundTrips work from a type known only at run
 * time; encode and decode are for callers that name the record. Reading and writing stop at the
 * first broken bound with a WireError.
 */
#include "fwsim/daemon/Messages.h"

#include <algorithm>
#include <type_traits>

namespace fwsim::wire {

namespace {

// Leaves bool out, so a flag goes to its own overload and is not handled as a one-byte integer.
template <typename T>
concept Number = std::is_integral_v<T> && !std::is_same_v<T, bool>;

// Writes a record's fields in order. A value its field list does not allow is refused here too, so nothing
// goes out that the reader on the other side would refuse.
class FieldWriter {
public:
    explicit FieldWriter(const char* what) : m_what(what) {}

    // The width on the wire is the width of the field's C++ type, so changing a field's type in a
    // record changes the protocol. Signed values pass through the unsigned type of the same size
    // and come back unchanged in FieldReader: a 32-bit -1 travels as 0xFFFFFFFF.
    template <Number T>
    void operator()(T value) {
        if constexpr (sizeof(T) == 1) m_out.u8(static_cast<UInt8>(value));
        else if constexpr (sizeof(T) == 2) m_out.u16(static_cast<UInt16>(value));
        else if constexpr (sizeof(T) == 4) m_out.u32(static_cast<UInt32>(value));
        else m_out.u64(static_cast<UInt64>(value));
    }
    void operator()(bool value) { m_out.u8(value ? 1 : 0); }
    // Narrows to one byte before the check, so the enum has to fit in a UInt8. For a speed, with
    // `last` at 3, 3 passes and 4 throws.
    template <typename T>
    void kind(T value, UInt8 last, const char* what) {
        const auto raw = static_cast<UInt8>(value);
        require(raw <= last, std::string("unknown ") + what + " " + std::to_string(raw));
        m_out.u8(raw);
    }
    void atMost(UInt32 value, UInt32 bound, const char* what) {
        require(value <= bound, std::string(what) + " of " + std::to_string(value) + " is beyond " + std::to_string(bound));
        m_out.u32(value);
    }
    // Shifting out the low 48 bits leaves 0 only for an offset that fits: 0xFFFFFFFFFFFF passes,
    // while 0x1000000000000 leaves 1 and is refused. It still takes 8 bytes on the wire.
    void offset48(UInt64 value) {
        require(value >> 48 == 0, "the offset is wider than 48 bits");
        m_out.u64(value);
    }
    void bytes(const std::vector<UInt8>& value, UInt32 bound) { m_out.bytes(value, bound); }
    void text(const std::string& value, UInt32 bound) { m_out.text(value, bound); }
    void words(const std::vector<UInt32>& value, UInt32 bound) { m_out.words(value, bound); }
    void ids(const std::vector<UInt64>& value, UInt32 bound) {
        count(value.size(), bound);
        for (UInt64 id : value) m_out.u64(id);
    }
    void texts(const std::vector<std::string>& value, UInt32 bound, UInt32 textBound) {
        count(value.size(), bound);
        for (const std::string& text : value) m_out.text(text, textBound);
    }
    template <typename R>
    void records(const std::vector<R>& value, UInt32 bound) {
        count(value.size(), bound);
        // `fields` is not const because FieldReader fills records through the same list. This
        // class takes its arguments by value or const reference, so the record stays as it was.
        for (const R& record : value) const_cast<R&>(record).fields(*this);
    }
    void regions(const std::vector<MemoryRegion>& value);
    void require(bool condition, const std::string& why) const {
        if (!condition) throw WireError(std::string("a ") + m_what + " cannot be sent: " + why);
    }

    std::vector<UInt8> take() { return m_out.take(); }

private:
    // Checks the size while it is still a size_t, so a list too long for 32 bits is refused
    // instead of being cut to a small count.
    void count(std::size_t size, UInt32 bound) {
        require(size <= bound, std::to_string(size) + " items are beyond the field's limit of " + std::to_string(bound));
        m_out.u32(static_cast<UInt32>(size));
    }

    PayloadWriter m_out;
    const char* m_what;
};

// Reads a record's fields in order, each with its bound, and refuses the first that breaks it.
class FieldReader {
public:
    FieldReader(const std::vector<UInt8>& payload, const char* what) : m_in(payload, what), m_what(what) {}

    template <Number T>
    void operator()(T& value) {
        if constexpr (sizeof(T) == 1) value = static_cast<T>(m_in.u8());
        else if constexpr (sizeof(T) == 2) value = static_cast<T>(m_in.u16());
        else if constexpr (sizeof(T) == 4) value = static_cast<T>(m_in.u32());
        else value = static_cast<T>(m_in.u64());
    }
    void operator()(bool& value) { value = m_in.flag(); }
    template <typename T>
    void kind(T& value, UInt8 last, const char* what) {
        // Checked as a raw byte before the cast, so the field does not get a value beyond the last
        // one allowed.
        const UInt8 raw = m_in.u8();
        require(raw <= last, std::string("unknown ") + what + " " + std::to_string(raw));
        value = static_cast<T>(raw);
    }
    void atMost(UInt32& value, UInt32 bound, const char* what) {
        value = m_in.u32();
        require(value <= bound, std::string(what) + " of " + std::to_string(value) + " is beyond " + std::to_string(bound));
    }
    void offset48(UInt64& value) {
        value = m_in.u64();
        require(value >> 48 == 0, "the offset is wider than 48 bits");
    }
    void bytes(std::vector<UInt8>& value, UInt32 bound) { value = m_in.bytes(bound); }
    void text(std::string& value, UInt32 bound) { value = m_in.text(bound); }
    void words(std::vector<UInt32>& value, UInt32 bound) { value = m_in.words(bound); }
    void ids(std::vector<UInt64>& value, UInt32 bound) {
        value.resize(count(bound));
        for (UInt64& id : value) id = m_in.u64();
    }
    void texts(std::vector<std::string>& value, UInt32 bound, UInt32 textBound) {
        value.resize(count(bound));
        for (std::string& text : value) text = m_in.text(textBound);
    }
    template <typename R>
    void records(std::vector<R>& value, UInt32 bound) {
        value.resize(count(bound));
        for (R& record : value) record.fields(*this);
    }
    void regions(std::vector<MemoryRegion>& value);
    void require(bool condition, const std::string& why) const {
        if (!condition) throw WireError(std::string("malformed ") + m_what + ": " + why);
    }

    void finish() { m_in.finish(); }

private:
    // A count, refused beyond its bound before anything is allocated for it.
    UInt32 count(UInt32 bound) {
        const UInt32 n = m_in.u32();
        require(n <= bound, std::to_string(n) + " items are beyond the field's limit of " + std::to_string(bound));
        return n;
    }

    PayloadReader m_in;
    const char* m_what;
};

// Sets every field of a record to a value its field allows, each list to one item: the fields of the example
// payloads.
class FieldFiller {
public:
    // Numbers come from one running counter, so neighbouring fields differ and swapping two would
    // show in the payload. A BusView gets generation 1, localNodeId 2, resourceManagerId 3,
    // resetTimeUs 4, resetStatus 5 and resets 6; its one node then gets guid 7 and nodeId 8.
    template <Number T>
    void operator()(T& value) {
        value = static_cast<T>(++m_next);
    }
    void operator()(bool& value) { value = true; }
    template <typename T>
    void kind(T& value, UInt8 last, const char*) {
        value = static_cast<T>(last);
    }
    void atMost(UInt32& value, UInt32 bound, const char*) { value = std::min<UInt32>(++m_next, bound); }
    void offset48(UInt64& value) { value = 0xFFFF'F000'0224ull; }
    void bytes(std::vector<UInt8>& value, UInt32 bound) { value.assign(std::min<UInt32>(4, bound), 0x5A); }
    void text(std::string& value, UInt32) { value = "IOService"; }
    void words(std::vector<UInt32>& value, UInt32) { value = {++m_next}; }
    void ids(std::vector<UInt64>& value, UInt32) { value = {++m_next}; }
    void texts(std::vector<std::string>& value, UInt32, UInt32) { value = {"IOFireWireDevice"}; }
    template <typename R>
    void records(std::vector<R>& value, UInt32) {
        value.resize(1);
        value.front().fields(*this);
    }
    void regions(std::vector<MemoryRegion>& value) { value = {MemoryRegion{0x1000, {0x90, 0x3C, 0x40, 0x00}}}; }
    // Checks nothing: the values made above have to meet each record's cross-field rules by
    // themselves, or encode refuses the example. In a PseudoSpaceWriteEvent, `at` becomes 3 and
    // `bytes` holds 4, so the sum of 7 stays within 32768.
    void require(bool, const std::string&) const {}

private:
    UInt32 m_next = 0;
};

// The sum needs a limit of its own, since 16 regions of 4096 bytes would come to 65536, four times
// the 16384 allowed for all together.
void FieldWriter::regions(const std::vector<MemoryRegion>& value) {
    count(value.size(), kMaxMemoryRegions);
    std::size_t total = 0;
    for (const MemoryRegion& region : value) total += region.bytes.size();
    require(total <= kMaxMemoryBytes, "more memory than " + std::to_string(kMaxMemoryBytes) + " bytes");
    for (const MemoryRegion& region : value) m_out.u32(region.address).bytes(region.bytes, kMaxRecordBytes);
}

void FieldReader::regions(std::vector<MemoryRegion>& value) {
    const UInt32 n = m_in.u32();
    require(n <= kMaxMemoryRegions, std::to_string(n) + " memory regions");
    value.resize(n);
    std::size_t total = 0;
    for (MemoryRegion& region : value) {
        region.address = m_in.u32();
        region.bytes = m_in.bytes(kMaxRecordBytes);
        total += region.bytes.size();
        require(total <= kMaxMemoryBytes, "more memory than " + std::to_string(kMaxMemoryBytes) + " bytes");
        // Added in 64 bits, because in 32 a region ending at the very top would wrap to 0.
        // 0xFFFFFFF0 with 16 bytes ends at 0x100000000, which is allowed; one byte more is
        // refused.
        const UInt64 end = UInt64{region.address} + region.bytes.size();
        require(region.address != 0 && end <= 0x100000000ull, "a memory region at 0 or beyond 32 bits");
        for (const MemoryRegion& other : value) {
            // Stops at the region just read, as those after it are not filled in yet; each pair is
            // thus compared once.
            if (&other == &region) break;
            const UInt64 otherEnd = UInt64{other.address} + other.bytes.size();
            // Ranges are half open, so neighbours may touch: 0x1000 to 0x1004 and 0x1004 to 0x1008
            // pass, while a region starting at 0x1003 overlaps the first. An empty region clashes
            // only when it lies strictly inside another.
            require(!(region.address < otherEnd && other.address < end), "memory regions overlap");
        }
    }
}

// `what` is a parameter rather than T::kWhat because one record can serve several message types. A
// field out of range in a BusInfo payload is reported as "malformed BusInfo" through checkPayload,
// but as "malformed bus request" through decode<ControllerRequest>.
template <typename T>
T decodeAs(const std::vector<UInt8>& payload, const char* what) {
    FieldReader in(payload, what);
    T out;
    out.fields(in);
    in.finish();
    return out;
}

// Each message type, its name and the record its payload carries.
struct MessageRow {
    MessageType type;
    const char* name;
    void (*check)(const std::vector<UInt8>& payload, const char* name);
    bool (*roundTrips)(const std::vector<UInt8>& payload, const char* name);
    std::vector<UInt8> (*example)();
};

// The lambdas capture nothing, so they convert to plain function pointers and the table can be
// constexpr, which the static_assert on rowsInTypeOrder needs. T lives on only inside those three
// functions.
template <typename T>
constexpr MessageRow row(MessageType type, const char* name) {
    return MessageRow{type, name, [](const std::vector<UInt8>& payload, const char* what) { decodeAs<T>(payload, what); },
                      [](const std::vector<UInt8>& payload, const char* what) {
                          // Compares bytes, not records, so a payload that decodes but is not laid
                          // out as FieldWriter would do it gives false.
                          return encode(decodeAs<T>(payload, what)) == payload;
                      },
                      [] {
                          T value;
                          FieldFiller filler;
                          value.fields(filler);
                          return encode(value);
                      }};
}

constexpr MessageRow kMessages[] = {
    row<Hello>(MessageType::Hello, "Hello"),
    row<Welcome>(MessageType::Welcome, "Welcome"),
    row<ErrorReply>(MessageType::Error, "Error"),
    row<TransactionRequest>(MessageType::Transaction, "Transaction"),
    row<TransactionReply>(MessageType::TransactionAnswer, "TransactionAnswer"),
    row<ControllerRequest>(MessageType::BusReset, "BusReset"),
    row<ControllerRequest>(MessageType::BusInfo, "BusInfo"),
    row<BusInfoReply>(MessageType::BusInfoAnswer, "BusInfoAnswer"),
    row<NoPayload>(MessageType::Subscribe, "Subscribe"),
    row<ResetEvent>(MessageType::ResetEvent, "ResetEvent"),
    row<ServiceOpenRequest>(MessageType::ServiceOpen, "ServiceOpen"),
    row<ServiceOpenedReply>(MessageType::ServiceOpened, "ServiceOpened"),
    row<ServiceCallRequest>(MessageType::ServiceCall, "ServiceCall"),
    row<ServiceCallReply>(MessageType::ServiceAnswer, "ServiceAnswer"),
    row<ServiceCloseRequest>(MessageType::ServiceClose, "ServiceClose"),
    row<AdvanceTimeRequest>(MessageType::AdvanceTime, "AdvanceTime"),
    row<DoneReply>(MessageType::Done, "Done"),
    row<ServicePortRequest>(MessageType::ServicePort, "ServicePort"),
    row<AsyncReportEvent>(MessageType::AsyncReport, "AsyncReport"),
    row<RegistryNameQuery>(MessageType::RegistryMatching, "RegistryMatching"),
    row<RegistryEntriesReply>(MessageType::RegistryEntries, "RegistryEntries"),
    row<RegistryEntryQuery>(MessageType::RegistryClassChain, "RegistryClassChain"),
    row<RegistryTextsReply>(MessageType::RegistryTexts, "RegistryTexts"),
    row<RegistryEntryQuery>(MessageType::RegistryParent, "RegistryParent"),
    row<RegistryEntryQuery>(MessageType::RegistryChildren, "RegistryChildren"),
    row<RegistryEntryQuery>(MessageType::RegistryProperty, "RegistryProperty"),
    row<RegistryPropertyReply>(MessageType::RegistryPropertyAnswer, "RegistryPropertyAnswer"),
    row<RegistryEntryQuery>(MessageType::RegistryInterest, "RegistryInterest"),
    row<InterestEventMessage>(MessageType::InterestEvent, "InterestEvent"),
    row<PseudoSpaceMapRequest>(MessageType::PseudoSpaceMap, "PseudoSpaceMap"),
    row<PseudoSpaceMappedReply>(MessageType::PseudoSpaceMapped, "PseudoSpaceMapped"),
    row<PseudoSpaceUnmapRequest>(MessageType::PseudoSpaceUnmap, "PseudoSpaceUnmap"),
    row<PseudoSpaceWriteEvent>(MessageType::PseudoSpaceWrite, "PseudoSpaceWrite"),
    row<FireWireTargetQuery>(MessageType::FireWireTarget, "FireWireTarget"),
    row<FireWireTargetReply>(MessageType::FireWireTargetAnswer, "FireWireTargetAnswer"),
    row<ControllerRequest>(MessageType::BusView, "BusView"),
    row<BusView>(MessageType::BusViewAnswer, "BusViewAnswer"),
};

// The rows follow the types' numbers, so a type finds its row by index.
constexpr bool rowsInTypeOrder() {
    UInt16 expected = kFirstType;
    for (const MessageRow& entry : kMessages)
        if (static_cast<UInt16>(entry.type) != expected++) return false;
    // Catches rows missing or left over at the end of the table, which the loop alone would not
    // notice.
    return expected == kLastType + 1;
}
// Makes a misplaced row a build error; otherwise rowOf would hand out another type's row.
static_assert(rowsInTypeOrder(), "one row per message type, in the order of their numbers");

// A MessageType can hold a number that no enumerator has, so the range is checked before indexing.
// kFirstType lands on index 0.
const MessageRow* rowOf(MessageType type) {
    const auto number = static_cast<UInt16>(type);
    if (number < kFirstType || number > kLastType) return nullptr;
    return &kMessages[number - kFirstType];
}

const MessageRow& knownRow(MessageType type) {
    const MessageRow* found = rowOf(type);
    if (found == nullptr) throw WireError("unknown message type " + std::to_string(static_cast<UInt16>(type)));
    return *found;
}

}  // namespace

// Gives back only a complete payload: when FieldWriter throws, the bytes written so far go with
// it.
template <typename T>
std::vector<UInt8> encode(const T& value) {
    FieldWriter out(T::kWhat);
    const_cast<T&>(value).fields(out);
    return out.take();
}

template <typename T>
T decode(const std::vector<UInt8>& payload) {
    return decodeAs<T>(payload, T::kWhat);
}

// The header only declares encode and decode, so other source files link against the instances
// made here; a record left off this list compiles there but can fail to link. NodeView is not
// listed because it travels inside BusView, whose `records` call visits it directly.
#define TARN_WIRE_RECORD(T)                                       \
    template std::vector<UInt8> encode<T>(const T& value);        \
    template T decode<T>(const std::vector<UInt8>& payload);
TARN_WIRE_RECORD(Hello)
TARN_WIRE_RECORD(Welcome)
TARN_WIRE_RECORD(ErrorReply)
TARN_WIRE_RECORD(TransactionRequest)
TARN_WIRE_RECORD(TransactionReply)
TARN_WIRE_RECORD(ControllerRequest)
TARN_WIRE_RECORD(BusInfoReply)
TARN_WIRE_RECORD(BusView)
TARN_WIRE_RECORD(ResetEvent)
TARN_WIRE_RECORD(ServiceOpenRequest)
TARN_WIRE_RECORD(ServiceOpenedReply)
TARN_WIRE_RECORD(ServiceCallRequest)
TARN_WIRE_RECORD(ServiceCallReply)
TARN_WIRE_RECORD(ServiceCloseRequest)
TARN_WIRE_RECORD(ServicePortRequest)
TARN_WIRE_RECORD(AsyncReportEvent)
TARN_WIRE_RECORD(RegistryNameQuery)
TARN_WIRE_RECORD(RegistryEntryQuery)
TARN_WIRE_RECORD(RegistryEntriesReply)
TARN_WIRE_RECORD(RegistryTextsReply)
TARN_WIRE_RECORD(RegistryPropertyReply)
TARN_WIRE_RECORD(InterestEventMessage)
TARN_WIRE_RECORD(PseudoSpaceMapRequest)
TARN_WIRE_RECORD(PseudoSpaceMappedReply)
TARN_WIRE_RECORD(PseudoSpaceUnmapRequest)
TARN_WIRE_RECORD(PseudoSpaceWriteEvent)
TARN_WIRE_RECORD(AdvanceTimeRequest)
TARN_WIRE_RECORD(DoneReply)
TARN_WIRE_RECORD(NoPayload)
TARN_WIRE_RECORD(FireWireTargetQuery)
TARN_WIRE_RECORD(FireWireTargetReply)
#undef TARN_WIRE_RECORD

const char* messageTypeName(MessageType type) {
    // Does not throw for an unknown type, unlike the functions below that go through knownRow, so
    // it can be asked about any number.
    const MessageRow* found = rowOf(type);
    return found != nullptr ? found->name : "unknown";
}

// Decodes the whole payload and drops the record, so returning without a WireError is the only
// result. The caller that wants the record decodes again.
void checkPayload(MessageType type, const std::vector<UInt8>& payload) {
    const MessageRow& found = knownRow(type);
    found.check(payload, found.name);
}

std::vector<UInt8> examplePayload(MessageType type) { return knownRow(type).example(); }

bool payloadRoundTrips(MessageType type, const std::vector<UInt8>& payload) {
    const MessageRow& found = knownRow(type);
    return found.roundTrips(payload, found.name);
}

}  // namespace fwsim::wire
