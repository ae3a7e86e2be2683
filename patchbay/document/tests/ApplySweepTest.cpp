// The patchbay's Apply swept under one fault at a chosen transaction (FaultSweep.h's way: record once, replay each
// index), on the put-back studio of each family (PutBackSweep.h: a KSV A, the family's device X and a KSV B, the root,
// which keeps the resource registers). The document, drawn in the patchbay, runs on the network before each case: A's
// first output to X, X's first output to B and to the computer, the computer to A's second input, A's clock to X, B
// and the computer. Applied again, the fault hits at one transaction of one of three phases:
// - the load: from the disconnection to the read-back;
// - the put-back: the load of a hand-off file emptied once everything is disconnected fails at once, without a word
//   to any device, and the network Apply kept is put back and read back;
// - the read-back of a load that took.
// Each fault of the put-back sweep's list (a departure, a bus reset before or instead of the answer, a device that
// falls silent, another client's take of bandwidth or of a channel), and the network falling silent as a whole. After
// each case, judged from the simulator and from what the person was told (the alert, its explanation, the file the
// explanation names):
// - the resource manager's registers hold what runs and what the other client took (more only where a device may be
//   silent: what a program took for a stream it could not stop stays taken); where the whole network fell silent no
//   program can reach the registers, and nothing of them is judged;
// - a network that fell silent is said so, with what Apply had done, and no device is blamed for it;
// - a failed load's last line never says the network holds no connections while a device sends, and never that it
//   is as it was unless every link of the network Apply kept is heard again;
// - every device of the studio that left the bus is named where the person can read it;
// - no word is cut;
// - an Apply that tells nothing left the network holding every link of the document.
// One list of every (phase, family, fault) and index; CI replays a few of it (sweptIndices, TARN_FAULT_SWEEP_STRIDE and
// TARN_FAULT_SWEEP_SEED), a person every one (TARN_FAULT_SWEEP_STRIDE=1).
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "DocumentStudio.h"
#include "ExchangeMessages.h"
#include "HeardLinks.h"
#include "NetworkOnTheBus.h"
#include "PutBackSweep.h"
#include "ResourcesHeld.h"
#include "TarnAppMgr.h"
#include "TarnAudioNode.h"
#include "TarnWClkNode.h"
#include "fwsim/bus/Faults.h"

namespace document_test {
namespace {

using namespace exchange_messages;
using tarn_test::HeardLink;
using tarn_test::OthersTook;
using tarn_test::sweep::kPutBackFamilies;
using tarn_test::sweep::kPutBackFaults;
using tarn_test::sweep::kPutBackGuidA;
using tarn_test::sweep::kPutBackGuidB;
using tarn_test::sweep::PutBackFamily;
using tarn_test::sweep::PutBackFault;

enum class Phase { Load, PutBack, ReadBack };
const char* NameOf(Phase phase) {
    switch (phase) {
        case Phase::Load: return "load";
        case Phase::PutBack: return "put-back";
        case Phase::ReadBack: return "read-back";
    }
    return "";
}
constexpr Phase kPhases[] = {Phase::Load, Phase::PutBack, Phase::ReadBack};

// The network falls silent as a whole (its controller gone) at the transaction: beside the put-back sweep's faults.
const PutBackFault kNetworkFallsSilent{"NetworkFallsSilent", tarn_test::sweep::FaultAt::TheDevice,
                                       [](fwsim::SimNetwork&, auto) { return fwsim::FaultRule::timeout(); }, true};

std::vector<const PutBackFault*> Faults() {
    std::vector<const PutBackFault*> faults;
    for (const PutBackFault& fault : kPutBackFaults) faults.push_back(&fault);
    faults.push_back(&kNetworkFallsSilent);
    return faults;
}

struct Combo {
    Phase phase;
    const PutBackFamily* family;
    const PutBackFault* fault;
};

// CI replays every 25th (phase, family, fault) of the list's some 150, each at one of its transactions.
constexpr UInt32 kCIComboStride = 25;

// The lines a failed load's alert ends with: what the network holds.
const short kHoldsLines[] = {kPutBack, kNothingToPutBack, kDisconnectedForTheLoad, kNotReadBack, kHoldsNoneOfBefore,
                             kHeldNoneBefore};
// What Apply says it had done when the network fell silent.
const short kWentLines[] = {kNetworkNotChanged, kWentDisconnected, kWentLoading, kWentLoaded, kWentPuttingBack};

class ApplySweep : public DocumentStudio {
protected:
    void StartStudio() override {}

