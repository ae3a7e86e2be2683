// Faults that tests script on a bus, as real buses produce them. A rule picks transactions (by destination GUID,
// offset range, kind, and how many matching ones to let through first) and says what happens to the next
// `times` of them.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "fwsim/bus/Transaction.h"

namespace fwsim {

enum class FaultKind : UInt8 {
    Busy,             // the node's link answers busy (-4162); nothing reaches the registers
    Timeout,          // no response: the requester waits the split timeout and gets 0xE00002D6
    BusReset,         // a bus reset happens instead of the answer: 0xE0008014
    ShortTransfer,    // a block transfer moves only `shortBytes` bytes and reports success
    LoseCompareSwap,  // a competing bus client swaps the register just before this lock
    ResetBefore,      // a bus reset happens just before this transaction, which then runs normally
    Stall,            // the request is never answered (sync: timeout; a command never completes, Cancel fails)
    Leave,            // the destination node leaves the bus instead of answering: a bus reset, 0xE0008014
    Lie,              // a read is answered with `lieValue` (a block: the value's bytes repeated), not the registers
};

const char* faultKindName(FaultKind kind);

struct FaultRule {
    FaultKind kind = FaultKind::Busy;
    std::optional<UInt64> guid;        // destination node
    UInt64 offsetBegin = 0;            // destination offset range [begin, end)
    UInt64 offsetEnd = ~UInt64{0};
    std::optional<TxKind> txKind;
    UInt32 skip = 0;                   // matching transactions let through before the rule fires
    UInt32 times = 1;                  // how many it hits; 0 = every one
    UInt32 shortBytes = 0;             // ShortTransfer
    UInt32 lieValue = 0;               // Lie
    // LoseCompareSwap: the value the competitor swaps in, computed from the register's value at that moment.
    std::function<UInt64(UInt64 current)> competitor;
    // Unset: the rule is armed all along. Set: asked at each transaction the rule would match, which it passes by
    // (not counting it) while this answers false, so that a rule can wait for a state the simulator shows.
    std::function<bool()> armed;

    static FaultRule busy() { return of(FaultKind::Busy); }
    static FaultRule timeout() { return of(FaultKind::Timeout); }
    static FaultRule busReset() { return of(FaultKind::BusReset); }
    static FaultRule shortTransfer(UInt32 bytes) { FaultRule r = of(FaultKind::ShortTransfer); r.shortBytes = bytes; return r; }
    static FaultRule loseCompareSwap(std::function<UInt64(UInt64)> competitorValue) {
        FaultRule r = of(FaultKind::LoseCompareSwap);
        r.competitor = std::move(competitorValue);
        r.txKind.reset();
        return r;
    }
    static FaultRule resetBefore() { return of(FaultKind::ResetBefore); }
    static FaultRule stall() { return of(FaultKind::Stall); }
    static FaultRule leave() { return of(FaultKind::Leave); }
    // Only reads match: a lie about a write or a lock would change what the registers hold.
    static FaultRule lie(UInt32 value) { FaultRule r = of(FaultKind::Lie); r.lieValue = value; return r; }

    FaultRule& onNode(UInt64 nodeGuid) { guid = nodeGuid; return *this; }
    FaultRule& at(UInt64 offset) { offsetBegin = offset; offsetEnd = offset + 1; return *this; }
    FaultRule& within(UInt64 begin, UInt64 end) { offsetBegin = begin; offsetEnd = end; return *this; }
    FaultRule& onKind(TxKind transaction) { txKind = transaction; return *this; }
    FaultRule& after(UInt32 count) { skip = count; return *this; }
    FaultRule& repeat(UInt32 count) { times = count; return *this; }
    FaultRule& always() { times = 0; return *this; }
    FaultRule& onlyWhile(std::function<bool()> condition) { armed = std::move(condition); return *this; }

private:
    static FaultRule of(FaultKind kind) { FaultRule r; r.kind = kind; return r; }
};

class FaultPlan {
public:
    // Returns an id for remaining().
    std::size_t add(FaultRule rule);
    void clear() { m_rules.clear(); }
    // How many more transactions rule `id` will hit (0 when spent; ~0u for an `always` rule).
    UInt32 remaining(std::size_t id) const;
    // The first live rule that matches consumes one hit and is returned. Lock rules of kind LoseCompareSwap only
    // match locks, rules of kind Lie only reads.
    std::optional<FaultRule> take(const Request& request, std::optional<UInt64> destinationGuid);

private:
    struct Live {
        FaultRule rule;
        UInt32 seen = 0;
        UInt32 hits = 0;
    };
    std::vector<Live> m_rules;
};

}  // namespace fwsim
