// What the transactions of a step are, as the nodes logged them: by address area (the configuration ROM, the
// CSR core registers, a device's own registers), by access (read, write, lock) and by device family. The studio
// benchmark prints the mix beside its ratios, so what the shared studio's round trips are spent on can be read
// off a run: which of them a transport could answer without the node (ROM reads, cached per bus generation by a
// host's FireWire family) and which the node must see.
#pragma once

#include <map>
#include <string>

#include "fwsim/bus/TransactionLog.h"

namespace studiobench {

struct TransactionMix {
    // "<area> <access>" -> transactions, and "<family>" -> transactions.
    std::map<std::string, long> byKind;
    std::map<std::string, long> byFamily;
    long total = 0;

    void add(const std::string& family, const fwsim::LoggedTransaction& transaction);
    // The counts divided by `runs`, named for a benchmark's counters ("tx_rom_read", "tx_hb7", ...).
    std::map<std::string, double> counters(double runs) const;
    long count(const std::string& kind) const;
};

}  // namespace studiobench