    // A new patchbay on the family's studio, the document drawn and applied: the network runs it.
    void StudioOf(const PutBackFamily& family) {
        while (LDocument::sDocumentList.GetCount() > 0) delete *LDocument::sDocumentList.begin();
        stop();
        start(fwsim::SimNetwork::fromScenarioText(tarn_test::sweep::putBackStudio(family)));
        pump();
        application.measureBandwidth = [this] { return net().irm().bandwidthAvailable(); };
        document = Open();
        ASSERT_NE(document, nullptr);
        CTarnAppMgr& model = document->GetManager();
        CTarnAudioNode* a = model.SearchAudioNode(kPutBackGuidA);
        CTarnAudioNode* x = model.SearchAudioNode(family.guid);
        CTarnAudioNode* b = model.SearchAudioNode(kPutBackGuidB);
        CTarnAudioNode* computer = model.SearchAudioNode(0);
        ASSERT_TRUE(a != nullptr && x != nullptr && b != nullptr && computer != nullptr);
        EXPECT_EQ(model.AudioConnect(a->GetAudioOut(0), x->GetAudioIn(0)), 0);
        EXPECT_EQ(model.AudioConnect(x->GetAudioOut(0), b->GetAudioIn(0)), 0);
        EXPECT_EQ(model.AudioConnect(x->GetAudioOut(0), computer->GetAudioIn(0)), 0);
        EXPECT_EQ(model.AudioConnect(computer->GetAudioOut(0), a->GetAudioIn(1)), 0);
        for (CTarnAudioNode* clocked : {x, b, computer}) {
            EXPECT_EQ(model.WClkConnect(a->GetWClkNode()->GetWClkOut(0), clocked->GetWClkNode()->GetWClkIn(0)), 0);
        }
        platform::answerer::reset();
        document->Apply(1000);
        ASSERT_EQ(Alerts(), std::vector<std::string>{});
        m_keptHeard = Heard();
        ASSERT_FALSE(m_keptHeard.empty()) << "the document runs no link";
    }

    std::set<HeardLink> Heard() {
        pump();
        std::vector<VelmorTarn::ITarnDevice*> devices;
        if (fwsim::Network::active() == &net().network()) busManager()->getDeviceList(devices, false);
        return tarn_test::heardLinks(net(), devices);
    }

    // Applies the document again, the phase's window open over its transactions (`window` told as it opens and
    // closes); for the put-back, the hand-off file emptied once everything is disconnected.
    void ApplyIn(Phase phase, const std::function<void(bool open)>& window) {
        int measured = 0;
        bool readBack = false;
        application.measureBandwidth = [&, this]() -> std::uint32_t {
            if (++measured == 2) {
                if (phase == Phase::PutBack) std::ofstream(home() + "/Tarn/applytemp.tnc", std::ios::trunc);
                if (phase != Phase::ReadBack) window(true);
            }
            return net().irm().bandwidthAvailable();
        };
        Window()->onSaveTarget = [&] {
            if (measured < 2 || readBack || phase == Phase::PutBack) return;
            readBack = true;
            window(phase == Phase::ReadBack);
        };
        platform::answerer::reset();
        document->Apply(1000);
        window(false);
        Window()->onSaveTarget = nullptr;
        application.measureBandwidth = [this] { return net().irm().bandwidthAvailable(); };
    }

