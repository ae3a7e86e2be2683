// TarnCoupla's own loads under one fault, swept (FaultSweep.h's way: record once, replay each index): a studio of
// two KSVs and a VTR08 between them, and one fault of the put-back sweep's list (the VTR08 leaving the bus, a bus
// reset before or instead of its answer, the VTR08 not answering, another client's take of bandwidth or of a
// channel at the resource manager) at one transaction of one phase:
//   - File > Load configuration of the Stage and the VTR08 joined, while the Stage alone is;
//   - the put-back after File > Load configuration of the Stage alone, while both are joined, that fails (the
//     VTR08 does not answer the load's first writes to it, for longer than a transaction's retries);
//   - the start-up restore of the last configuration, the Stage and the VTR08 joined.
// A clean run of each phase counts the transactions each fault's rule matches in it; every entry of one list of
// (phase, fault, index) is a case, of which CI replays every stride-th (TARN_FAULT_SWEEP_STRIDE, TARN_FAULT_SWEEP_SEED,
// TARN_FAULT_SWEEP_INDEX) and a person every one. After each case, once the application has heard the bus change,
// judged from the simulated bus and from what the application's windows and Devices menu show:
//   - the resource manager's registers hold exactly what runs, plus what the other client took (more only where the
//     VTR08 does not answer: what it was given stays taken, as it may be transmitting);
//   - the windows' words are true of the network: where no load failed, every device ticked sends and hears what it
//     does after a clean run of the phase; where one says the rest of the network was put back as it was, every
//     input of a device not named hears what it heard before the phase, and nothing else; a device named as no
//     longer on the bus is off it, one named as not answering is the faulted VTR08, on the bus, and one named as not
//     answering once the put-back had ended is the VTR08; where one says the network holds no connections, no input
//     hears anything; where it says nothing was changed, every input hears what it heard;
//   - no device is ticked in the Devices menu as joined while it holds no connection on the bus;
//   - the application settles: no load is left running.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <QAction>
#include <QCoreApplication>
#include <QMenu>

#include "Answerer.h"
#include "CouplaProperties.h"
#include "FaultSweep.h"
#include "HeardLinks.h"
#include "MenusOnStudioFixture.h"
#include "PutBackSweep.h"
#include "ResourcesHeld.h"
#include "fwsim/bus/Faults.h"

