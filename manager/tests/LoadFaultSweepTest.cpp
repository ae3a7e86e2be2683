// The connection manager's loads under one fault, swept (FaultSweep.h's way: record once, replay each index): the
// built-in studio, the manager started with automatic connection, and one fault of the put-back sweep's list (the RJ6
// leaving the bus, a bus reset before or instead of its answer, the RJ6 not answering, another client's take of
// bandwidth or of a channel at the resource manager) at one transaction of one phase: the first load, a change to
// 44.1 kHz, or the put-back that follows a change to 44.1 kHz that fails (the RJ6, stopped by it, does not answer
// it). A clean run of each phase counts the transactions each fault's rule matches in it; every entry of one list of
// (phase, fault, index) is a case, of which CI replays every stride-th (TARN_FAULT_SWEEP_STRIDE, TARN_FAULT_SWEEP_SEED,
// TARN_FAULT_SWEEP_INDEX) and a person every one. After each case, judged from the simulated bus and from what the
// manager told:
//   - the resource manager's registers hold exactly what runs, plus what the other client took (more only where the
//     RJ6 does not answer: what it was given stays taken, as it may be transmitting);
//   - the manager's words are true of the network: where it tells of no failure, the computer hears a device; where
//     it says the network was put back as it was, every input hears what it heard before the phase, and nothing
//     else; where it names a device not put back because it left, that device is off the bus, and every other input
//     hears what it heard; where it says the network holds no connections, no input hears anything; where the load
//     changed nothing, every input hears what it heard;
//   - the manager settles: no load left running, no bus change left unlooked at, an alert it raised on screen.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CTarnCMApp.h"
#include "CTarnCMAppCtrl.h"
#include "CTarnCMBusContainer.h"
#include "BidiIsolation.h"
#include "BusView.h"
#include "HeardLinks.h"
#include "LocalizedText.h"
#include "ManagerOnStudioFixture.h"
#include "NSApplication.h"
#include "NSPanel.h"
#include "PutBackSweep.h"
#include "ResourcesHeld.h"

