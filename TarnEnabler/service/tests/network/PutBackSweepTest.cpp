// The put-back swept under one fault at every transaction of a load that fails and of the put-back after it, on the
// service object itself (PutBackSweep.h): every family, every fault, one list of cases.
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "PutBack.h"
#include "PutBackSweep.h"
#include "ServiceNetworkFixture.h"

using namespace fwsim;

namespace tarn_test::sweep {
namespace {

// CI replays every 500th case of the list (some fifteen of its some seven thousand), from the seed's offset.
constexpr UInt32 kCIStride = 500;

std::string guidText(UInt64 guid) {
    std::ostringstream text;
    text << std::hex << guid;
    return text.str();
}

class PutBackSweep : public ServiceNetworkFixture {
protected:
    // A new service on the family's studio, its network connected and kept: A's first output to X's first input,
    // X's first output to B's first input and to the computer, the computer to A's second input, A's clock to X and
    // B.
    void studioOf(const PutBackFamily& family) {
        restartService();
        start(SimNetwork::fromScenarioText(putBackStudio(family)));
        pump();
        VelmorTarn::ITarnDevice* a = device(kPutBackGuidA);
        VelmorTarn::ITarnDevice* x = device(family.guid);
        VelmorTarn::ITarnDevice* b = device(kPutBackGuidB);
        ASSERT_TRUE(a != nullptr && x != nullptr && b != nullptr);
        plug(a, kOut, kPlugTypeAudio)->connect(plug(x, kIn, kPlugTypeAudio), false);
        plug(x, kOut, kPlugTypeAudio)->connect(plug(b, kIn, kPlugTypeAudio), false);
        for (VelmorTarn::ITarnDevice* clocked : {x, b}) {
            if (VelmorTarn::ITarnPlug* clock = plug(clocked, kIn, kPlugTypeWordClock))
                plug(a, kOut, kPlugTypeWordClock)->connect(clock, false);
        }
        connectToComputer(plug(x, kOut, kPlugTypeAudio), "From X");
        connectFromComputer(plug(a, kIn, kPlugTypeAudio, 1), "To A");
        computer()->start(kOut);
        computer()->start(kIn);
        m_kept = configuration();
        m_keptHeard = heard();
        // The load names a device no bus holds instead of B.
        m_load = m_kept;
        const std::string b16 = guidText(kPutBackGuidB);
        for (std::size_t at = m_load.find(b16); at != std::string::npos; at = m_load.find(b16, at))
            m_load.replace(at, b16.size(), guidText(kAbsentGuid));
    }
    std::set<HeardLink> heard() {
        pump();
        std::vector<VelmorTarn::ITarnDevice*> devices;
        busManager().getDeviceList(devices, false);
        return heardLinks(net(), devices);
    }
    // The load that fails, then the put-back and its reading.
    VelmorTarn::PutBack loadAndPutBack() {
        EXPECT_NE(failureOf([this] { service().setConfiguration(m_load, false, false, true); }), 0);
        return VelmorTarn::putNetworkBack(service(), m_kept);
    }
    // Clears the faults under the bus's lock (the WV9's polling thread may be in a transaction meanwhile).
    void clearFaults() {
        std::lock_guard lock(net().bus().mutex());
        net().faults().clear();
    }
    std::size_t logSize(UInt64 guid) { return heard::nodeOf(net(), guid)->log().size(); }

    // The clean run of every family: how many transactions of its load and put-back each fault's rule matches.
    std::map<std::pair<const PutBackFamily*, const PutBackFault*>, UInt32> cleanRuns() {
        std::map<std::pair<const PutBackFamily*, const PutBackFault*>, UInt32> counts;
        for (const PutBackFamily& family : kPutBackFamilies) {
            SCOPED_TRACE(testing::Message() << family.name << ", clean");
            studioOf(family);
            if (HasFatalFailure()) return counts;
            std::map<UInt64, std::size_t> from;
            for (UInt64 guid : {kPutBackGuidA, family.guid, kPutBackGuidB}) from[guid] = logSize(guid);
            const VelmorTarn::PutBack back = loadAndPutBack();
            EXPECT_EQ(back.outcome, VelmorTarn::PutBack::Outcome::Whole) << back.failure;
            // The network put back without a fault is the one every case is judged against: it holds at least
            // what the devices showed of the kept network (an input started only by a connection made after it
            // may not have listened then).
            const std::set<HeardLink> putBack = heard();
            for (const HeardLink& link : m_keptHeard)
                EXPECT_EQ(putBack.count(link), 1u) << testing::PrintToString(link);
            m_putBackHeard[&family] = putBack;
            EXPECT_EQ(resourcesAmiss(net(), {}), "");
            for (const PutBackFault& fault : kPutBackFaults) {
                const UInt64 node = faultedNode(family, fault);
                const FaultRule rule = fault.rule(net(), std::make_shared<OthersTook>());
                counts[{&family, &fault}] = matchedSince(heard::nodeOf(net(), node)->log(), from.at(node), rule);
            }
        }
        return counts;
    }

    std::string m_kept;
    std::string m_load;
    std::set<HeardLink> m_keptHeard;
    // Per family, what the clean run's put-back holds.
    std::map<const PutBackFamily*, std::set<HeardLink>> m_putBackHeard;
};

TEST_F(PutBackSweep, EveryTransactionOfAFailedLoadAndItsPutBackForEveryFamilyAndFault) {
    const auto counts = cleanRuns();
    ASSERT_FALSE(HasFailure());
    const std::vector<PutBackCase> cases = putBackCases(
        [&counts](const PutBackFamily& family, const PutBackFault& fault) { return counts.at({&family, &fault}); },
        kCIStride);
    ASSERT_FALSE(cases.empty());
    for (const PutBackCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c));
        ASSERT_NO_FATAL_FAILURE(studioOf(*c.family));
        auto took = std::make_shared<OthersTook>();
        net().faults().add(c.fault->rule(net(), took).onNode(faultedNode(*c.family, *c.fault)).after(c.index));

        const VelmorTarn::PutBack back = loadAndPutBack();

        clearFaults();
        EXPECT_NE(back.outcome, VelmorTarn::PutBack::Outcome::Failed) << back.failure;
        std::vector<NamedNotPutBack> named;
        for (const VelmorTarn::DeviceNotPutBack& left : back.notPutBack)
            named.push_back({left.device.guid, left.why});
        for (const std::string& wrong : putBackAmiss(net(), c, m_putBackHeard.at(c.family), heard(), named, *took))
            ADD_FAILURE() << wrong;
        // A new program finds the network and writes it.
        serviceGoes();
        anotherServiceStarts();
        EXPECT_FALSE(configuration().empty());
        if (HasFailure()) return;
    }
}

}  // namespace
}  // namespace tarn_test::sweep