namespace tarn_test::sweep {
namespace {

constexpr UInt64 kStage = 0x4C7E15F0000E0001ull;  // a KSV, joined in both files
constexpr UInt64 kVtr08 = 0x7A300800000E0001ull;  // joined in the file of both alone; the device the faults hit
constexpr UInt64 kBooth = 0x4C7E15F0000E0002ull;  // a KSV, last: the root, which keeps the resource registers
// The unanswered writes that fail a load before its put-back.
constexpr UInt32 kUnanswered = kSilentAnswers;
// The File menu's Load configuration.
constexpr int kLoadConfiguration = 0;

// CI replays every 10th case of the list (some two hundred and fifty of its some two and a half thousand), from the
// seed's offset.
constexpr UInt32 kCIStride = 10;

enum class Phase { Load, PutBack, Restore };

struct PhaseRow {
    Phase phase;
    const char* name;
};
constexpr PhaseRow kPhases[] = {
    {Phase::Load, "File > Load configuration"},
    {Phase::PutBack, "the put-back after File > Load configuration that failed"},
    {Phase::Restore, "the start-up restore"},
};

struct CouplaCase {
    const PhaseRow* phase;
    const PutBackFault* fault;
    UInt32 index;
    UInt32 count;
};
void PrintTo(const CouplaCase& c, std::ostream* out) {
    *out << c.fault->name << " at transaction " << c.index << " of " << c.count << " of " << c.phase->name;
}

// What the application's windows say of the network: that nothing failed, that it was put back as it was (but for
// the devices named, with why), that it holds no connections, that nothing on it was changed, or something else.
struct Said {
    enum class Network { Loaded, PutBack, HoldsNothing, Unchanged, Other } network = Network::Loaded;
    std::map<UInt64, std::string> notPutBack;  // by GUID: why
    std::set<UInt64> didNotAnswer;             // named as not answering once the put-back had ended
    std::string words;
};

Said saidOnScreen() {
    Said said;
    for (const std::string& window : shownWarnings()) said.words += window + "\n";
    if (said.words.empty()) return said;
    static const std::regex kNotPutBack(R"(\(GUID ([0-9a-f]+)\) could not be put back: ([^\n]+)\.(?=\n))");
    const auto end = std::sregex_iterator();
    for (auto it = std::sregex_iterator(said.words.begin(), said.words.end(), kNotPutBack); it != end; ++it)
        said.notPutBack[std::stoull(it->str(1), nullptr, 16)] = it->str(2);
    static const std::regex kDidNotAnswer(R"(\nDid not answer after the load: ([^\n]+)\.\n)");
    static const std::regex kGuid(R"(\(GUID ([0-9a-f]+)\))");
    for (auto line = std::sregex_iterator(said.words.begin(), said.words.end(), kDidNotAnswer); line != end; ++line) {
        const std::string named = line->str(1);
        for (auto it = std::sregex_iterator(named.begin(), named.end(), kGuid); it != end; ++it)
            said.didNotAnswer.insert(std::stoull(it->str(1), nullptr, 16));
    }
    const auto says = [&](const char* line) { return said.words.find(line) != std::string::npos; };
    if (says("put back as it was before the load.\n")) said.network = Said::Network::PutBack;
    else if (says("now holds no connections.\n")) said.network = Said::Network::HoldsNothing;
    else if (says("Nothing on the network was changed.\n")) said.network = Said::Network::Unchanged;
    else said.network = Said::Network::Other;
    return said;
}

// Whether the why is true of a device named as not put back, after that fault, the network holding `now`: from the
// device's own standing (PutBackSweep.h), `faultedNow` whether the fault still had transactions to spoil once the
// phase had ended and `unitsBefore` what the devices' streams held before it.
bool trueWhy(fwsim::SimNetwork& net, const PutBackFault& fault, UInt64 guid, const std::string& why,
             const std::set<HeardLink>& now, bool faultedNow, const std::map<UInt64, UInt32>& unitsBefore) {
    const bool onTheBus = heard::nodeOf(net, guid) != nullptr;
    const bool holdsOne = std::any_of(now.begin(), now.end(), [guid](const HeardLink& link) {
        return link.sender == guid || link.receiver == guid;
    });
    if (why == "it had left the bus when the network was put back") return !onTheBus;
    if (why == "it had left the bus when the network was put back, and is back without its connections")
        return onTheBus && !holdsOne;
    const bool faulted = faultedNow && fault.at == FaultAt::TheDevice && guid == kVtr08;
    return setAsideTruly(why, standingOf(net, guid, faulted, fault.fallsSilent, unitsBefore));
}

class CouplaLoadFaultSweep : public MenusOnStudioFixture {
protected:
    CouplaLoadFaultSweep() {
        platform::answerer::reset();
        CouplaProperties::c_bFileOperationsEnabled = true;
    }
    ~CouplaLoadFaultSweep() override {
        endApplication();
        closeShownWarnings();
        platform::answerer::reset();
        CouplaProperties::c_bFileOperationsEnabled = false;
        CouplaProperties::c_bPersistenceEnabled = false;
    }

    std::string bothFile() const { return home() + "/Tarn/both.tnc"; }
    std::string stageFile() const { return home() + "/Tarn/stage.tnc"; }