namespace tarn_test::sweep {
namespace {

// The built-in studio's device the faults hit.
constexpr UInt64 kRJ6 = 0x4C7E1500000000E6;
// The unanswered transactions that fail a change before its put-back.
constexpr UInt32 kUnanswered = kSilentAnswers;

// CI replays every 120th case of the list, from the seed's offset: some thirty of its 3,836 (the transactions of the
// three phases that each fault's rule matches, under every fault), in some twenty seconds; the whole list takes some
// forty minutes.
constexpr UInt32 kCIStride = 120;

enum class Phase { FirstLoad, RateChange, PutBack };

struct PhaseRow {
    Phase phase;
    const char* name;
};
constexpr PhaseRow kPhases[] = {
    {Phase::FirstLoad, "the first load"},
    {Phase::RateChange, "a change to 44.1 kHz"},
    {Phase::PutBack, "the put-back after a change to 44.1 kHz that failed"},
};

struct ManagerCase {
    const PhaseRow* phase;
    const PutBackFault* fault;
    UInt32 index;
    UInt32 count;
};
void PrintTo(const ManagerCase& c, std::ostream* out) {
    *out << c.fault->name << " at transaction " << c.index << " of " << c.count << " of " << c.phase->name;
}

// The built-in studio's devices as the manager names them.
const std::map<std::string, UInt64> kNamed = {
    {"Tarn Test Node A", 0x4C7E150000000001}, {"Tarn Test Node B", 0x4C7E150000000002},
    {"KSV Device \"KSV\"", 0x4C7E15F000070001}, {"QD4", 0x4C7E1500000000D4}, {"ZK16", 0x4C7E150000120001},
    {"RJ6", kRJ6}, {"WV9", 0x4C7E1500000000F9}, {"VTR08", 0x7A30080000000001},
};

// What the manager's alert says of the network: that nothing failed (or a notice), that it was put back whole or
// but for the devices named with why, that it holds no connections, that the load changed nothing, or something
// else (a failure with nothing said of the network: a first load, which held nothing to put back).
struct Said {
    enum class Network { Connected, PutBack, HoldsNothing, Unchanged, Other } network = Network::Connected;
    std::map<UInt64, std::string> notPutBack;  // by GUID: why
    std::string words;
};

Said saidBy(CTarnCMAppCtrl& manager) {
    Said said;
    NSPanel* panel = manager.alertPanel();
    if (panel == nullptr) return said;
    // Names stand between isolation marks on screen: the words are compared with names without them.
    said.words = platform::WithoutIsolation(panel->headline() + "\n" + panel->message());
    if (panel->headline() == localizedString("String.Preset.Partial")) return said;
    static const std::regex kNotPutBack(R"(The (.+?) could not be put back: (.+?)\.(?:\n|$))");
    const auto end = std::sregex_iterator();
    for (auto it = std::sregex_iterator(said.words.begin(), said.words.end(), kNotPutBack); it != end; ++it) {
        const auto named = kNamed.find(it->str(1));
        said.notPutBack[named != kNamed.end() ? named->second : 0] = it->str(2);
    }
    const auto says = [&](const std::string& key) {
        return said.words.find(localizedString(key)) != std::string::npos;
    };
    if (says("String.PutBack.Whole") || says("String.PutBack.Rest")) said.network = Said::Network::PutBack;
    else if (says("String.PutBack.Failed")) said.network = Said::Network::HoldsNothing;
    else if (said.words.find("The load changed nothing") != std::string::npos) said.network = Said::Network::Unchanged;
    else said.network = Said::Network::Other;
    return said;
}

class LoadFaultSweep : public ManagerOnStudioFixture {
protected:
    // A manager of its own on a new built-in studio, with the choices of a new person who connects automatically.
    void startStudio(CTarnCMAppCtrl& manager) { startAfresh(manager, fwsim::SimNetwork::defaultStudio()); }
    // The manager connected, before the phase of a rate change: its first load done, and nothing on screen.
    void connect(CTarnCMAppCtrl& manager) {
        ASSERT_TRUE(settle(manager));
        ASSERT_EQ(manager.alertPanel(), nullptr) << manager.alertPanel()->message();
        ASSERT_TRUE(manager.core()->studioConnected());
    }
    // The change to 44.1 kHz, applied in the sample-rate window as a person applies it.
    void changeTo44k(CTarnCMAppCtrl& manager) {
        WindowRef window = chooseRate(manager, 0);
        ASSERT_NE(window, nullptr);
        click(window, "appy");
    }
    std::set<HeardLink> heard(CTarnCMAppCtrl& manager) {
        std::vector<VelmorTarn::ITarnDevice*> devices;
        if (manager.core()->m_busContainer != nullptr) manager.core()->m_busContainer->getAllDevices(devices);
        return heardLinks(net(), devices);
    }
    // Whether the phase is under way: the manager loads, and for the put-back the change's load has met the RJ6
    // not answering, which fails it.
    bool inPhase(Phase phase, CTarnCMAppCtrl& manager) const {
        const CTarnCMApp* core = manager.core();
        if (core == nullptr || !core->loading()) return false;
        return phase != Phase::PutBack || *m_unanswered >= kUnanswered;
    }
    bool sends(UInt64 guid) {
        fwsim::Node* node = heard::nodeOf(net(), guid);
        return node != nullptr && node->model() != nullptr && !node->model()->transmitting().empty();
    }
    // What fails the change before its put-back: the RJ6 does not answer the change's first writes to it (the stop of
    // its output), longer than a transaction's retries; it answers the put-back after them.
    fwsim::FaultRule failingTheChange(CTarnCMAppCtrl& manager) {
        m_unanswered = std::make_shared<UInt32>(0);
        fwsim::FaultRule rule = fwsim::FaultRule::timeout();
        rule.repeat(kUnanswered).onNode(kRJ6).onKind(fwsim::TxKind::WriteQuadlet);
        return rule.onlyWhile([&manager, unanswered = m_unanswered] {
            const CTarnCMApp* core = manager.core();
            if (core == nullptr || !core->loading() || *unanswered >= kUnanswered) return false;
            ++*unanswered;
            return true;
        });
    }
    // Runs the phase with the rules made for its studio once it runs, and settles.
    void runPhase(Phase phase, CTarnCMAppCtrl& manager,
                  const std::function<std::vector<fwsim::FaultRule>()>& makeRules, std::set<HeardLink>& before) {
        ASSERT_NO_FATAL_FAILURE(startStudio(manager));
        if (phase != Phase::FirstLoad) {
            ASSERT_NO_FATAL_FAILURE(connect(manager));
        }
        before = heard(manager);
        {
            std::lock_guard lock(net().bus().mutex());
            if (phase == Phase::PutBack) net().faults().add(failingTheChange(manager));
            for (const fwsim::FaultRule& rule : makeRules()) net().faults().add(rule);
        }
        if (phase != Phase::FirstLoad) {
            ASSERT_NO_FATAL_FAILURE(changeTo44k(manager));
        }
        EXPECT_TRUE(settle(manager)) << "the manager did not settle";
        std::lock_guard lock(net().bus().mutex());
        net().faults().clear();
    }
    // The rule of the fault, on the RJ6 or at the resource manager, hitting the index-th transaction it matches in
    // the phase (and, for a fault of several answers, those after it).
    fwsim::FaultRule ruleOf(const PutBackFault& fault, Phase phase, CTarnCMAppCtrl& manager, UInt32 index,
                            std::shared_ptr<OthersTook> took, std::shared_ptr<UInt32> seen) {
        fwsim::FaultRule rule = fault.rule(net(), std::move(took));
        if (fault.at == FaultAt::TheDevice) rule.onNode(kRJ6);
        rule.onlyWhile([this, phase, &manager, index, seen] { return inPhase(phase, manager) && (*seen)++ >= index; });
        return rule;
    }

