/*
 * Turns requests into log records, prints them and compares them. Node::answer makes a record with
 * of before it handles the request and fills in the status afterwards; the traffic helpers build
 * expected records through the same Request factories and the same of. Both sides therefore fill
 * the fields alike, and a change to of reaches both.
 */
#include "fwsim/bus/TransactionLog.h"

#include <cstdio>
#include <ostream>

namespace fwsim {

LoggedTransaction LoggedTransaction::of(const Request& r) {
    LoggedTransaction t;
    t.kind = r.kind;
    t.offset = r.offset;
    t.source = r.source;
    // Fields a kind does not use keep their defaults, which equality relies on since it compares
    // all value fields whatever the kind.
    switch (r.kind) {
        case TxKind::ReadQuadlet: t.length = 4; break;
        case TxKind::ReadBlock: t.length = r.length; break;
        case TxKind::WriteQuadlet: t.length = 4; t.value = r.quadlet; break;
        // The bytes are copied, so the record stays valid after the request is gone.
        case TxKind::WriteBlock: t.length = static_cast<UInt32>(r.data.size()); t.data = r.data; break;
        case TxKind::Lock32:
        case TxKind::Lock64:
            t.length = r.kind == TxKind::Lock32 ? 4 : 8;
            // 32-bit values are widened to 64 bits, so both lock sizes share the same fields; kind
            // and length still tell them apart.
            t.value = r.expected;
            t.replacement = r.replacement;
            break;
    }
    return t;
}

std::string LoggedTransaction::describe() const {
    char text[160];
    switch (kind) {
        case TxKind::ReadQuadlet:
            std::snprintf(text, sizeof text, "readQuadlet(0x%012llX)", static_cast<unsigned long long>(offset));
            break;
        case TxKind::ReadBlock:
            std::snprintf(text, sizeof text, "readBlock(0x%012llX, %u)", static_cast<unsigned long long>(offset),
                          static_cast<unsigned>(length));
            break;
        case TxKind::WriteQuadlet:
            std::snprintf(text, sizeof text, "writeQuadlet(0x%012llX, 0x%08X)",
                          static_cast<unsigned long long>(offset), static_cast<unsigned>(value));
            break;
        case TxKind::WriteBlock: {
            std::string bytes;
            for (UInt8 b : data) {
                char hex[4];
                std::snprintf(hex, sizeof hex, "%02X", b);
                bytes += hex;
            }
            // Prints at most 96 hex digits, the first 48 bytes, which keeps the line within text.
            // Longer blocks are cut without a mark, so two records that differ only from byte 49
            // on print alike yet compare unequal.
            std::snprintf(text, sizeof text, "writeBlock(0x%012llX, [%s])", static_cast<unsigned long long>(offset),
                          bytes.substr(0, 96).c_str());
            break;
        }
        case TxKind::Lock32:
            std::snprintf(text, sizeof text, "lock(0x%012llX, 0x%08X, 0x%08X)", static_cast<unsigned long long>(offset),
                          static_cast<unsigned>(value), static_cast<unsigned>(replacement));
            break;
        case TxKind::Lock64:
            std::snprintf(text, sizeof text, "lock64(0x%012llX, 0x%016llX, 0x%016llX)",
                          static_cast<unsigned long long>(offset), static_cast<unsigned long long>(value),
                          static_cast<unsigned long long>(replacement));
            break;
    }
    std::string result = text;
    // Only a failure is shown, so a successful record prints just the call, in the form of the
    // traffic helpers.
    if (status != kIOReturnSuccess) {
        char st[24];
        std::snprintf(st, sizeof st, " -> 0x%08X", static_cast<unsigned>(status));
        result += st;
    }
    return result;
}

// A refused request equals an accepted one with the same content; a test that cares about the
// answer has to check status separately.
bool operator==(const LoggedTransaction& a, const LoggedTransaction& b) {
    return a.kind == b.kind && a.offset == b.offset && a.length == b.length && a.value == b.value &&
           a.replacement == b.replacement && a.data == b.data;
}

std::ostream& operator<<(std::ostream& out, const LoggedTransaction& t) { return out << t.describe(); }

namespace traffic {
// The destination 0 passed here and below is a filler: a record does not keep the destination, and
// its source stays 0, which equality ignores.
LoggedTransaction readQuadlet(UInt64 offset) { return LoggedTransaction::of(Request::readQuadlet(0, offset)); }
LoggedTransaction readBlock(UInt64 offset, UInt32 length) {
    return LoggedTransaction::of(Request::readBlock(0, offset, length));
}
LoggedTransaction writeQuadlet(UInt64 offset, UInt32 value) {
    return LoggedTransaction::of(Request::writeQuadlet(0, offset, value));
}
LoggedTransaction writeBlock(UInt64 offset, std::vector<UInt8> bytes) {
    // The bytes are moved into a temporary request, from which of then copies them into the
    // record.
    return LoggedTransaction::of(Request::writeBlock(0, offset, std::move(bytes)));
}
LoggedTransaction lock(UInt64 offset, UInt32 expected, UInt32 replacement) {
    return LoggedTransaction::of(Request::lock32(0, offset, expected, replacement));
}
LoggedTransaction lock64(UInt64 offset, UInt64 expected, UInt64 replacement) {
    return LoggedTransaction::of(Request::lock64(0, offset, expected, replacement));
}
}  // namespace traffic

}  // namespace fwsim