    // A new studio and the application started on it, the Stage then the VTR08 joined, each network saved; for the
    // restore, the application then quit (its connections kept as the last configuration) and started again, the
    // restore not yet due. What runs when the phase starts: the Stage alone for the load, both otherwise.
    void startPhase(Phase phase) {
        endApplication();
        closeShownWarnings();
        platform::answerer::reset();
        CouplaProperties::c_bPersistenceEnabled = false;
        std::error_code ignored;
        std::filesystem::remove_all(home() + "/Tarn", ignored);
        startStudio(fwsim::SimNetwork::withComputerAnd(fwsim::KsvDevice{.guid = kStage, .nickname = "Stage"},
                                                       fwsim::VTR08Device{.guid = kVtr08},
                                                       fwsim::KsvDevice{.guid = kBooth, .nickname = "Booth"}));
        if (phase == Phase::Restore) CouplaProperties::c_bPersistenceEnabled = true;
        buildMainMenu();
        choose(kStage, true);
        ASSERT_TRUE(m_container->saveConfiguration(QString::fromStdString(stageFile())));
        choose(kVtr08, true);
        ASSERT_TRUE(m_container->saveConfiguration(QString::fromStdString(bothFile())));
        ASSERT_EQ(shownWarnings(), std::vector<std::string>{});
        if (phase == Phase::Load) choose(kVtr08, false);
        if (phase == Phase::Restore) {
            endApplication();
            startApplication();
            CouplaProperties::c_bPersistenceEnabled = true;
            buildMainMenu();
        }
        ASSERT_EQ(shownWarnings(), std::vector<std::string>{});
    }
    // The phase as a person sets it off: a file chosen in File > Load configuration, or the restore made due.
    void setOff(Phase phase) {
        m_inPhase = true;
        if (phase == Phase::Restore) {
            m_mainMenu->restoreTimer()->setInterval(0);
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
        } else {
            platform::answerer::queue(platform::Answer::file(phase == Phase::Load ? bothFile() : stageFile()));
            m_mainMenu->fileMenu()->actions().at(kLoadConfiguration)->trigger();
        }
        m_inPhase = false;
        // What the application's run loop does next: it hears the bus change.
        pump();
    }

    std::set<HeardLink> heard() {
        std::vector<VelmorTarn::ITarnDevice*> devices;
        if (m_container != nullptr) m_container->getAllDevices(devices);
        return heardLinks(net(), devices);
    }
    // The devices whose Devices menu entry carries a check mark, as the menu shows them once it opens.
    std::set<UInt64> ticked() {
        emit connectionMenu().devicesMenu()->aboutToShow();
        std::set<UInt64> found;
        for (const auto& [guid, entry] : connectionMenu().items())
            if (entry->deviceEntry()->isChecked()) found.insert(guid);
        return found;
    }

    bool inPhase(Phase phase) const { return m_inPhase && (phase != Phase::PutBack || *m_unanswered >= kUnanswered); }
    // What fails the load before its put-back: the VTR08 does not answer the load's first writes to it (the stop of
    // its output), longer than a transaction's retries; it answers the put-back after them.
    fwsim::FaultRule failingTheLoad() {
        m_unanswered = std::make_shared<UInt32>(0);
        fwsim::FaultRule rule = fwsim::FaultRule::timeout();
        rule.repeat(kUnanswered).onNode(kVtr08).onKind(fwsim::TxKind::WriteQuadlet);
        return rule.onlyWhile([this, unanswered = m_unanswered] {
            if (!m_inPhase || *unanswered >= kUnanswered) return false;
            ++*unanswered;
            return true;
        });
    }
    // The rule of the fault, on the VTR08 or at the resource manager, hitting the index-th transaction it matches in
    // the phase (and, for a fault of several answers, those after it).
    fwsim::FaultRule ruleOf(const PutBackFault& fault, Phase phase, UInt32 index, std::shared_ptr<OthersTook> took,
                            std::shared_ptr<UInt32> seen) {
        fwsim::FaultRule rule = fault.rule(net(), std::move(took));
        if (fault.at == FaultAt::TheDevice) rule.onNode(kVtr08);
        rule.onlyWhile([this, phase, index, seen] { return inPhase(phase) && (*seen)++ >= index; });
        return rule;
    }
    // Runs the phase on a new studio with the rules made for it once it runs, and what the inputs heard before it;
    // notes what the devices' streams held before it and whether a rule made for it still had transactions to spoil
    // once it had ended.
    void runPhase(Phase phase, const std::function<std::vector<fwsim::FaultRule>()>& makeRules,
                  std::set<HeardLink>& before) {
        ASSERT_NO_FATAL_FAILURE(startPhase(phase));
        before = heard();
        m_unitsBefore = unitsHeld(net());
        std::vector<std::pair<std::size_t, fwsim::FaultRule>> rules;
        {
            std::lock_guard lock(net().bus().mutex());
            if (phase == Phase::PutBack) net().faults().add(failingTheLoad());
            for (const fwsim::FaultRule& rule : makeRules()) rules.emplace_back(net().faults().add(rule), rule);
        }
        setOff(phase);
        std::lock_guard lock(net().bus().mutex());
        m_faultedNow = std::any_of(rules.begin(), rules.end(), [this](const auto& rule) {
            return stillFaulting(net().faults(), rule.first, rule.second);
        });
        net().faults().clear();
    }

