/*
 * Answers bus requests to one node from the register ranges mapped in its address space. A request
 * passes the size and alignment rules of checkShape, then a lookup by offset and length, and then
 * goes to the range found; refused requests are logged too, with their final status. The
 * configuration ROM is one such range, and its max_rec field sets the block limit, so setConfigRom
 * also changes which requests are accepted.
 */
#include "fwsim/bus/Node.h"

#include <algorithm>

#include "fwsim/bus/Transaction.h"

namespace fwsim {

namespace {

// The configuration ROM as the node's read-only register range.
class RomRange : public RegisterRange {
public:
    // Converts to bus byte order once, so that a read can start at any byte: quadlet 0x01020304
    // becomes 01 02 03 04.
    explicit RomRange(const std::vector<UInt32>& quadlets) : m_bytes(quadlets.size() * 4) {
        for (std::size_t i = 0; i < quadlets.size(); ++i) storeBig32(m_bytes.data() + 4 * i, quadlets[i]);
    }
    IOReturn read(UInt64 offset, UInt32 length, UInt8* out) override {
        // Precondition: offset + length does not exceed the ROM's byte count; the copy itself does
        // not check it.
        std::copy_n(m_bytes.begin() + static_cast<std::ptrdiff_t>(offset), length, out);
        return kIOReturnSuccess;
    }

private:
    std::vector<UInt8> m_bytes;
};

IOReturn checkShape(const Request& r, UInt32 maxPayload) {
    const IOReturn ok = kIOReturnSuccess;
    const IOReturn addressError = kIOFireWireAddressError;
    const IOReturn typeError = kIOFireWireTypeError;
    if (r.offset > kOffsetMask) return addressError;
    switch (r.kind) {
        case TxKind::ReadQuadlet:
        case TxKind::WriteQuadlet:
        case TxKind::Lock32:
            return r.offset % 4 == 0 ? ok : addressError;
        case TxKind::Lock64:
            return r.offset % 8 == 0 ? ok : addressError;
        // Only the size of a block is checked here. Its offset may be unaligned, and a range that
        // needs alignment has to refuse it itself, as the resource manager's does.
        case TxKind::ReadBlock:
            return r.length == 0 || r.length > maxPayload ? typeError : ok;
        case TxKind::WriteBlock:
            return r.data.empty() || r.data.size() > maxPayload ? typeError : ok;
    }
    return kIOFireWireTypeError;
}

UInt32 accessLength(const Request& r) {
    switch (r.kind) {
        case TxKind::ReadBlock: return r.length;
        case TxKind::WriteBlock: return static_cast<UInt32>(r.data.size());
        case TxKind::Lock64: return 8;
        default: return 4;
    }
}

}  // namespace

Node::Node(UInt64 guid, Speed speed, std::unique_ptr<DeviceModel> model)
    : m_guid(guid), m_speed(speed), m_model(std::move(model)) {}

// Members are destroyed in reverse order of declaration, so the device model goes before the
// address space; the destructor of a mapped range must not reach into the model.
Node::~Node() = default;

void Node::setConfigRom(std::vector<UInt32> quadlets) {
    // The mapped range holds its own copy of the bytes, so a new ROM needs a new range. An empty
    // ROM leaves none mapped.
    m_space.unmap(kConfigRomOffset);
    m_rom = std::move(quadlets);
    if (!m_rom.empty())
        m_space.map(kConfigRomOffset, m_rom.size() * 4, std::make_shared<RomRange>(m_rom), "configuration ROM");
}

// Bits 15-12 of the third quadlet. A value of 8 allows blocks of 2 << 8 = 512 bytes; a ROM shorter
// than three quadlets counts as 0, which allows 4 bytes.
UInt32 Node::maxRec() const { return m_rom.size() > 2 ? (m_rom[2] >> 12) & 0xF : 0; }

// Looks at neither destination, generation nor failOnReset; those are up to the caller.
Response Node::answer(const Request& request) {
    LoggedTransaction entry = LoggedTransaction::of(request);
    Response response;
    response.status = checkShape(request, maxRecBytes(maxRec()));
    if (response.status == kIOReturnSuccess) {
        const UInt32 length = accessLength(request);
        const auto hit = m_space.find(request.offset, length);
        if (!hit) {
            response.status = kIOFireWireAddressError;
        } else {
            // Ranges see offsets relative to their own start: 0xFFFF_F000_0224 in a range mapped
            // at 0xFFFF_F000_021C arrives as 8.
            const UInt64 at = request.offset - hit->start;
            RegisterRange& range = *hit->range;
            switch (request.kind) {
                case TxKind::ReadQuadlet: {
                    UInt8 bytes[4];
                    response.status = range.read(at, 4, bytes);
                    if (response.status == kIOReturnSuccess) response.quadlet = loadBig32(bytes);
                    break;
                }
                case TxKind::ReadBlock:
                    response.data.resize(length);
                    response.status = range.read(at, length, response.data.data());
                    // The buffer was sized before the read, so a failed read must drop it or the
                    // response would carry bytes that were never read.
                    if (response.status != kIOReturnSuccess) response.data.clear();
                    break;
                case TxKind::WriteQuadlet: {
                    UInt8 bytes[4];
                    storeBig32(bytes, request.quadlet);
                    response.status = range.writeFrom(request.source, at, bytes, 4);
                    break;
                }
                case TxKind::WriteBlock:
                    response.status = range.writeFrom(request.source, at, request.data.data(), length);
                    break;
                case TxKind::Lock32:
                case TxKind::Lock64:
                    response.status = range.lock(at, length, request.expected, request.replacement, response.old);
                    break;
            }
            if (response.status == kIOReturnSuccess && (request.kind == TxKind::ReadBlock ||
                                                        request.kind == TxKind::WriteBlock))
                response.transferred = length;
        }
    }
    entry.status = response.status;
    appendLog(std::move(entry));
    return response;
}

void Node::appendLog(LoggedTransaction entry) {
    if (m_keepLog) m_log.push_back(std::move(entry));
}

void Node::keepLog(bool keep) {
    m_keepLog = keep;
    // Swapping with an empty log also releases the memory, which clear() would keep as capacity.
    if (!keep) TransactionLog().swap(m_log);
}

}  // namespace fwsim
