// The selectors of the kernel MIDI service's user client.
#include <algorithm>

#include "Velmor1394MIDIIF.h"
#include "fwsim/kernel/MIDIDeviceClient.h"
#include "fwsim/kernel/RecordCodec.h"

namespace fwsim {

using namespace Velmor1394MIDIIF;

namespace {

// The shape each selector is called with: kind, scalars in, scalars out, record bytes in (0 when none).
struct SelectorShape {
    CallKind kind;
    UInt32 scalarsIn;
    UInt32 scalarsOut;
    // Compared for equality, so a record one byte too long is refused like a short one. The
    // handlers rely on this when they read fields at fixed offsets without a check of their own.
    // Output records have no column here: each handler that fills one compares structOutCapacity
    // itself.
    UInt32 structIn;
};
constexpr CallKind SS = CallKind::ScalarIScalarO;
constexpr CallKind SO = CallKind::ScalarIStructureO;
constexpr CallKind SI = CallKind::ScalarIStructureI;
constexpr CallKind OO = CallKind::StructureIStructureO;
// A row's position is its selector number, because externalMethod indexes the table directly. A
// row put in the wrong place would shift the shape of each selector after it.
constexpr SelectorShape kShapes[kSelectorCount] = {
    {SS, 0, 0, 0},                   // 0 open user client
    {SS, 0, 0, 0},                   // 1 close user client
    {SO, 0, 0, 0},                   // 2 open: buffer size, read buffers, write buffers
    {SS, 0, 0, 0},                   // 3 close
    {SS, 0, 0, 0},                   // 4 start
    {SS, 0, 0, 0},                   // 5 stop
    {OO, 0, 0, kPrepareRecordSize},  // 6 prepare read buffer
    {SI, 0, 0, kBufferIdRecordSize}, // 7 unprepare read buffer
    {OO, 0, 0, kPrepareRecordSize},  // 8 prepare write buffer
    {SI, 0, 0, kBufferIdRecordSize}, // 9 unprepare write buffer
    {SI, 0, 0, kReadRequestSize},    // 10 read asynchronously
    {SI, 0, 0, kWriteRequestSize},   // 11 write asynchronously
    {SO, 0, 0, 0},                   // 12 GUID
    {SS, 0, 1, 0},                   // 13 vendor id
    {SO, 0, 0, 0},                   // 14 vendor name
    {SO, 0, 0, 0},                   // 15 device name
    {SO, 0, 0, 0},                   // 16 model name
    {SS, 0, 1, 0},                   // 17 type
    {SS, 0, 1, 0},                   // 18 number of input plugs
    {SS, 0, 1, 0},                   // 19 number of output plugs
    {SO, 1, 0, 0},                   // 20 plug name by reference number
    {SS, 1, 1, 0},                   // 21 input plug reference number by index
    {SS, 1, 1, 0},                   // 22 output plug reference number by index
    {SI, 0, 0, kRegisterRecordSize}, // 23 register change-of-entity notices
};

}  // namespace

// Keeps the reporter under its port reference. The data port carries read and write completions,
// the entity port carries change notices. A second call with the same reference replaces the
// earlier reporter.
IOReturn MIDIDeviceClient::setReferencedNotificationPort(UInt32 type, UInt32 reference,
                                                         std::shared_ptr<AsyncReporter> reporter) {
    if (type != 0 || (reference != kDataPort && reference != kEntityPort)) return kIOReturnBadArgument;
    // The ports belong to the owning connection's state and are cleared with it, so a connection
    // that does not own the service may not set them.
    if (!owns()) return kIOReturnNotOpen;
    m_service.m_ports[reference] = std::move(reporter);
    return kIOReturnSuccess;
}

IOReturn MIDIDeviceClient::externalMethod(KernelCall& call, UserMemory& memory) {
    // Has to come before the table lookup, which would otherwise read past the end of kShapes.
    if (call.selector >= kSelectorCount) return kIOReturnBadArgument;
    const SelectorShape& shape = kShapes[call.selector];
    // Once this passes, a handler may use scalarsIn[0] wherever its row asks for one scalar, as
    // identity does for the plug lookups.
    if (call.kind != shape.kind || call.scalarsIn.size() != shape.scalarsIn || call.scalarsOutCount != shape.scalarsOut ||
        call.structIn.size() != shape.structIn)
        return kIOReturnBadArgument;
    switch (call.selector) {
        case kOpenUserClient:
        case kCloseUserClient:
        case kOpen:
        case kClose:
        case kStart:
        case kStop: return connection(call, memory);
        case kPrepareReadBuffer:
        case kUnPrepareReadBuffer:
        case kPrepareWriteBuffer:
        case kUnPrepareWriteBuffer: return buffers(call, memory);
        case kReadMIDIDataAsync:
        case kWriteMIDIDataAsync:
        case kRegisterChangeOfEntity: return transfer(call, memory);
        case kGetVendorName:
        case kGetDeviceName:
        case kGetModelName:
        case kGetMIDIPlugName: return name(call);
        // Takes the GUID, the ids, the plug counts and the plug lookups. A selector added to the
        // table without a case here would also land in identity, whose own default treats it as a
        // plug lookup.
        default: return identity(call);
    }
}

IOReturn MIDIDeviceClient::connection(KernelCall& call, UserMemory& memory) {
    MIDIDeviceService& s = m_service;
    if (call.selector == kOpenUserClient) {
        // Opening twice from the same connection succeeds and changes nothing; a second connection
        // is turned away until the owner releases the service.
        if (s.m_owner != nullptr) return owns() ? kIOReturnSuccess : kIOReturnExclusiveAccess;
        s.m_owner = this;
        // Kept beyond this call because deliverInput may run from injectInput, outside any client
        // call, and still has to write into the client's buffers.
        s.m_memory = &memory;
        return kIOReturnSuccess;
    }
    if (!owns()) return kIOReturnNotOpen;
    switch (call.selector) {
        // Gives up ownership and with it the buffers, reads, ports and notice registration, so the
        // next owner starts without them.
        case kCloseUserClient: s.releaseClient(this); return kIOReturnSuccess;
        case kOpen: {
            // Checked before m_deviceOpen is set, so a refused open leaves the state as it was.
            if (call.structOutCapacity < kOpenRecordSize) return kIOReturnBadArgument;
            s.m_deviceOpen = true;
            call.structOut.assign(kOpenRecordSize, 0);
            putRecordU32(call.structOut, 0, s.m_description.bufferSize);
            putRecordU32(call.structOut, 4, s.m_description.readBuffers);
            putRecordU32(call.structOut, 8, s.m_description.writeBuffers);
            return kIOReturnSuccess;
        }
        case kClose:
            // Queued reads are answered with an abort while the data port is still registered.
            // Ownership, prepared buffers and ports outlive this close, so the same connection can
            // open the device again without preparing new buffers.
            s.abortReads();
            s.m_deviceOpen = false;
            s.m_started = false;
            return kIOReturnSuccess;
        case kStart:
            if (!s.m_deviceOpen) return kIOReturnNotOpen;
            s.m_started = true;
            // Input that arrived while the device was stopped goes straight into reads that are
            // already queued.
            s.deliverInput();
            return kIOReturnSuccess;
        default:  // kStop
            // Queued reads and waiting input stay where they are, and the next start resumes them.
            s.m_started = false;
            return kIOReturnSuccess;
    }
}

IOReturn MIDIDeviceClient::buffers(KernelCall& call, UserMemory& memory) {
    MIDIDeviceService& s = m_service;
    if (!owns() || !s.m_deviceOpen) return kIOReturnNotOpen;
    const bool forRead = call.selector == kPrepareReadBuffer || call.selector == kUnPrepareReadBuffer;
    if (call.selector == kPrepareReadBuffer || call.selector == kPrepareWriteBuffer) {
        const UInt32 size = recordU32(call.structIn, 0);
        const UInt32 address = recordU32(call.structIn, 4);
        // The bytes read here are thrown away. The read only proves that the whole range is
        // reachable before an id is handed out for it.
        std::vector<UInt8> probe;
        if (size == 0 || call.structOutCapacity < kBufferIdRecordSize || !memory.read(address, size, probe))
            return kIOReturnBadArgument;
        // The counter moves on with each prepare and is not reset by releaseClient. The first
        // buffer gets 0x101 and the second 0x102, even if the first was unprepared in between.
        const UInt32 id = s.m_nextBufferId++;
        s.m_buffers[id] = MIDIDeviceService::Buffer{address, size, forRead};
        call.structOut.assign(kBufferIdRecordSize, 0);
        putRecordU32(call.structOut, 0, id);
        return kIOReturnSuccess;
    }
    const UInt32 id = recordU32(call.structIn, 0);
    auto found = s.m_buffers.find(id);
    // The direction has to match too: unpreparing a write buffer with the id of a read buffer is
    // refused.
    if (found == s.m_buffers.end() || found->second.forRead != forRead) return kIOReturnBadArgument;
    // A read still queued on the buffer ends with it.
    s.m_reads.erase(std::remove_if(s.m_reads.begin(), s.m_reads.end(),
                                   [id](const MIDIDeviceService::Read& r) { return r.bufferId == id; }),
                    s.m_reads.end());
    // Goes after the reads, since deliverInput looks up buffers with at(), which throws for a read
    // whose buffer is gone. Unlike close, the dropped reads get no completion.
    s.m_buffers.erase(found);
    return kIOReturnSuccess;
}

IOReturn MIDIDeviceClient::transfer(KernelCall& call, UserMemory& memory) {
    MIDIDeviceService& s = m_service;
    if (!owns()) return kIOReturnNotOpen;
    // Registration needs ownership but not an open device, so it is handled ahead of the open
    // check.
    if (call.selector == kRegisterChangeOfEntity) {
        s.m_noticeCallback = recordU32(call.structIn, 0);
        s.m_noticeRefcon = recordU32(call.structIn, 4);
        return kIOReturnSuccess;
    }
    if (!s.m_deviceOpen) return kIOReturnNotOpen;
    const UInt32 callback = recordU32(call.structIn, 0);
    const UInt32 refcon = recordU32(call.structIn, 4);
    if (call.selector == kReadMIDIDataAsync) {
        const UInt32 id = recordU32(call.structIn, 8);
        auto found = s.m_buffers.find(id);
        if (found == s.m_buffers.end() || !found->second.forRead) return kIOReturnBadArgument;
        s.m_reads.push_back(MIDIDeviceService::Read{callback, refcon, id});
        // The read is queued first, so waiting input can complete it within this same call.
        s.deliverInput();
        return kIOReturnSuccess;
    }
    const UInt32 refNumber = recordU32(call.structIn, 8);
    const UInt32 count = recordU32(call.structIn, 12);
    // Not interpreted here; it is handed back in the completion so that the client can tell which
    // buffer was written.
    const UInt32 bufferObject = recordU32(call.structIn, 16);
    const UInt32 id = recordU32(call.structIn, 20);
    auto found = s.m_buffers.find(id);
    // A write may use part of its buffer but not more: 100 bytes from a 256-byte buffer pass, 300
    // do not.
    if (found == s.m_buffers.end() || found->second.forRead || count > found->second.size) return kIOReturnBadArgument;
    const auto& outputs = s.m_description.outputs;
    if (std::none_of(outputs.begin(), outputs.end(),
                     [refNumber](const MIDIPlugDescription& p) { return p.refNumber == refNumber; }))
        return kIOReturnBadArgument;
    std::vector<UInt8> bytes;
    // The bytes are copied now, so later changes to the client's buffer do not alter the captured
    // write.
    if (!memory.read(found->second.address, count, bytes)) return kIOReturnVMError;
    s.m_writes.push_back(MIDIDeviceService::Write{refNumber, std::move(bytes)});
    auto port = s.m_ports.find(kDataPort);
    // Without a data port the write is still captured and succeeds, but no completion is sent.
    if (port != s.m_ports.end()) port->second->report(callback, refcon, kIOReturnSuccess, {count, bufferObject});
    return kIOReturnSuccess;
}

// Answers from the description without asking who owns the service. Plug counts and lookups follow
// later plug changes at once.
IOReturn MIDIDeviceClient::identity(KernelCall& call) {
    const MIDIDeviceDescription& d = m_service.m_description;
    switch (call.selector) {
        case kGetGuid:
            if (call.structOutCapacity < kGuidRecordSize) return kIOReturnBadArgument;
            call.structOut.assign(kGuidRecordSize, 0);
            putRecordU64(call.structOut, 0, d.guid);
            return kIOReturnSuccess;
        case kGetVendorID: call.scalarsOut = {d.vendorId}; return kIOReturnSuccess;
        case kGetType: call.scalarsOut = {d.type}; return kIOReturnSuccess;
        case kGetNumMIDIInputPlugs: call.scalarsOut = {static_cast<UInt32>(d.inputs.size())}; return kIOReturnSuccess;
        case kGetNumMIDIOutputPlugs: call.scalarsOut = {static_cast<UInt32>(d.outputs.size())}; return kIOReturnSuccess;
        default: {  // kGetMIDIInputPlug, kGetMIDIOutputPlug
            const auto& plugs = call.selector == kGetMIDIInputPlug ? d.inputs : d.outputs;
            // The index is a position in the list, not a lasting name. With reference numbers 5, 6
            // and 7, index 1 gives 6; after plug 5 is removed it gives 7.
            const UInt32 index = call.scalarsIn[0];
            if (index >= plugs.size()) return kIOReturnBadArgument;
            call.scalarsOut = {plugs[index].refNumber};
            return kIOReturnSuccess;
        }
    }
}

IOReturn MIDIDeviceClient::name(KernelCall& call) {
    if (call.structOutCapacity < kNameSizeRecord) return kIOReturnBadArgument;
    std::vector<UInt8> record;
    // Raw records are keyed by selector alone and come before the plug lookup, so one set for
    // selector 20 answers for any reference number, known or not.
    auto raw = m_service.m_rawNames.find(call.selector);
    if (raw != m_service.m_rawNames.end()) {
        record = raw->second;
    } else {
        bool found = false;
        const std::string text = m_service.nameOf(call.selector, call.scalarsIn.empty() ? 0 : call.scalarsIn[0], found);
        if (!found) return kIOReturnBadArgument;
        record.assign(kNameSizeRecord, 0);
        record.insert(record.end(), text.begin(), text.end());
        record.push_back(0);
        // The size counts its own field and the closing zero: "VM-2" gives kNameSizeRecord plus 5.
        putRecordU32(record, 0, static_cast<UInt32>(record.size()));
    }
    // An output too small for the whole record gets its size alone, which is how a client asks for it. A raw
    // record goes as it is, cut to the output by the dispatcher.
    if (raw == m_service.m_rawNames.end() && call.structOutCapacity < recordU32(record, 0))
        record.resize(kNameSizeRecord);
    call.structOut = std::move(record);
    return kIOReturnSuccess;
}

}  // namespace fwsim
