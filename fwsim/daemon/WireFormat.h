// The framing every message between the simulator daemon and its clients travels in. A frame is a fixed
// 16-byte header followed by the payload, all little-endian:
//
//   offset 0  magic "TSIM" (4 bytes)
//   offset 4  protocol version (16 bits)
//   offset 6  message type (16 bits)
//   offset 8  request id (32 bits): an answer carries the id of its request, an event 0
//   offset 12 payload length (32 bits), at most kMaxPayload
//
// The decoder takes bytes as they arrive from a stream socket and hands out whole frames. Anything that is not a
// frame of this version (a wrong magic, another version, an unknown type, a length beyond the bound) is refused
// with a message saying why, and the decoder stays refused: a byte stream cannot be trusted after a bad header.
// Payloads are read with PayloadReader, which refuses reads past the end, lengths beyond their bounds and bytes
// left over, by throwing WireError.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

#include "MacErrors.h"
#include "MacTypes.h"

namespace fwsim::wire {

constexpr UInt8 kMagic[4] = {'T', 'S', 'I', 'M'};
constexpr UInt16 kProtocolVersion = 3;
constexpr std::size_t kHeaderSize = 16;
// Large enough for the largest block transaction (max_rec 14: 32,768 bytes) with its fields.
constexpr UInt32 kMaxPayload = 40 * 1024;

enum class MessageType : UInt16 {
    Hello = 1,          // client -> daemon: who is calling
    Welcome,            // the daemon's answer to Hello
    Error,              // the answer to a request the daemon refused
    Transaction,        // one asynchronous transaction from the computer's node
    TransactionAnswer,
    BusReset,           // cause a bus reset
    BusInfo,            // ask for a bus's generation, node ids and self-IDs
    BusInfoAnswer,
    Subscribe,          // from now on, send this client the reset events
    ResetEvent,         // daemon -> client, unasked: a bus was reset
    ServiceOpen,        // open a user client of a kernel service
    ServiceOpened,
    ServiceCall,        // one user-client method call
    ServiceAnswer,
    ServiceClose,
    AdvanceTime,        // move the daemon's virtual time on (only when it runs on virtual time)
    Done,               // the answer to a request that returns only a status
    ServicePort,        // give a user client the notification port its asynchronous reports go to
    AsyncReport,        // daemon -> client, unasked: one asynchronous report of a user client
    RegistryMatching,   // the services that conform to a class
    RegistryEntries,    // answer: registry entry ids
    RegistryClassChain, // an entry's class chain, most derived first
    RegistryTexts,      // answer: texts
    RegistryParent,     // an entry's parent in a plane (none or one id)
    RegistryChildren,   // an entry's children in a plane
    RegistryProperty,   // one property of an entry
    RegistryPropertyAnswer,
    RegistryInterest,   // from now on, send this client the messages posted on an entry
    InterestEvent,      // daemon -> client, unasked: a message posted on an entry of interest
    PseudoSpaceMap,     // map a pseudo address space in the computer's node
    PseudoSpaceMapped,
    PseudoSpaceUnmap,
    PseudoSpaceWrite,   // daemon -> client, unasked: what a node wrote into a space of the client
    // What a program's FireWire device interface asks of the bus behind a registry entry.
    FireWireTarget,     // the controller and node GUID behind a registry entry
    FireWireTargetAnswer,
    BusView,            // a bus's generation, node ids, reset time and nodes, in one look
    BusViewAnswer,
};
constexpr UInt16 kFirstType = static_cast<UInt16>(MessageType::Hello);
constexpr UInt16 kLastType = static_cast<UInt16>(MessageType::BusViewAnswer);

// The name of a message type (its row in Messages.cpp), "unknown" for a number that is none.
const char* messageTypeName(MessageType type);

struct Message {
    MessageType type = MessageType::Hello;
    UInt32 id = 0;
    std::vector<UInt8> payload;
};

class WireError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The frame of a message; throws WireError when the payload is beyond the bound.
std::vector<UInt8> encodeFrame(const Message& message);

class FrameDecoder {
public:
    enum class State { NeedMore, Ready, Refused };

    void feed(const UInt8* bytes, std::size_t size);
    // The next whole frame into `out` (Ready), or NeedMore, or Refused with error() saying why.
    State next(Message& out);
    bool refused() const { return !m_error.empty(); }
    const std::string& error() const { return m_error; }
    // Bytes received but not yet handed out.
    std::size_t buffered() const { return m_buffer.size() - m_start; }

private:
    State refuse(std::string why);

    std::vector<UInt8> m_buffer;
    std::size_t m_start = 0;
    std::string m_error;
};

class PayloadWriter {
public:
    PayloadWriter& u8(UInt8 value);
    PayloadWriter& u16(UInt16 value);
    PayloadWriter& u32(UInt32 value);
    PayloadWriter& u64(UInt64 value);
    // A 32-bit count followed by the bytes; throws WireError beyond `bound`.
    PayloadWriter& bytes(const std::vector<UInt8>& value, UInt32 bound);
    PayloadWriter& text(const std::string& value, UInt32 bound);
    // A 32-bit count followed by 32-bit words; throws WireError beyond `bound`.
    PayloadWriter& words(const std::vector<UInt32>& value, UInt32 bound);
    std::vector<UInt8> take() { return std::move(m_bytes); }

private:
    std::vector<UInt8> m_bytes;
};

class PayloadReader {
public:
    PayloadReader(const std::vector<UInt8>& payload, const char* what) : m_bytes(payload), m_what(what) {}

    UInt8 u8();
    UInt16 u16();
    UInt32 u32();
    UInt64 u64();
    // A flag byte: 0 or 1, anything else refused.
    bool flag();
    std::vector<UInt8> bytes(UInt32 bound);
    std::string text(UInt32 bound);
    std::vector<UInt32> words(UInt32 bound);
    // Refuses bytes left over.
    void finish();

private:
    const UInt8* take(std::size_t size);
    [[noreturn]] void fail(const std::string& why) const;

    const std::vector<UInt8>& m_bytes;
    std::size_t m_at = 0;
    const char* m_what;
};

}  // namespace fwsim::wire
