// The messages of the simulator daemon's protocol and their payloads (framing in WireFormat.h). Each payload
// record lists its fields once, in `fields`, with the bound of every count and the range of every number; one
// writer and one reader visit that list (Messages.cpp), so what the reader accepts is exactly what the writer
// can write, and the fuzz target's seeds are written from the same lists. Which record each message type carries
// is one table in Messages.cpp.
#pragma once

#include <string>
#include <vector>

#include "fwsim/daemon/WireFormat.h"

namespace fwsim::wire {

// Field bounds.
constexpr UInt32 kMaxNameLength = 64;
constexpr UInt32 kMaxStudioName = 256;  // the served studio's name, in bytes of UTF-8
constexpr UInt32 kMaxErrorText = 1024;
constexpr UInt32 kMaxBlockBytes = 32768;  // max_rec 14
constexpr UInt32 kMaxSelfIds = 64;
// IEEE 1394: at most 63 nodes are on a bus at once; a scenario may know some that are off it.
constexpr UInt32 kMaxBusNodes = 128;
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

// The last value of each small enumeration the messages carry.
constexpr UInt8 kLastTxKind = 5;        // fwsim::TxKind::Lock64
constexpr UInt8 kLastCallKind = 3;      // fwsim::CallKind::ScalarIStructureI
constexpr UInt8 kLastPropertyKind = 2;  // fwsim::Property::Kind
constexpr UInt8 kLastSpeed = 3;         // fwsim::Speed::S800
constexpr UInt16 kNoNode = 0xFFFF;      // a node id field that names no node

// The kernel services a client may open, by the controller they belong to.
enum class ServiceKind : UInt8 { StreamDevice = 0, AsyncReceiver = 1 };
constexpr UInt8 kLastService = 1;

// The field vocabulary of `fields(F& f)`: f(number); f(flag); f.kind(small enum, last, what); f.atMost(number,
// bound, what); f.offset48(offset); f.bytes / f.text / f.words / f.ids (counted, with a bound); f.records(list of
// records, bound); f.regions(memory regions); f.require(condition, why) for what involves several fields.

struct Hello {
    static constexpr const char* kWhat = "Hello";
    std::string client;  // a name for the daemon's log
    template <class F> void fields(F& f) { f.text(client, kMaxNameLength); }
};

struct Welcome {
    static constexpr const char* kWhat = "Welcome";
    UInt32 controllers = 0;
    bool virtualTime = false;
    UInt32 clientId = 0;  // the daemon's number for this connection
    std::string studio;   // the name of the studio served (its scenario's "name"); empty when it has none
    template <class F> void fields(F& f) { f(controllers); f(virtualTime); f(clientId); f.text(studio, kMaxStudioName); }
};

struct ErrorReply {
    static constexpr const char* kWhat = "Error";
    IOReturn status = 0;
    std::string text;
    template <class F> void fields(F& f) { f(status); f.text(text, kMaxErrorText); }
};

// A transaction from the computer's node. Node-relative addressing (`toNode`) names the node by its GUID, and the
// daemon sends it to wherever that node is on the bus when it runs (none: kIOReturnNoDevice), so a client needs
// no look at the bus before it; otherwise `destination` is the node id.
struct TransactionRequest {
    static constexpr const char* kWhat = "Transaction";
    UInt32 controller = 0;
    UInt8 kind = 0;  // fwsim::TxKind
    UInt16 destination = 0;
    bool toNode = false;
    UInt64 guid = 0;
    UInt64 offset = 0;
    UInt32 generation = 0;
    bool failOnReset = false;
    UInt32 quadlet = 0;
    std::vector<UInt8> data;
    UInt32 length = 0;
    UInt64 expected = 0;
    UInt64 replacement = 0;
    template <class F> void fields(F& f) {
        f(controller); f.kind(kind, kLastTxKind, "transaction kind"); f(destination); f(toNode); f(guid);
        f.offset48(offset); f(generation); f(failOnReset); f(quadlet); f.bytes(data, kMaxBlockBytes);
        f.atMost(length, kMaxBlockBytes, "the length of a read"); f(expected); f(replacement);
    }
};

struct TransactionReply {
    static constexpr const char* kWhat = "TransactionAnswer";
    IOReturn status = 0;
    UInt32 quadlet = 0;
    std::vector<UInt8> data;
    UInt32 transferred = 0;
    UInt64 old = 0;
    template <class F> void fields(F& f) { f(status); f(quadlet); f.bytes(data, kMaxBlockBytes); f(transferred); f(old); }
};

struct ControllerRequest {  // BusReset, BusInfo, BusView
    static constexpr const char* kWhat = "bus request";
    UInt32 controller = 0;
    template <class F> void fields(F& f) { f(controller); }
};

struct BusInfoReply {
    static constexpr const char* kWhat = "BusInfoAnswer";
    UInt32 generation = 0;
    UInt16 localNodeId = 0;
    UInt16 resourceManagerId = kNoNode;
    std::vector<UInt32> selfIds;
    template <class F> void fields(F& f) { f(generation); f(localNodeId); f(resourceManagerId); f.words(selfIds, kMaxSelfIds); }
};

// Where a node stands on its bus, as the computer's node sees it.
struct NodeView {
    static constexpr const char* kWhat = "node";
    UInt64 guid = 0;
    UInt16 nodeId = kNoNode;         // kNoNode: the node is known but not on the bus
    UInt8 speed = 0;                 // from the computer's node to it: 0 (S100) to 3 (S800)
    bool heldByOtherClient = false;  // another bus client has the node
    template <class F> void fields(F& f) { f(guid); f(nodeId); f.kind(speed, kLastSpeed, "speed"); f(heldByOtherClient); }
};

// Everything a program's FireWire device interface asks of a bus, in one look: its generation, the computer's
// and the resource manager's node ids, the last reset's time on the daemon's clock, what a transaction lost to a
// reset answers, and every node the bus knows. A client keeps it and the reset events renew it.
struct BusView {
    static constexpr const char* kWhat = "BusViewAnswer";
    UInt32 generation = 0;
    UInt16 localNodeId = kNoNode;
    UInt16 resourceManagerId = kNoNode;
    UInt64 resetTimeUs = 0;
    IOReturn resetStatus = 0;
    UInt64 resets = 0;  // the daemon's count of bus resets when the view was taken (DaemonCounts.h)
    std::vector<NodeView> nodes;
    template <class F> void fields(F& f) {
        f(generation); f(localNodeId); f(resourceManagerId); f(resetTimeUs); f(resetStatus); f(resets);
        f.records(nodes, kMaxBusNodes);
    }
};

// A bus was reset: its new view, so a client knows the new generation and node ids without asking.
struct ResetEvent {
    static constexpr const char* kWhat = "ResetEvent";
    UInt32 controller = 0;
    BusView view;
    template <class F> void fields(F& f) { f(controller); view.fields(f); }
};

struct ServiceOpenRequest {
    static constexpr const char* kWhat = "ServiceOpen";
    UInt32 controller = 0;
    ServiceKind service = ServiceKind::StreamDevice;
    UInt32 type = 0;
    UInt64 entry = 0;  // when not 0: the kernel service of this registry entry, whatever controller and service say
    template <class F> void fields(F& f) { f(controller); f.kind(service, kLastService, "service"); f(type); f(entry); }
};

struct ServiceOpenedReply {
    static constexpr const char* kWhat = "ServiceOpened";
    IOReturn status = 0;
    UInt32 connection = 0;
    template <class F> void fields(F& f) { f(status); f(connection); }
};

// A range of the caller's memory that a record names by a 32-bit user address (a StringParam's text, the buffer
// of a string result). It travels with the call; the kernel reads and writes it there, and the answer brings it
// back as the call left it. Regions do not overlap, start above 0 and end within 32 bits.
struct MemoryRegion {
    UInt32 address = 0;
    std::vector<UInt8> bytes;
};

struct ServiceCallRequest {
    static constexpr const char* kWhat = "ServiceCall";
    UInt32 connection = 0;
    UInt32 selector = 0;
    UInt8 kind = 0;  // fwsim::CallKind
    std::vector<UInt32> scalarsIn;
    std::vector<UInt8> structIn;
    UInt32 scalarsOutCount = 0;
    UInt32 structOutCapacity = 0;
    std::vector<MemoryRegion> memory;
    template <class F> void fields(F& f) {
        f(connection); f(selector); f.kind(kind, kLastCallKind, "call kind"); f.words(scalarsIn, kMaxScalars);
        f.bytes(structIn, kMaxRecordBytes); f.atMost(scalarsOutCount, kMaxScalars, "the scalars asked for");
        f.atMost(structOutCapacity, kMaxRecordBytes, "the record asked for"); f.regions(memory);
    }
};

struct ServiceCallReply {
    static constexpr const char* kWhat = "ServiceAnswer";
    IOReturn status = 0;
    std::vector<UInt32> scalarsOut;
    std::vector<UInt8> structOut;
    std::vector<MemoryRegion> memory;  // the request's regions after the call
    template <class F> void fields(F& f) {
        f(status); f.words(scalarsOut, kMaxScalars); f.bytes(structOut, kMaxRecordBytes); f.regions(memory);
    }
};

struct ServiceCloseRequest {
    static constexpr const char* kWhat = "ServiceClose";
    UInt32 connection = 0;
    template <class F> void fields(F& f) { f(connection); }
};

struct ServicePortRequest {
    static constexpr const char* kWhat = "ServicePort";
    UInt32 connection = 0;
    UInt32 type = 0;       // the port type the user client knows
    UInt32 reference = 0;  // the caller's reference for the port (a client that keeps several tells them apart)
    template <class F> void fields(F& f) { f(connection); f(type); f(reference); }
};

// What a user client reports on its port: the caller's callback and refcon references, a result and arguments.
struct AsyncReportEvent {
    static constexpr const char* kWhat = "AsyncReport";
    UInt32 connection = 0;
    UInt32 callback = 0;
    UInt32 refcon = 0;
    IOReturn result = 0;
    std::vector<UInt32> args;
    UInt32 reference = 0;  // the reference of the port it came on (ServicePortRequest)
    // The caller's memory the service wrote since the connection's last call or report (a completed read's
    // bytes), as it is now: the caller takes it in before the callback runs, as the kernel writes before it
    // completes.
    std::vector<MemoryRegion> memory;
    template <class F> void fields(F& f) {
        f(connection); f(callback); f(refcon); f(result); f.words(args, kMaxScalars); f(reference); f.regions(memory);
    }
};

// The registry: entries are named by the simulator's entry ids, unique and never reused.
struct RegistryNameQuery {  // RegistryMatching: a class name
    static constexpr const char* kWhat = "registry query";
    std::string name;
    template <class F> void fields(F& f) { f.text(name, kMaxRegistryName); }
};

struct RegistryEntryQuery {  // RegistryClassChain, RegistryParent, RegistryChildren, RegistryProperty, RegistryInterest
    static constexpr const char* kWhat = "registry query";
    UInt64 entry = 0;
    std::string name;  // the plane, the property's name, or empty
    template <class F> void fields(F& f) { f(entry); f.text(name, kMaxRegistryName); }
};

struct RegistryEntriesReply {
    static constexpr const char* kWhat = "RegistryEntries";
    std::vector<UInt64> entries;
    template <class F> void fields(F& f) { f.ids(entries, kMaxRegistryEntries); }
};

struct RegistryTextsReply {
    static constexpr const char* kWhat = "RegistryTexts";
    std::vector<std::string> texts;
    template <class F> void fields(F& f) { f.texts(texts, kMaxClassChain, kMaxRegistryName); }
};

// A property as the simulator keeps it; found false when the entry has no such property.
struct RegistryPropertyReply {
    static constexpr const char* kWhat = "RegistryPropertyAnswer";
    bool found = false;
    UInt8 kind = 0;  // fwsim::Property::Kind
    UInt64 number = 0;
    UInt32 bits = 0;
    std::vector<UInt8> data;
    std::string text;
    template <class F> void fields(F& f) {
        f(found); f.kind(kind, kLastPropertyKind, "property kind"); f(number); f.atMost(bits, 64, "a number's bits");
        f.bytes(data, kMaxPropertyBytes); f.text(text, kMaxPropertyBytes);
    }
};

struct InterestEventMessage {
    static constexpr const char* kWhat = "InterestEvent";
    UInt64 entry = 0;
    UInt32 messageType = 0;
    template <class F> void fields(F& f) { f(entry); f(messageType); }
};

// Pseudo address spaces in the computer's node: the daemon keeps the backing store; what a node writes into a
// space lands there and is sent to the client that mapped it.
struct PseudoSpaceMapRequest {
    static constexpr const char* kWhat = "PseudoSpaceMap";
    UInt32 controller = 0;
    UInt32 length = 1;  // 1 to kMaxBlockBytes
    template <class F> void fields(F& f) {
        f(controller); f.atMost(length, kMaxBlockBytes, "a space's length");
        f.require(length != 0, "a space of 0 bytes");
    }
};

struct PseudoSpaceMappedReply {
    static constexpr const char* kWhat = "PseudoSpaceMapped";
    IOReturn status = 0;
    UInt32 space = 0;   // the daemon's number for the mapping
    UInt16 nodeId = 0;  // the computer's node id at mapping time
    UInt64 offset = 0;  // 48-bit offset of the space
    template <class F> void fields(F& f) { f(status); f(space); f(nodeId); f.offset48(offset); }
};

struct PseudoSpaceUnmapRequest {
    static constexpr const char* kWhat = "PseudoSpaceUnmap";
    UInt32 space = 0;
    template <class F> void fields(F& f) { f(space); }
};

struct PseudoSpaceWriteEvent {
    static constexpr const char* kWhat = "PseudoSpaceWrite";
    UInt32 space = 0;
    UInt16 source = 0;  // the writer's node id
    UInt32 at = 0;      // where in the space the write landed
    std::vector<UInt8> bytes;
    template <class F> void fields(F& f) {
        f(space); f(source); f(at); f.bytes(bytes, kMaxBlockBytes);
        f.require(UInt64{at} + bytes.size() <= kMaxBlockBytes, "the write runs past the largest space");
    }
};

struct AdvanceTimeRequest {
    static constexpr const char* kWhat = "AdvanceTime";
    UInt32 milliseconds = 0;
    template <class F> void fields(F& f) { f(milliseconds); }
};

struct DoneReply {
    static constexpr const char* kWhat = "Done";
    IOReturn status = 0;
    template <class F> void fields(F& f) { f(status); }
};

// A message without a payload.
struct NoPayload {
    static constexpr const char* kWhat = "Subscribe";
    template <class F> void fields(F&) {}
};

// A program's FireWire device interface: which bus and node a registry entry stands for.
struct FireWireTargetQuery {
    static constexpr const char* kWhat = "FireWireTarget";
    UInt64 entry = 0;
    template <class F> void fields(F& f) { f(entry); }
};

struct FireWireTargetReply {
    static constexpr const char* kWhat = "FireWireTargetAnswer";
    bool found = false;      // the entry is a controller or a node of one
    UInt32 controller = 0;
    bool hasNode = false;    // false for a controller itself
    UInt64 guid = 0;         // the node's
    bool localNode = false;  // the computer's own node, which any number of clients may open
    template <class F> void fields(F& f) { f(found); f(controller); f(hasNode); f(guid); f(localNode); }
};

// The payload of a record, and the record of a payload: the decoder throws WireError naming the message and the
// fault; the encoder throws WireError for a record beyond its bounds.
template <typename T>
std::vector<UInt8> encode(const T& value);
template <typename T>
T decode(const std::vector<UInt8>& payload);

// Whether the payload of a message of that type decodes as its type's record (the daemon's first check); throws
// WireError otherwise.
void checkPayload(MessageType type, const std::vector<UInt8>& payload);
// A payload of that type's record with every field set: each list holding one item, each number a value its field
// allows (the fuzz target's seeds are these). Throws WireError for an unknown type.
std::vector<UInt8> examplePayload(MessageType type);
// Whether the payload decodes as its type's record and encodes back to the very same bytes (the fuzz target):
// false when it decodes to something else; throws WireError when it does not decode.
bool payloadRoundTrips(MessageType type, const std::vector<UInt8>& payload);

}  // namespace fwsim::wire