    // What is untrue of the network in what the windows said: empty when nothing is.
    // The links the network held before the phase (`before`), after a clean run of it (`clean`) and now (`now`).
    std::vector<std::string> wordsAmiss(const Said& said, const std::set<HeardLink>& before,
                                        const std::set<HeardLink>& clean, const std::set<HeardLink>& now) {
        std::vector<std::string> amiss;
        const auto involves = [](const HeardLink& link, UInt64 guid) {
            return link.sender == guid || link.receiver == guid;
        };
        const std::set<UInt64> joined = ticked();
        switch (said.network) {
        case Said::Network::Loaded:
            for (UInt64 guid : joined) {
                for (const HeardLink& link : clean)
                    if (involves(link, guid) && now.count(link) == 0)
                        amiss.push_back("told loaded, yet not held: " + testing::PrintToString(link));
                for (const HeardLink& link : now)
                    if (involves(link, guid) && clean.count(link) == 0)
                        amiss.push_back("told loaded, yet held, not loaded: " + testing::PrintToString(link));
            }
            break;
        case Said::Network::Unchanged:
            if (now != before) amiss.push_back("told nothing was changed, yet the links changed");
            break;
        case Said::Network::HoldsNothing:
            if (!now.empty())
                amiss.push_back("told the network holds no connections, yet: " + testing::PrintToString(now));
            break;
        case Said::Network::PutBack: {
            const auto named = [&](const HeardLink& link) {
                return said.notPutBack.count(link.sender) != 0 || said.notPutBack.count(link.receiver) != 0 ||
                       said.didNotAnswer.count(link.sender) != 0 || said.didNotAnswer.count(link.receiver) != 0;
            };
            for (const HeardLink& link : before)
                if (!named(link) && now.count(link) == 0)
                    amiss.push_back("not put back: " + testing::PrintToString(link));
            for (const HeardLink& link : now)
                if (!named(link) && before.count(link) == 0)
                    amiss.push_back("put back, yet not held before: " + testing::PrintToString(link));
            break;
        }
        case Said::Network::Other:
            break;
        }
        return amiss;
    }

    // What is untrue of the devices the windows name: each not put back with a true why; each named as not answering
    // once the put-back had ended the device the fault hit.
    std::vector<std::string> whysAmiss(const Said& said, const PutBackFault& fault, const std::set<HeardLink>& now) {
        std::vector<std::string> amiss;
        for (const auto& [guid, why] : said.notPutBack)
            if (!trueWhy(net(), fault, guid, why, now, m_faultedNow, m_unitsBefore))
                amiss.push_back("a device " + std::to_string(guid) + " is named: " + why);
        for (UInt64 guid : said.didNotAnswer)
            if (guid != kVtr08) amiss.push_back("a device " + std::to_string(guid) + " is named as not answering");
        return amiss;
    }
    // The devices ticked in the Devices menu that hold no connection on the bus, as the network holds `now`.
    std::vector<std::string> ticksAmiss(const std::set<HeardLink>& now) {
        std::vector<std::string> amiss;
        for (UInt64 guid : ticked()) {
            const bool holdsOne = std::any_of(now.begin(), now.end(), [guid](const HeardLink& link) {
                return link.sender == guid || link.receiver == guid;
            });
            if (!holdsOne) amiss.push_back("ticked, yet holds no connection: " + std::to_string(guid));
        }
        return amiss;
    }

