#include "fwsim/daemon/Messages.h"

namespace fwsim::wire {

namespace {

constexpr UInt8 kLastTxKind = 5;    // TxKind::Lock64
constexpr UInt8 kLastCallKind = 3;  // CallKind::ScalarIStructureI
constexpr UInt8 kLastService = 1;   // ServiceKind::AsyncReceiver
constexpr UInt8 kLastSpeed = 3;     // fwsim::Speed::S800

UInt8 boundedKind(PayloadReader& in, UInt8 last, const char* field) {
    const UInt8 value = in.u8();
    if (value > last) throw WireError(std::string("malformed message: unknown ") + field + " " + std::to_string(value));
    return value;
}

void writeRegions(PayloadWriter& out, const std::vector<MemoryRegion>& regions) {
    if (regions.size() > kMaxMemoryRegions) throw WireError("more memory regions than " + std::to_string(kMaxMemoryRegions));
    std::size_t total = 0;
    for (const MemoryRegion& region : regions) total += region.bytes.size();
    if (total > kMaxMemoryBytes) throw WireError("more memory than " + std::to_string(kMaxMemoryBytes) + " bytes");
    out.u32(static_cast<UInt32>(regions.size()));
    for (const MemoryRegion& region : regions) out.u32(region.address).bytes(region.bytes, kMaxRecordBytes);
}

std::vector<MemoryRegion> readRegions(PayloadReader& in, const char* what) {
    const UInt32 count = in.u32();
    if (count > kMaxMemoryRegions) {
        throw WireError(std::string("malformed ") + what + ": " + std::to_string(count) + " memory regions");
    }
    std::vector<MemoryRegion> regions(count);
    std::size_t total = 0;
    for (MemoryRegion& region : regions) {
        region.address = in.u32();
        region.bytes = in.bytes(kMaxRecordBytes);
        total += region.bytes.size();
        if (total > kMaxMemoryBytes) {
            throw WireError(std::string("malformed ") + what + ": more memory than " + std::to_string(kMaxMemoryBytes) +
                            " bytes");
        }
        const UInt64 end = UInt64{region.address} + region.bytes.size();
        if (region.address == 0 || end > 0x100000000ull) {
            throw WireError(std::string("malformed ") + what + ": a memory region at 0 or beyond 32 bits");
        }
        for (const MemoryRegion& other : regions) {
            if (&other == &region) break;
            const UInt64 otherEnd = UInt64{other.address} + other.bytes.size();
            if (region.address < otherEnd && other.address < end) {
                throw WireError(std::string("malformed ") + what + ": memory regions overlap");
            }
        }
    }
    return regions;
}

}  // namespace

std::vector<UInt8> encode(const Hello& value) { return PayloadWriter().text(value.client, kMaxNameLength).take(); }

template <>
Hello decode<Hello>(const std::vector<UInt8>& payload) {
    PayloadReader in(payload, "Hello");
    Hello out;
    out.client = in.text(kMaxNameLength);
    in.finish();
    return out;
}

std::vector<UInt8> encode(const Welcome& value) {
    return PayloadWriter().u32(value.controllers).u8(value.virtualTime ? 1 : 0).u32(value.clientId).take();
}

template <>
Welcome decode<Welcome>(const std::vector<UInt8>& payload) {
    PayloadReader in(payload, "Welcome");
    Welcome out;
    out.controllers = in.u32();
    out.virtualTime = in.flag();
    out.clientId = in.u32();
    in.finish();
    return out;
}

std::vector<UInt8> encode(const ErrorReply& value) {
    return PayloadWriter().u32(static_cast<UInt32>(value.status)).text(value.text, kMaxErrorText).take();
}

template <>
ErrorReply decode<ErrorReply>(const std::vector<UInt8>& payload) {
    PayloadReader in(payload, "Error");
    ErrorReply out;
    out.status = static_cast<IOReturn>(in.u32());
    out.text = in.text(kMaxErrorText);
    in.finish();
    return out;
}

std::vector<UInt8> encode(const TransactionRequest& value) {
    return PayloadWriter()
        .u32(value.controller)
        .u8(value.kind)
        .u16(value.destination)
        .u64(value.offset)
        .u32(value.generation)
        .u8(value.failOnReset ? 1 : 0)
        .u32(value.quadlet)
        .bytes(value.data, kMaxBlockBytes)
        .u32(value.length)
        .u64(value.expected)
        .u64(value.replacement)
        .take();
}

template <>
TransactionRequest decode<TransactionRequest>(const std::vector<UInt8>& payload) {
    PayloadReader in(payload, "Transaction");
    TransactionRequest out;
    out.controller = in.u32();
    out.kind = boundedKind(in, kLastTxKind, "transaction kind");
    out.destination = in.u16();
    out.offset = in.u64();
    if (out.offset >> 48 != 0) throw WireError("malformed Transaction: the offset is wider than 48 bits");
    out.generation = in.u32();
    out.failOnReset = in.flag();
    out.quadlet = in.u32();
    out.data = in.bytes(kMaxBlockBytes);
    out.length = in.u32();
    if (out.length > kMaxBlockBytes) {
        throw WireError("malformed Transaction: a read of " + std::to_string(out.length) + " bytes is beyond " +
                        std::to_string(kMaxBlockBytes));
    }
    out.expected = in.u64();
    out.replacement = in.u64();
    in.finish();
    return out;
}

std::vector<UInt8> encode(const TransactionReply& value) {
    return PayloadWriter()
        .u32(static_cast<UInt32>(value.status))
        .u32(value.quadlet)
        .bytes(value.data, kMaxBlockBytes)
        .u32(value.transferred)
        .u64(value.old)
        .take();
}

template <>
TransactionReply decode<TransactionReply>(const std::vector<UInt8>& payload) {
    PayloadReader in(payload, "TransactionAnswer");
    TransactionReply out;
    out.status = static_cast<IOReturn>(in.u32());
    out.quadlet = in.u32();
    out.data = in.bytes(kMaxBlockBytes);
    out.transferred = in.u32();
    out.old = in.u64();
    in.finish();
    return out;
}

std::vector<UInt8> encode(const ControllerRequest& value) { return PayloadWriter().u32(value.controller).take(); }

template <>
ControllerRequest decode<ControllerRequest>(const std::vector<UInt8>& payload) {
    PayloadReader in(payload, "bus request");
    ControllerRequest out;
    out.controller = in.u32();
    in.finish();
    return out;
}

std::vector<UInt8> encode(const BusInfoReply& value) {
    return PayloadWriter()
        .u32(value.generation)
        .u16(value.localNodeId)
        .u16(value.resourceManagerId)
        .words(value.selfIds, kMaxSelfIds)
        .take();
}

template <>
BusInfoReply decode<BusInfoReply>(const std::vector<UInt8>& payload) {
    PayloadReader in(payload, "BusInfoAnswer");
    BusInfoReply out;
    out.generation = in.u32();
    out.localNodeId = in.u16();
    out.resourceManagerId = in.u16();
    out.selfIds = in.words(kMaxSelfIds);
    in.finish();
    return out;
}

std::vector<UInt8> encode(const ResetEvent& value) {
    return PayloadWriter().u32(value.controller).u32(value.generation).take();
}

template <>
ResetEvent decode<ResetEvent>(const std::vector<UInt8>& payload) {
    PayloadReader in(payload, "ResetEvent");
    ResetEvent out;
    out.controller = in.u32();
    out.generation = in.u32();
    in.finish();
    return out;
}

std::vector<UInt8> encode(const ServiceOpenRequest& value) {
    return PayloadWriter()
        .u32(value.controller)
        .u8(static_cast<UInt8>(value.service))
        .u32(value.type)
        .u64(value.entry)
        .take();
}

template <>
ServiceOpenRequest decode<ServiceOpenRequest>(const std::vector<UInt8>& payload) {
    PayloadReader in(payload, "ServiceOpen");
    ServiceOpenRequest out;
    out.controller = in.u32();
    out.service = static_cast<ServiceKind>(boundedKind(in, kLastService, "service"));
    out.type = in.u32();
    out.entry = in.u64();
    in.finish();
    return out;
}

std::vector<UInt8> encode(const ServiceOpenedReply& value) {
    return PayloadWriter().u32(static_cast<UInt32>(value.status)).u32(value.connection).take();
}

template <>
ServiceOpenedReply decode<ServiceOpenedReply>(const std::vector<UInt8>& payload) {
    PayloadReader in(payload, "ServiceOpened");
    ServiceOpenedReply out;
    out.status = static_cast<IOReturn>(in.u32());
    out.connection = in.u32();
    in.finish();
    return out;
}

std::vector<UInt8> encode(const ServiceCallRequest& value) {
    PayloadWriter out;
    out.u32(value.connection)
        .u32(value.selector)
        .u8(value.kind)
        .words(value.scalarsIn, kMaxScalars)
        .bytes(value.structIn, kMaxRecordBytes)
        .u32(value.scalarsOutCount)
        .u32(value.structOutCapacity);
    writeRegions(out, value.memory);
    return out.take();
}

template <>
ServiceCallRequest decode<ServiceCallRequest>(const std::vector<UInt8>& payload) {
    PayloadReader in(payload, "ServiceCall");
    ServiceCallRequest out;
    out.connection = in.u32();
    out.selector = in.u32();
    out.kind = boundedKind(in, kLastCallKind, "call kind");
    out.scalarsIn = in.words(kMaxScalars);
    out.structIn = in.bytes(kMaxRecordBytes);
    out.scalarsOutCount = in.u32();
    out.structOutCapacity = in.u32();
    if (out.scalarsOutCount > kMaxScalars || out.structOutCapacity > kMaxRecordBytes) {
        throw WireError("malformed ServiceCall: the answer asked for is beyond the limits");
    }
    out.memory = readRegions(in, "ServiceCall");
    in.finish();
    return out;
}

std::vector<UInt8> encode(const ServiceCallReply& value) {
    PayloadWriter out;
    out.u32(static_cast<UInt32>(value.status)).words(value.scalarsOut, kMaxScalars).bytes(value.structOut, kMaxRecordBytes);
    writeRegions(out, value.memory);
    return out.take();
}

template <>
ServiceCallReply decode<ServiceCallReply>(const std::vector<UInt8>& payload) {
    PayloadReader in(payload, "ServiceAnswer");
    ServiceCallReply out;
    out.status = static_cast<IOReturn>(in.u32());
    out.scalarsOut = in.words(kMaxScalars);
    out.structOut = in.bytes(kMaxRecordBytes);
    out.memory = readRegions(in, "ServiceAnswer");
    in.finish();
    return out;
}

std::vector<UInt8> encode(const ServiceCloseRequest& value) { return PayloadWriter().u32(value.connection).take(); }

template <>
ServiceCloseRequest decode<ServiceCloseRequest>(const std::vector<UInt8>& payload) {
    PayloadReader in(payload, "ServiceClose");
    ServiceCloseRequest out;
    out.connection = in.u32();
    in.finish();
    return out;
}

std::vector<UInt8> encode(const ServicePortRequest& value) {
    return PayloadWriter().u32(value.connection).u32(value.type).u32(value.reference).take();
}

template <>
ServicePortRequest decode<ServicePortRequest>(const std::vector<UInt8>& payload) {
    PayloadReader in(payload, "ServicePort");
    ServicePortRequest out;
    out.connection = in.u32();
    out.type = in.u32();
    out.reference = in.u32();
    in.finish();
    return out;
}

std::vector<UInt8> encode(const AsyncReportEvent& value) {
    PayloadWriter out;
    out.u32(value.connection)
        .u32(value.callback)
        .u32(value.refcon)
        .u32(static_cast<UInt32>(value.result))
        .words(value.args, kMaxScalars)
        .u32(value.reference);
    writeRegions(out, value.memory);
    return out.take();
}

template <>
AsyncReportEvent decode<AsyncReportEvent>(const std::vector<UInt8>& payload) {
    PayloadReader in(payload, "AsyncReport");
    AsyncReportEvent out;
    out.connection = in.u32();
    out.callback = in.u32();
    out.refcon = in.u32();
    out.result = static_cast<IOReturn>(in.u32());
    out.args = in.words(kMaxScalars);
    out.reference = in.u32();
    out.memory = readRegions(in, "AsyncReport");
    in.finish();
    return out;
}

std::vector<UInt8> encode(const AdvanceTimeRequest& value) { return PayloadWriter().u32(value.milliseconds).take(); }

template <>
AdvanceTimeRequest decode<AdvanceTimeRequest>(const std::vector<UInt8>& payload) {
    PayloadReader in(payload, "AdvanceTime");
    AdvanceTimeRequest out;
    out.milliseconds = in.u32();
    in.finish();
    return out;
}

std::vector<UInt8> encode(const DoneReply& value) { return PayloadWriter().u32(static_cast<UInt32>(value.status)).take(); }

template <>
DoneReply decode<DoneReply>(const std::vector<UInt8>& payload) {
    PayloadReader in(payload, "Done");
    DoneReply out;
    out.status = static_cast<IOReturn>(in.u32());
    in.finish();
    return out;
}

std::vector<UInt8> encode(const RegistryNameQuery& value) {
    return PayloadWriter().text(value.name, kMaxRegistryName).take();
}

template <>
RegistryNameQuery decode<RegistryNameQuery>(const std::vector<UInt8>& payload) {
    PayloadReader in(payload, "registry query");
    RegistryNameQuery out;
    out.name = in.text(kMaxRegistryName);
    in.finish();
    return out;
}

std::vector<UInt8> encode(const RegistryEntryQuery& value) {
    return PayloadWriter().u64(value.entry).text(value.name, kMaxRegistryName).take();
}

template <>
RegistryEntryQuery decode<RegistryEntryQuery>(const std::vector<UInt8>& payload) {
    PayloadReader in(payload, "registry query");
    RegistryEntryQuery out;
    out.entry = in.u64();
    out.name = in.text(kMaxRegistryName);
    in.finish();
    return out;
}

std::vector<UInt8> encode(const RegistryEntriesReply& value) {
    if (value.entries.size() > kMaxRegistryEntries) throw WireError("more registry entries than the limit");
    PayloadWriter out;
    out.u32(static_cast<UInt32>(value.entries.size()));
    for (UInt64 entry : value.entries) out.u64(entry);
    return out.take();
}

template <>
RegistryEntriesReply decode<RegistryEntriesReply>(const std::vector<UInt8>& payload) {
    PayloadReader in(payload, "RegistryEntries");
    RegistryEntriesReply out;
    const UInt32 count = in.u32();
    if (count > kMaxRegistryEntries) throw WireError("malformed RegistryEntries: " + std::to_string(count) + " entries");
    for (UInt32 i = 0; i < count; ++i) out.entries.push_back(in.u64());
    in.finish();
    return out;
}

std::vector<UInt8> encode(const RegistryTextsReply& value) {
    if (value.texts.size() > kMaxClassChain) throw WireError("more texts than the limit");
    PayloadWriter out;
    out.u32(static_cast<UInt32>(value.texts.size()));
    for (const std::string& text : value.texts) out.text(text, kMaxRegistryName);
    return out.take();
}

template <>
RegistryTextsReply decode<RegistryTextsReply>(const std::vector<UInt8>& payload) {
    PayloadReader in(payload, "RegistryTexts");
    RegistryTextsReply out;
    const UInt32 count = in.u32();
    if (count > kMaxClassChain) throw WireError("malformed RegistryTexts: " + std::to_string(count) + " texts");
    for (UInt32 i = 0; i < count; ++i) out.texts.push_back(in.text(kMaxRegistryName));
    in.finish();
    return out;
}

std::vector<UInt8> encode(const RegistryPropertyReply& value) {
    return PayloadWriter()
        .u8(value.found ? 1 : 0)
        .u8(value.kind)
        .u64(value.number)
        .u32(value.bits)
        .bytes(value.data, kMaxPropertyBytes)
        .text(value.text, kMaxPropertyBytes)
        .take();
}

template <>
RegistryPropertyReply decode<RegistryPropertyReply>(const std::vector<UInt8>& payload) {
    PayloadReader in(payload, "RegistryPropertyAnswer");
    RegistryPropertyReply out;
    out.found = in.flag();
    out.kind = boundedKind(in, 2, "property kind");
    out.number = in.u64();
    out.bits = in.u32();
    if (out.bits > 64) throw WireError("malformed RegistryPropertyAnswer: a number of " + std::to_string(out.bits) + " bits");
    out.data = in.bytes(kMaxPropertyBytes);
    out.text = in.text(kMaxPropertyBytes);
    in.finish();
    return out;
}

std::vector<UInt8> encode(const InterestEventMessage& value) {
    return PayloadWriter().u64(value.entry).u32(value.messageType).take();
}

template <>
InterestEventMessage decode<InterestEventMessage>(const std::vector<UInt8>& payload) {
    PayloadReader in(payload, "InterestEvent");
    InterestEventMessage out;
    out.entry = in.u64();
    out.messageType = in.u32();
    in.finish();
    return out;
}

std::vector<UInt8> encode(const PseudoSpaceMapRequest& value) {
    return PayloadWriter().u32(value.controller).u32(value.length).take();
}

template <>
PseudoSpaceMapRequest decode<PseudoSpaceMapRequest>(const std::vector<UInt8>& payload) {
    PayloadReader in(payload, "PseudoSpaceMap");
    PseudoSpaceMapRequest out;
    out.controller = in.u32();
    out.length = in.u32();
    if (out.length == 0 || out.length > kMaxBlockBytes) {
        throw WireError("malformed PseudoSpaceMap: a space of " + std::to_string(out.length) + " bytes");
    }
    in.finish();
    return out;
}

std::vector<UInt8> encode(const PseudoSpaceMappedReply& value) {
    return PayloadWriter()
        .u32(static_cast<UInt32>(value.status))
        .u32(value.space)
        .u16(value.nodeId)
        .u64(value.offset)
        .take();
}

template <>
PseudoSpaceMappedReply decode<PseudoSpaceMappedReply>(const std::vector<UInt8>& payload) {
    PayloadReader in(payload, "PseudoSpaceMapped");
    PseudoSpaceMappedReply out;
    out.status = static_cast<IOReturn>(in.u32());
    out.space = in.u32();
    out.nodeId = in.u16();
    out.offset = in.u64();
    if (out.offset >> 48 != 0) throw WireError("malformed PseudoSpaceMapped: the offset is wider than 48 bits");
    in.finish();
    return out;
}

std::vector<UInt8> encode(const PseudoSpaceUnmapRequest& value) { return PayloadWriter().u32(value.space).take(); }

template <>
PseudoSpaceUnmapRequest decode<PseudoSpaceUnmapRequest>(const std::vector<UInt8>& payload) {
    PayloadReader in(payload, "PseudoSpaceUnmap");
    PseudoSpaceUnmapRequest out;
    out.space = in.u32();
    in.finish();
    return out;
}

std::vector<UInt8> encode(const PseudoSpaceWriteEvent& value) {
    return PayloadWriter().u32(value.space).u16(value.source).u32(value.at).bytes(value.bytes, kMaxBlockBytes).take();
}

template <>
PseudoSpaceWriteEvent decode<PseudoSpaceWriteEvent>(const std::vector<UInt8>& payload) {
    PayloadReader in(payload, "PseudoSpaceWrite");
    PseudoSpaceWriteEvent out;
    out.space = in.u32();
    out.source = in.u16();
    out.at = in.u32();
    out.bytes = in.bytes(kMaxBlockBytes);
    if (UInt64{out.at} + out.bytes.size() > kMaxBlockBytes) {
        throw WireError("malformed PseudoSpaceWrite: the write runs past the largest space");
    }
    in.finish();
    return out;
}

std::vector<UInt8> encode(const FireWireTargetQuery& value) { return PayloadWriter().u64(value.entry).take(); }

template <>
FireWireTargetQuery decode<FireWireTargetQuery>(const std::vector<UInt8>& payload) {
    PayloadReader in(payload, "FireWireTarget");
    FireWireTargetQuery out;
    out.entry = in.u64();
    in.finish();
    return out;
}

std::vector<UInt8> encode(const FireWireTargetReply& value) {
    return PayloadWriter()
        .u8(value.found ? 1 : 0)
        .u32(value.controller)
        .u8(value.hasNode ? 1 : 0)
        .u64(value.guid)
        .u8(value.localNode ? 1 : 0)
        .take();
}

template <>
FireWireTargetReply decode<FireWireTargetReply>(const std::vector<UInt8>& payload) {
    PayloadReader in(payload, "FireWireTargetAnswer");
    FireWireTargetReply out;
    out.found = in.flag();
    out.controller = in.u32();
    out.hasNode = in.flag();
    out.guid = in.u64();
    out.localNode = in.flag();
    in.finish();
    return out;
}

std::vector<UInt8> encode(const NodeStateRequest& value) {
    return PayloadWriter().u32(value.controller).u64(value.guid).take();
}

template <>
NodeStateRequest decode<NodeStateRequest>(const std::vector<UInt8>& payload) {
    PayloadReader in(payload, "NodeState");
    NodeStateRequest out;
    out.controller = in.u32();
    out.guid = in.u64();
    in.finish();
    return out;
}

std::vector<UInt8> encode(const NodeStateReply& value) {
    return PayloadWriter()
        .u32(value.generation)
        .u16(value.localNodeId)
        .u16(value.resourceManagerId)
        .u16(value.nodeId)
        .u8(value.speed)
        .u8(value.heldByOtherClient ? 1 : 0)
        .u64(value.resetTimeUs)
        .u32(static_cast<UInt32>(value.resetStatus))
        .take();
}

template <>
NodeStateReply decode<NodeStateReply>(const std::vector<UInt8>& payload) {
    PayloadReader in(payload, "NodeStateAnswer");
    NodeStateReply out;
    out.generation = in.u32();
    out.localNodeId = in.u16();
    out.resourceManagerId = in.u16();
    out.nodeId = in.u16();
    out.speed = boundedKind(in, kLastSpeed, "speed");
    out.heldByOtherClient = in.flag();
    out.resetTimeUs = in.u64();
    out.resetStatus = static_cast<IOReturn>(in.u32());
    in.finish();
    return out;
}

void checkPayload(MessageType type, const std::vector<UInt8>& payload) {
    switch (type) {
    case MessageType::Hello: decode<Hello>(payload); return;
    case MessageType::Welcome: decode<Welcome>(payload); return;
    case MessageType::Error: decode<ErrorReply>(payload); return;
    case MessageType::Transaction: decode<TransactionRequest>(payload); return;
    case MessageType::TransactionAnswer: decode<TransactionReply>(payload); return;
    case MessageType::BusReset:
    case MessageType::BusInfo: decode<ControllerRequest>(payload); return;
    case MessageType::BusInfoAnswer: decode<BusInfoReply>(payload); return;
    case MessageType::Subscribe:
        if (!payload.empty()) throw WireError("malformed Subscribe: it carries no payload");
        return;
    case MessageType::ResetEvent: decode<ResetEvent>(payload); return;
    case MessageType::ServiceOpen: decode<ServiceOpenRequest>(payload); return;
    case MessageType::ServiceOpened: decode<ServiceOpenedReply>(payload); return;
    case MessageType::ServiceCall: decode<ServiceCallRequest>(payload); return;
    case MessageType::ServiceAnswer: decode<ServiceCallReply>(payload); return;
    case MessageType::ServiceClose: decode<ServiceCloseRequest>(payload); return;
    case MessageType::AdvanceTime: decode<AdvanceTimeRequest>(payload); return;
    case MessageType::Done: decode<DoneReply>(payload); return;
    case MessageType::ServicePort: decode<ServicePortRequest>(payload); return;
    case MessageType::AsyncReport: decode<AsyncReportEvent>(payload); return;
    case MessageType::RegistryMatching: decode<RegistryNameQuery>(payload); return;
    case MessageType::RegistryEntries: decode<RegistryEntriesReply>(payload); return;
    case MessageType::RegistryClassChain:
    case MessageType::RegistryParent:
    case MessageType::RegistryChildren:
    case MessageType::RegistryProperty:
    case MessageType::RegistryInterest: decode<RegistryEntryQuery>(payload); return;
    case MessageType::RegistryTexts: decode<RegistryTextsReply>(payload); return;
    case MessageType::RegistryPropertyAnswer: decode<RegistryPropertyReply>(payload); return;
    case MessageType::InterestEvent: decode<InterestEventMessage>(payload); return;
    case MessageType::PseudoSpaceMap: decode<PseudoSpaceMapRequest>(payload); return;
    case MessageType::PseudoSpaceMapped: decode<PseudoSpaceMappedReply>(payload); return;
    case MessageType::PseudoSpaceUnmap: decode<PseudoSpaceUnmapRequest>(payload); return;
    case MessageType::PseudoSpaceWrite: decode<PseudoSpaceWriteEvent>(payload); return;
    case MessageType::FireWireTarget: decode<FireWireTargetQuery>(payload); return;
    case MessageType::FireWireTargetAnswer: decode<FireWireTargetReply>(payload); return;
    case MessageType::NodeState: decode<NodeStateRequest>(payload); return;
    case MessageType::NodeStateAnswer: decode<NodeStateReply>(payload); return;
    }
    throw WireError("unknown message type");
}

}  // namespace fwsim::wire
