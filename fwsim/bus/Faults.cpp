#include "fwsim/bus/Faults.h"

namespace fwsim {

const char* faultKindName(FaultKind kind) {
    switch (kind) {
        case FaultKind::Busy: return "busy";
        case FaultKind::Timeout: return "timeout";
        case FaultKind::BusReset: return "busReset";
        case FaultKind::ShortTransfer: return "shortTransfer";
        case FaultKind::LoseCompareSwap: return "loseCompareSwap";
        case FaultKind::ResetBefore: return "resetBefore";
        case FaultKind::Stall: return "stall";
        case FaultKind::Leave: return "leave";
        case FaultKind::Lie: return "lie";
    }
    return "?";
}

std::size_t FaultPlan::add(FaultRule rule) {
    m_rules.push_back(Live{std::move(rule)});
    return m_rules.size() - 1;
}

UInt32 FaultPlan::remaining(std::size_t id) const {
    if (id >= m_rules.size()) return 0;
    const Live& live = m_rules[id];
    if (live.rule.times == 0) return ~0u;
    return live.rule.times > live.hits ? live.rule.times - live.hits : 0;
}

std::optional<FaultRule> FaultPlan::take(const Request& r, std::optional<UInt64> guid) {
    const bool isLock = r.kind == TxKind::Lock32 || r.kind == TxKind::Lock64;
    for (Live& live : m_rules) {
        const FaultRule& rule = live.rule;
        if (rule.times != 0 && live.hits >= rule.times) continue;
        if (rule.guid && rule.guid != guid) continue;
        if (r.offset < rule.offsetBegin || r.offset >= rule.offsetEnd) continue;
        if (rule.txKind && *rule.txKind != r.kind) continue;
        if (rule.kind == FaultKind::LoseCompareSwap && !isLock) continue;
        if (rule.kind == FaultKind::Lie && r.kind != TxKind::ReadQuadlet && r.kind != TxKind::ReadBlock) continue;
        if (rule.armed && !rule.armed()) continue;
        if (live.seen++ < rule.skip) continue;
        ++live.hits;
        return rule;
    }
    return std::nullopt;
}

}  // namespace fwsim