    // What is untrue of the network in what the manager said: empty when nothing is. The links the network held
    // before the phase (`before`) and holds now (`now`) are what its inputs hear.
    std::vector<std::string> wordsAmiss(const Said& said, const ManagerCase& c, const std::set<HeardLink>& before,
                                        const std::set<HeardLink>& now) {
        std::vector<std::string> amiss;
        switch (said.network) {
        case Said::Network::Connected: {
            bool computerHears = false;
            for (const HeardLink& link : now) computerHears = computerHears || link.receiver == net().computer().guid();
            if (!computerHears) amiss.push_back("told connected, yet the computer hears nothing");
            break;
        }
        case Said::Network::Unchanged:
            if (now != before) amiss.push_back("told the load changed nothing, yet the links changed");
            break;
        case Said::Network::HoldsNothing:
            if (!now.empty()) {
                amiss.push_back("told the network holds no connections, yet: " + testing::PrintToString(now));
            }
            break;
        case Said::Network::PutBack:
            // Each device named is named with a true why; every link among the others is as it was.
            for (const auto& [guid, why] : said.notPutBack) {
                const bool onTheBus = heard::nodeOf(net(), guid) != nullptr;
                const bool isTrue = (why == "it had left the bus when the network was put back" && !onTheBus) ||
                                    (why == "it had left the bus when the network was put back, and is back without "
                                            "its connections" &&
                                     onTheBus) ||
                                    (why == "it does not answer" && c.fault->fallsSilent && guid == kRJ6 && onTheBus);
                if (!isTrue) amiss.push_back("a device " + std::to_string(guid) + " is named: " + why);
            }
            for (const HeardLink& link : before) {
                if (said.notPutBack.count(link.sender) != 0 || said.notPutBack.count(link.receiver) != 0) continue;
                if (now.count(link) == 0) amiss.push_back("not put back: " + testing::PrintToString(link));
            }
            break;
        case Said::Network::Other:
            break;
        }
        return amiss;
    }

    std::shared_ptr<UInt32> m_unanswered = std::make_shared<UInt32>(0);

    std::map<std::pair<const PhaseRow*, const PutBackFault*>, UInt32> cleanRuns() {
        std::map<std::pair<const PhaseRow*, const PutBackFault*>, UInt32> counts;
        for (const PhaseRow& row : kPhases) {
            SCOPED_TRACE(std::string(row.name) + ", clean");
            CTarnCMAppCtrl manager;
            std::map<const PutBackFault*, std::shared_ptr<UInt32>> seen;
            for (const PutBackFault& fault : kPutBackFaults) seen[&fault] = std::make_shared<UInt32>(0);
            // Rules that never fire: each counts what it would hit.
            const auto counting = [&] {
                std::vector<fwsim::FaultRule> rules;
                for (const PutBackFault& fault : kPutBackFaults) {
                    rules.push_back(ruleOf(fault, row.phase, manager, ~UInt32{0}, std::make_shared<OthersTook>(),
                                           seen[&fault]));
                }
                return rules;
            };
            std::set<HeardLink> before;
            runPhase(row.phase, manager, counting, before);
            EXPECT_EQ(manager.alertPanel() != nullptr, row.phase == Phase::PutBack) << "the clean run";
            for (const PutBackFault& fault : kPutBackFaults) counts[{&row, &fault}] = *seen[&fault];
            NSApp->setDelegate(nullptr);
        }
        return counts;
    }
};

TEST_F(LoadFaultSweep, AFaultAtEveryTransactionOfALoadARateChangeAndAPutBackLeavesTrueWordsAndTheBusAsItRuns) {
    const auto counts = cleanRuns();
    ASSERT_FALSE(HasFailure());
    std::vector<ManagerCase> all;
    for (const PhaseRow& row : kPhases) {
        for (const PutBackFault& fault : kPutBackFaults) {
            const UInt32 count = counts.at({&row, &fault});
            for (UInt32 index = 0; index < count; ++index) all.push_back({&row, &fault, index, count});
        }
    }
    const std::vector<UInt32> swept = sweptIndices(static_cast<UInt32>(all.size()), kCIStride);
    ASSERT_FALSE(swept.empty());
    for (UInt32 entry : swept) {
        const ManagerCase& c = all[entry];
        SCOPED_TRACE(testing::PrintToString(c) + " (case " + std::to_string(entry) + ")");
        CTarnCMAppCtrl manager;
        auto took = std::make_shared<OthersTook>();
        std::set<HeardLink> before;
        runPhase(
            c.phase->phase, manager,
            [&] {
                return std::vector<fwsim::FaultRule>{
                    ruleOf(*c.fault, c.phase->phase, manager, c.index, took, std::make_shared<UInt32>(0))};
            },
            before);
        if (HasFatalFailure()) return;

        const Said said = saidBy(manager);
        const std::string resources = resourcesAmiss(
            net(), took->now(net()), c.fault->fallsSilent ? SilentDevice::MayHoldMore : SilentDevice::None);
        EXPECT_EQ(resources, "") << said.words << "\n" << testing::PrintToString(busViewOf(net()));
        for (const std::string& wrong : wordsAmiss(said, c, before, heard(manager)))
            ADD_FAILURE() << wrong << "\n" << said.words;
        NSApp->setDelegate(nullptr);
        if (HasFailure()) return;
    }
}

}  // namespace
}  // namespace tarn_test::sweep