    // A clean Apply of the phase: the transactions of each of the studio's devices inside its window.
    std::map<UInt64, fwsim::TransactionLog> CleanRun(const PutBackFamily& family, Phase phase) {
        std::map<UInt64, fwsim::TransactionLog> logs;
        StudioOf(family);
        if (HasFatalFailure()) return logs;
        std::map<UInt64, std::size_t> from;
        const std::vector<UInt64> devices = {kPutBackGuidA, family.guid, kPutBackGuidB};
        ApplyIn(phase, [&](bool open) {
            for (UInt64 guid : devices) {
                const fwsim::TransactionLog& log = tarn_test::heard::nodeOf(net(), guid)->log();
                if (open) {
                    from[guid] = log.size();
                } else if (from.count(guid) != 0 && logs.count(guid) == 0) {
                    logs[guid].assign(log.begin() + static_cast<std::ptrdiff_t>(from[guid]), log.end());
                }
            }
        });
        if (phase == Phase::PutBack) {
            EXPECT_FALSE(Alerts().empty()) << "the emptied file was loaded";
        } else {
            EXPECT_EQ(Alerts(), std::vector<std::string>{}) << NameOf(phase);
        }
        return logs;
    }

    // How many transactions of the clean run the fault's rule matches at its node.
    UInt32 Count(const Combo& c) {
        const auto key = std::make_pair(c.family, c.phase);
        if (m_clean.count(key) == 0) m_clean[key] = CleanRun(*c.family, c.phase);
        const auto& logs = m_clean.at(key);
        const UInt64 node = tarn_test::sweep::faultedNode(*c.family, *c.fault);
        const auto log = logs.find(node);
        if (log == logs.end()) return 0;
        const fwsim::FaultRule rule = c.fault->rule(net(), std::make_shared<OthersTook>());
        return tarn_test::sweep::matchedSince(log->second, 0, rule);
    }

    // What the person was told below the alert: its explanation and, where it names the file that keeps the whole
    // account, the file.
    std::string Told() const {
        const auto& asked = platform::answerer::asked();
        const std::string explanation = asked.empty() ? std::string() : asked.back().detail;
        if (explanation.find(Message(kWholeAccountInFile)) == std::string::npos) return explanation;
        std::string whole = fileText(home() + "/Tarn/applyfailure.txt");
        std::replace(whole.begin(), whole.end(), '\n', '\r');
        return explanation + "\r" + whole;
    }

    // What is wrong after the case, from the simulator and the words: empty when nothing is.
    std::vector<std::string> Amiss(const Combo& c, bool wentSilent, const OthersTook& took) {
        std::vector<std::string> amiss;
        const std::set<HeardLink> heardNow = Heard();
        const std::string resources = tarn_test::resourcesAmiss(
            net(), took.now(net()),
            c.fault->fallsSilent ? tarn_test::SilentDevice::MayHoldMore : tarn_test::SilentDevice::None);
        if (!resources.empty() && !wentSilent) amiss.push_back("resource manager: " + resources);

        const std::vector<std::string> alerts = Alerts();
        const std::string told = Told();
        const std::string all = "\r" + (alerts.empty() ? std::string() : alerts.back()) + "\r" + told + "\r";
        if (all.find("\xE2\x80\xA6") != std::string::npos) amiss.push_back("a word was cut: " + all);
        if (wentSilent) {
            // Said so, with what Apply had done; no device blamed.
            bool said = false;
            for (short went : kWentLines) {
                said = said || alerts == std::vector<std::string>{Message(89) + "\r" + Message(went)};
            }
            if (!said) amiss.push_back("the silent network not said: " + testing::PrintToString(alerts));
            if (!told.empty()) amiss.push_back("a device blamed for a silent network: " + told);
            return amiss;
        }
        if (alerts.empty()) {
            for (const HeardLink& link : m_keptHeard)
                if (heardNow.count(link) == 0) amiss.push_back("told nothing, not held: " + testing::PrintToString(link));
            return amiss;
        }
        const std::string& message = alerts.back();
        const auto endsWith = [&message](short line) {
            const std::string text = "\r" + Message(line);
            return message.size() >= text.size() && message.compare(message.size() - text.size(), text.size(), text) == 0;
        };
        bool failedLoad = false;
        for (short line : kHoldsLines) failedLoad = failedLoad || endsWith(line);
        failedLoad = failedLoad || message.find(Message(kHoldsPartOfBefore).substr(0, 20)) != std::string::npos ||
                     message.find(Message(kHoldsOtherThanBefore).substr(0, 20)) != std::string::npos;
        if (!failedLoad) return amiss;
        const tarn_test::studios::NetworkOnTheBus bus = tarn_test::studios::readNetworkOnTheBus(net());
        bool computerSends = false;
        for (const auto& [channel, input, audio, midi, speed, rate] : bus.computerStreams) computerSends |= !input;
        if ((endsWith(kDisconnectedForTheLoad) || endsWith(kNothingToPutBack)) &&
            (!bus.outputs.empty() || computerSends)) {
            amiss.push_back("\"no connections\" while the bus shows streams: " + message);
        }
        if (endsWith(kPutBack)) {
            for (const HeardLink& link : m_keptHeard)
                if (heardNow.count(link) == 0) amiss.push_back("\"as it was\", not held: " + testing::PrintToString(link));
        }
        for (UInt64 guid : {kPutBackGuidA, c.family->guid, kPutBackGuidB}) {
            if (tarn_test::sweep::onTheBusNow(net(), guid)) continue;
            char hex[17];
            std::snprintf(hex, sizeof hex, "%llx", static_cast<unsigned long long>(guid));
            if (all.find(hex) == std::string::npos) amiss.push_back(std::string("left, not named: ") + hex);
        }
        return amiss;
    }