    // The clean run of each phase: what each fault's rule would match in it, and what the inputs hear after it.
    struct CleanRun {
        std::map<const PutBackFault*, UInt32> counts;
        std::set<HeardLink> heard;
    };
    std::map<const PhaseRow*, CleanRun> cleanRuns() {
        std::map<const PhaseRow*, CleanRun> runs;
        for (const PhaseRow& row : kPhases) {
            SCOPED_TRACE(std::string(row.name) + ", clean");
            std::map<const PutBackFault*, std::shared_ptr<UInt32>> seen;
            for (const PutBackFault& fault : kPutBackFaults) seen[&fault] = std::make_shared<UInt32>(0);
            // Rules that never fire: each counts what it would hit.
            const auto counting = [&] {
                std::vector<fwsim::FaultRule> rules;
                for (const PutBackFault& fault : kPutBackFaults)
                    rules.push_back(ruleOf(fault, row.phase, ~UInt32{0}, std::make_shared<OthersTook>(), seen[&fault]));
                return rules;
            };
            std::set<HeardLink> before;
            runPhase(row.phase, counting, before);
            if (HasFatalFailure()) return runs;
            const std::vector<std::string> windows = shownWarnings();
            EXPECT_EQ(windows.size(), row.phase == Phase::PutBack ? 1u : 0u) << testing::PrintToString(windows);
            EXPECT_EQ(resourcesAmiss(net(), {}), "");
            EXPECT_FALSE(m_container->isLoading());
            CleanRun& run = runs[&row];
            run.heard = heard();
            if (row.phase == Phase::PutBack) {
                EXPECT_EQ(run.heard, before) << "the clean put-back";
            } else {
                EXPECT_EQ(ticked(), (std::set<UInt64>{kStage, kVtr08}));
            }
            for (const PutBackFault& fault : kPutBackFaults) run.counts[&fault] = *seen[&fault];
        }
        return runs;
    }

    bool m_inPhase = false;
    bool m_faultedNow = false;
    std::map<UInt64, UInt32> m_unitsBefore;
    std::shared_ptr<UInt32> m_unanswered = std::make_shared<UInt32>(0);
};

TEST_F(CouplaLoadFaultSweep, AFaultAtEveryTransactionOfALoadItsPutBackAndTheRestoreLeavesTrueWordsAndTheBusAsItRuns) {
    const std::map<const PhaseRow*, CleanRun> clean = cleanRuns();
    ASSERT_FALSE(HasFailure());
    std::vector<CouplaCase> all;
    for (const PhaseRow& row : kPhases) {
        for (const PutBackFault& fault : kPutBackFaults) {
            const UInt32 count = clean.at(&row).counts.at(&fault);
            for (UInt32 index = 0; index < count; ++index) all.push_back({&row, &fault, index, count});
        }
    }
    const std::vector<UInt32> swept = sweptIndices(static_cast<UInt32>(all.size()), kCIStride);
    ASSERT_FALSE(swept.empty());
    for (UInt32 entry : swept) {
        const CouplaCase& c = all[entry];
        SCOPED_TRACE(testing::PrintToString(c) + " (case " + std::to_string(entry) + ")");
        auto took = std::make_shared<OthersTook>();
        std::set<HeardLink> before;
        runPhase(
            c.phase->phase,
            [&] {
                return std::vector<fwsim::FaultRule>{
                    ruleOf(*c.fault, c.phase->phase, c.index, took, std::make_shared<UInt32>(0))};
            },
            before);
        if (HasFatalFailure()) return;

        const Said said = saidOnScreen();
        const std::set<HeardLink> now = heard();
        EXPECT_FALSE(m_container->isLoading()) << "the application did not settle";
        EXPECT_EQ(resourcesAmiss(net(), took->now(net()),
                                 c.fault->fallsSilent ? SilentDevice::MayHoldMore : SilentDevice::None),
                  "")
            << said.words;
        for (const std::string& wrong : wordsAmiss(said, before, clean.at(c.phase).heard, now))
            ADD_FAILURE() << wrong << "\n" << said.words;
        for (const std::string& wrong : whysAmiss(said, *c.fault, now)) ADD_FAILURE() << wrong << "\n" << said.words;
        for (const std::string& wrong : ticksAmiss(now)) ADD_FAILURE() << wrong << "\n" << said.words;
        if (HasFailure()) return;
    }
}

}  // namespace
}  // namespace tarn_test::sweep
