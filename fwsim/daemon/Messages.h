// The messages of the simulator daemon's protocol and their payloads (framing in WireFormat.h). Each payload
// has one encoder and one decoder; a decoder reads every field with its bound and refuses leftovers, so a
// payload that decodes is one the encoder could have written.
#pragma once

#include <string>
#include <vector>

#include "fwsim/daemon/WireFormat.h"

namespace fwsim::wire {

// Field bounds.
constexpr UInt32 kMaxNameLength = 64;
constexpr UInt32 kMaxErrorText = 1024;
constexpr UInt32 kMaxBlockBytes = 32768;  // max_rec 14
constexpr UInt32 kMaxSelfIds = 64;
constexpr UInt32 kMaxScalars = 16;
constexpr UInt32 kMaxRecordBytes = 4096;
// A call carries every buffer its connection maps (the MIDI service's read and write buffers among them), so
// the count and the bytes of all regions together are bounded, well inside one payload.
constexpr UInt32 kMaxMemoryRegions = 16;
constexpr UInt32 kMaxMemoryBytes = 16384;
constexpr UInt32 kMaxRegistryName = 128;    // a class, plane or property name
constexpr UInt32 kMaxRegistryEntries = 512;
constexpr UInt32 kMaxClassChain = 16;
constexpr UInt32 kMaxPropertyBytes = 4096;

// The kernel services a client may open, by the controller they belong to.
enum class ServiceKind : UInt8 { StreamDevice = 0, AsyncReceiver = 1 };

struct Hello {
    std::string client;  // a name for the daemon's log, at most kMaxNameLength bytes
};

struct Welcome {
    UInt32 controllers = 0;
    bool virtualTime = false;
    UInt32 clientId = 0;  // the daemon's number for this connection
};

struct ErrorReply {
    IOReturn status = 0;
    std::string text;
};

struct TransactionRequest {
    UInt32 controller = 0;
    UInt8 kind = 0;  // fwsim::TxKind
    UInt16 destination = 0;
    UInt64 offset = 0;
    UInt32 generation = 0;
    bool failOnReset = false;
    UInt32 quadlet = 0;
    std::vector<UInt8> data;
    UInt32 length = 0;
    UInt64 expected = 0;
    UInt64 replacement = 0;
};

struct TransactionReply {
    IOReturn status = 0;
    UInt32 quadlet = 0;
    std::vector<UInt8> data;
    UInt32 transferred = 0;
    UInt64 old = 0;
};

struct ControllerRequest {  // BusReset, BusInfo
    UInt32 controller = 0;
};

struct BusInfoReply {
    UInt32 generation = 0;
    UInt16 localNodeId = 0;
    UInt16 resourceManagerId = 0xFFFF;  // 0xFFFF: none
    std::vector<UInt32> selfIds;
};

struct ResetEvent {
    UInt32 controller = 0;
    UInt32 generation = 0;
};

struct ServiceOpenRequest {
    UInt32 controller = 0;
    ServiceKind service = ServiceKind::StreamDevice;
    UInt32 type = 0;
    UInt64 entry = 0;  // when not 0: the kernel service of this registry entry, whatever controller and service say
};

struct ServiceOpenedReply {
    IOReturn status = 0;
    UInt32 connection = 0;
};

// A range of the caller's memory that a record names by a 32-bit user address (a StringParam's text, the buffer
// of a string result). It travels with the call; the kernel reads and writes it there, and the answer brings it
// back as the call left it. Regions do not overlap, start above 0 and end within 32 bits.
struct MemoryRegion {
    UInt32 address = 0;
    std::vector<UInt8> bytes;
};

struct ServiceCallRequest {
    UInt32 connection = 0;
    UInt32 selector = 0;
    UInt8 kind = 0;  // fwsim::CallKind
    std::vector<UInt32> scalarsIn;
    std::vector<UInt8> structIn;
    UInt32 scalarsOutCount = 0;
    UInt32 structOutCapacity = 0;
    std::vector<MemoryRegion> memory;
};

struct ServiceCallReply {
    IOReturn status = 0;
    std::vector<UInt32> scalarsOut;
    std::vector<UInt8> structOut;
    std::vector<MemoryRegion> memory;  // the request's regions after the call
};

struct ServiceCloseRequest {
    UInt32 connection = 0;
};

struct ServicePortRequest {
    UInt32 connection = 0;
    UInt32 type = 0;       // the port type the user client knows
    UInt32 reference = 0;  // the caller's reference for the port (a client that keeps several tells them apart)
};

// What a user client reports on its port: the caller's callback and refcon references, a result and arguments.
struct AsyncReportEvent {
    UInt32 connection = 0;
    UInt32 callback = 0;
    UInt32 refcon = 0;
    IOReturn result = 0;
    std::vector<UInt32> args;  // at most kMaxScalars
    UInt32 reference = 0;      // the reference of the port it came on (ServicePortRequest)
    // The caller's memory the service wrote since the connection's last call or report (a completed read's
    // bytes), as it is now: the caller takes it in before the callback runs, as the kernel writes before it
    // completes.
    std::vector<MemoryRegion> memory;
};

// The registry: entries are named by the simulator's entry ids, unique and never reused.
struct RegistryNameQuery {  // RegistryMatching: a class name
    std::string name;
};

struct RegistryEntryQuery {  // RegistryClassChain, RegistryParent, RegistryChildren, RegistryProperty, RegistryInterest
    UInt64 entry = 0;
    std::string name;  // the plane, the property's name, or empty
};

struct RegistryEntriesReply {
    std::vector<UInt64> entries;
};

struct RegistryTextsReply {
    std::vector<std::string> texts;
};

// A property as the simulator keeps it; found false when the entry has no such property.
struct RegistryPropertyReply {
    bool found = false;
    UInt8 kind = 0;  // fwsim::Property::Kind
    UInt64 number = 0;
    UInt32 bits = 0;
    std::vector<UInt8> data;
    std::string text;
};

struct InterestEventMessage {
    UInt64 entry = 0;
    UInt32 messageType = 0;
};

// Pseudo address spaces in the computer's node: the daemon keeps the backing store; what a node writes into a
// space lands there and is sent to the client that mapped it.
struct PseudoSpaceMapRequest {
    UInt32 controller = 0;
    UInt32 length = 0;  // 1 to kMaxBlockBytes
};

struct PseudoSpaceMappedReply {
    IOReturn status = 0;
    UInt32 space = 0;   // the daemon's number for the mapping
    UInt16 nodeId = 0;  // the computer's node id at mapping time
    UInt64 offset = 0;  // 48-bit offset of the space
};

struct PseudoSpaceUnmapRequest {
    UInt32 space = 0;
};

struct PseudoSpaceWriteEvent {
    UInt32 space = 0;
    UInt16 source = 0;   // the writer's node id
    UInt32 at = 0;       // where in the space the write landed
    std::vector<UInt8> bytes;
};

struct AdvanceTimeRequest {
    UInt32 milliseconds = 0;
};

struct DoneReply {
    IOReturn status = 0;
};

// A program's FireWire device interface: which bus and node a registry entry stands for, and how that node
// stands on its bus now.
struct FireWireTargetQuery {
    UInt64 entry = 0;
};

struct FireWireTargetReply {
    bool found = false;      // the entry is a controller or a node of one
    UInt32 controller = 0;
    bool hasNode = false;    // false for a controller itself
    UInt64 guid = 0;         // the node's
    bool localNode = false;  // the computer's own node, which any number of clients may open
};

struct NodeStateRequest {
    UInt32 controller = 0;
    UInt64 guid = 0;  // the node asked about
};

struct NodeStateReply {
    UInt32 generation = 0;
    UInt16 localNodeId = 0;
    UInt16 resourceManagerId = 0xFFFF;  // 0xFFFF: none
    UInt16 nodeId = 0xFFFF;             // 0xFFFF: the node is not on the bus
    UInt8 speed = 0;                    // from the computer's node to it: 0 (S100) to 3 (S800)
    bool heldByOtherClient = false;     // another bus client has the node
    UInt64 resetTimeUs = 0;             // the last reset, on the daemon's clock
    IOReturn resetStatus = 0;           // what a transaction lost to a reset answers
};

// Encoders: the payload of each message.
std::vector<UInt8> encode(const Hello& value);
std::vector<UInt8> encode(const Welcome& value);
std::vector<UInt8> encode(const ErrorReply& value);
std::vector<UInt8> encode(const TransactionRequest& value);
std::vector<UInt8> encode(const TransactionReply& value);
std::vector<UInt8> encode(const ControllerRequest& value);
std::vector<UInt8> encode(const BusInfoReply& value);
std::vector<UInt8> encode(const ResetEvent& value);
std::vector<UInt8> encode(const ServiceOpenRequest& value);
std::vector<UInt8> encode(const ServiceOpenedReply& value);
std::vector<UInt8> encode(const ServiceCallRequest& value);
std::vector<UInt8> encode(const ServiceCallReply& value);
std::vector<UInt8> encode(const ServiceCloseRequest& value);
std::vector<UInt8> encode(const ServicePortRequest& value);
std::vector<UInt8> encode(const AsyncReportEvent& value);
std::vector<UInt8> encode(const AdvanceTimeRequest& value);
std::vector<UInt8> encode(const RegistryNameQuery& value);
std::vector<UInt8> encode(const RegistryEntryQuery& value);
std::vector<UInt8> encode(const RegistryEntriesReply& value);
std::vector<UInt8> encode(const RegistryTextsReply& value);
std::vector<UInt8> encode(const RegistryPropertyReply& value);
std::vector<UInt8> encode(const InterestEventMessage& value);
std::vector<UInt8> encode(const PseudoSpaceMapRequest& value);
std::vector<UInt8> encode(const PseudoSpaceMappedReply& value);
std::vector<UInt8> encode(const PseudoSpaceUnmapRequest& value);
std::vector<UInt8> encode(const PseudoSpaceWriteEvent& value);
std::vector<UInt8> encode(const DoneReply& value);
std::vector<UInt8> encode(const FireWireTargetQuery& value);
std::vector<UInt8> encode(const FireWireTargetReply& value);
std::vector<UInt8> encode(const NodeStateRequest& value);
std::vector<UInt8> encode(const NodeStateReply& value);

// Decoders: throw WireError naming the message and the fault.
template <typename T>
T decode(const std::vector<UInt8>& payload);

// Whether the payload of a message of that type decodes as its type's record (for the fuzz target and the
// daemon's first check); an empty-payload type (Subscribe) must have none. Throws WireError otherwise.
void checkPayload(MessageType type, const std::vector<UInt8>& payload);

}  // namespace fwsim::wire