    CRoutaDoc* document = nullptr;
    std::set<HeardLink> m_keptHeard;
    std::map<std::pair<const PutBackFamily*, Phase>, std::map<UInt64, fwsim::TransactionLog>> m_clean;
};

TEST_F(ApplySweep, EveryTransactionOfTheLoadThePutBackAndTheReadBackForEveryFamilyAndFault) {
    CRoutaDoc::SetPortNameCheck([] {});
    std::vector<Combo> combos;
    for (Phase phase : kPhases) {
        for (const PutBackFamily& family : kPutBackFamilies) {
            for (const PutBackFault* fault : Faults()) combos.push_back({phase, &family, fault});
        }
    }
    const std::vector<UInt32> chosen =
        tarn_test::sweep::sweptIndices(static_cast<UInt32>(combos.size()), kCIComboStride);
    ASSERT_FALSE(chosen.empty());
    for (UInt32 entry : chosen) {
        const Combo& c = combos[entry];
        const UInt32 count = Count(c);
        if (HasFatalFailure()) return;
        // In CI one transaction of the combination, the seed's; with TARN_FAULT_SWEEP_STRIDE each stride-th.
        for (UInt32 index : tarn_test::sweep::sweptIndices(count, std::max<UInt32>(count, 1))) {
            SCOPED_TRACE(testing::Message() << NameOf(c.phase) << ", " << c.family->name << ", " << c.fault->name
                                            << " at transaction " << index << " of " << count);
            ASSERT_NO_FATAL_FAILURE(StudioOf(*c.family));
            const UInt64 node = tarn_test::sweep::faultedNode(*c.family, *c.fault);
            auto took = std::make_shared<OthersTook>();
            bool open = false;
            bool wentSilent = false;
            UInt32 seen = 0;
            if (c.fault == &kNetworkFallsSilent) {
                net().faults().add(fwsim::FaultRule::timeout().onNode(node).onlyWhile([&] {
                    if (open && seen++ == index) {
                        net().network().deactivate();
                        wentSilent = true;
                    }
                    return false;
                }));
            } else {
                net().faults().add(
                    c.fault->rule(net(), took).onNode(node).after(index).onlyWhile([&open] { return open; }));
            }
            ApplyIn(c.phase, [&open](bool isOpen) { open = isOpen; });
            {
                std::lock_guard lock(net().bus().mutex());
                net().faults().clear();
            }
            for (const std::string& wrong : Amiss(c, wentSilent, *took)) ADD_FAILURE() << wrong;
            if (wentSilent) net().network().activate();
        }
    }
}

}  // namespace
}  // namespace document_test
