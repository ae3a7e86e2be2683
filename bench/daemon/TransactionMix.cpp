/*
 * Tallies logged transactions by address area with access and by device family, then turns the
 * tallies into per-run averages under counter names.
 */
#include "TransactionMix.h"

#include <iterator>

namespace studiobench {

namespace {

// IEEE 1212 initial register space: the CSR core and the bus-dependent registers (the IRM's among them) below
// 0xFFFF_F000_0400, the configuration ROM from there to 0xFFFF_F000_07FF.
struct Area {
    const char* name;
    UInt64 from;
    UInt64 to;  // exclusive
};
// The ranges meet without overlapping because the upper bound is exclusive: 0xFFFF'F000'0400 is
// "rom", and 0xFFFF'F000'0800 already falls through to "reg".
constexpr Area kAreas[] = {
    {"csr", 0xFFFF'F000'0000ull, 0xFFFF'F000'0400ull},
    {"rom", 0xFFFF'F000'0400ull, 0xFFFF'F000'0800ull},
};
constexpr const char* kDeviceRegisters = "reg";

const char* areaOf(UInt64 offset) {
    for (const Area& area : kAreas)
        if (offset >= area.from && offset < area.to) return area.name;
    return kDeviceRegisters;
}

const char* accessOf(fwsim::TxKind kind) {
    switch (kind) {
        case fwsim::TxKind::ReadQuadlet:
        case fwsim::TxKind::ReadBlock: return "read";
        case fwsim::TxKind::WriteQuadlet:
        case fwsim::TxKind::WriteBlock: return "write";
        case fwsim::TxKind::Lock32:
        case fwsim::TxKind::Lock64: return "lock";
    }
    return "?";
}

}  // namespace

// Each transaction counts once in both maps: a quadlet read at 0xFFFF'F000'0404 raises "rom read",
// its family's entry and the total.
void TransactionMix::add(const std::string& family, const fwsim::LoggedTransaction& transaction) {
    ++byKind[std::string(areaOf(transaction.offset)) + " " + accessOf(transaction.kind)];
    ++byFamily[family];
    ++total;
}

std::map<std::string, double> TransactionMix::counters(double runs) const {
    std::map<std::string, double> out;
    const auto name = [](std::string text) {
        for (char& c : text)
            if (c == ' ') c = '_';
        return "tx_" + text;
    };
    // With 30 "rom read" over 10 runs, tx_rom_read is 3. Kinds and families share one map, so
    // their names must differ.
    for (const auto& [kind, count] : byKind) out[name(kind)] = static_cast<double>(count) / runs;
    for (const auto& [family, count] : byFamily) out[name(family)] = static_cast<double>(count) / runs;
    return out;
}

long TransactionMix::count(const std::string& kind) const {
    // Takes the key with its space, as in "rom read"; find leaves the map unchanged when the kind
    // was not seen.
    const auto found = byKind.find(kind);
    return found == byKind.end() ? 0 : found->second;
}

}  // namespace studiobench
