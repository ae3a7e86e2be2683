// The put-back swept under one fault at every transaction of a load that fails and of the put-back after it, through
// the library as the patchbay's Apply drives it (PutBackSweep.h): the network kept with WrapSaveConfiguration,
// WrapDisconnectAll, WrapLoadConfiguration, WrapPutConfigurationBack, what WrapGetNotPutBack names; every family,
// every fault, one list of cases.
#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "FileText.h"
#include "PutBackSweep.h"
#include "WrapNetworkFixture.h"

using namespace fwsim;

namespace tarn_test::sweep {
namespace {

// CI replays every 500th case of the list (some fifteen of its some seven thousand), from the seed's offset.
constexpr UInt32 kCIStride = 500;

class WrapPutBackSweep : public WrapNetworkFixture {
protected:
    std::string keptFile() const { return home() + "/beforeapply.tnc"; }
    std::string loadFile() const { return home() + "/applytemp.tnc"; }

    // The library's service on the family's studio, its network connected as a program connects it and kept: A's
    // first output to X's first input, X's first output to B's first input, A's clock to X and B, A to the computer
    // (WrapConnectDeviceToStreamingDriver: every channel of A both ways).
    void studioOf(const PutBackFamily& family) {
        stop();
        TestTransporters::reset();
        start(SimNetwork::fromScenarioText(putBackStudio(family)));
        pump();
        VelmorTarn::ITarnDevice* a = device(kPutBackGuidA);
        VelmorTarn::ITarnDevice* x = device(family.guid);
        VelmorTarn::ITarnDevice* b = device(kPutBackGuidB);
        ASSERT_TRUE(a != nullptr && x != nullptr && b != nullptr);
        plug(a, kOut, VelmorTarn::kPlugTypeAudio)->connect(plug(x, kIn, VelmorTarn::kPlugTypeAudio), false);
        plug(x, kOut, VelmorTarn::kPlugTypeAudio)->connect(plug(b, kIn, VelmorTarn::kPlugTypeAudio), false);
        for (VelmorTarn::ITarnDevice* clocked : {x, b}) {
            if (VelmorTarn::ITarnPlug* clock = plug(clocked, kIn, VelmorTarn::kPlugTypeWordClock))
                plug(a, kOut, VelmorTarn::kPlugTypeWordClock)->connect(clock, false);
        }
        UInt32 keys[4] = {};
        UInt32 count = 0;
        wrap_device_getStreamingDriverIsochIDs(a, keys, 4, &count);
        ASSERT_GE(count, 1u);
        WrapConnectDeviceToStreamingDriver(a, computer(), false, keys[0], keys[count - 1]);
        ASSERT_TRUE(WrapSaveConfiguration(keptFile().c_str()));
        std::ofstream(loadFile(), std::ios::binary | std::ios::trunc) << loadThatFails(fileText(keptFile()));
        m_keptHeard = heard();
    }
    std::set<HeardLink> heard() {
        pump();
        std::vector<VelmorTarn::ITarnDevice*> devices;
        busManager()->getDeviceList(devices, false);
        return heardLinks(net(), devices);
    }
    // Apply's disconnection and load, which fails, then the put-back; its outcome.
    int loadAndPutBack() {
        char message[TARN_WRAP_MESSAGE_SIZE] = {0};
        WrapDisconnectAll();
        EXPECT_NE(WrapLoadConfiguration(loadFile().c_str(), false, message), 0);
        return WrapPutConfigurationBack(keptFile().c_str(), message);
    }
    static std::vector<NamedNotPutBack> notPutBack() {
        std::vector<WrapNotPutBack> records(WrapGetNotPutBack(nullptr, 0));
        records.resize(WrapGetNotPutBack(records.data(), static_cast<std::uint32_t>(records.size())));
        std::vector<NamedNotPutBack> named;
        for (const WrapNotPutBack& record : records) named.push_back({record.guid, record.why});
        return named;
    }
    // Clears the faults under the bus's lock (the WV9's polling thread may be in a transaction meanwhile).
    void clearFaults() {
        std::lock_guard lock(net().bus().mutex());
        net().faults().clear();
    }
    std::size_t logSize(UInt64 guid) { return heard::nodeOf(net(), guid)->log().size(); }

    // The clean run of every family: how many transactions of its load and put-back each fault's rule matches; and
    // what its put-back holds, which every case of the family is judged against.
    std::map<std::pair<const PutBackFamily*, const PutBackFault*>, UInt32> cleanRuns() {
        std::map<std::pair<const PutBackFamily*, const PutBackFault*>, UInt32> counts;
        for (const PutBackFamily& family : kPutBackFamilies) {
            SCOPED_TRACE(testing::Message() << family.name << ", clean");
            studioOf(family);
            if (HasFatalFailure()) return counts;
            std::map<UInt64, std::size_t> from;
            for (UInt64 guid : {kPutBackGuidA, family.guid, kPutBackGuidB}) from[guid] = logSize(guid);
            EXPECT_EQ(loadAndPutBack(), kWrapPutBackWhole);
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

    std::set<HeardLink> m_keptHeard;
    std::map<const PutBackFamily*, std::set<HeardLink>> m_putBackHeard;
};

TEST_F(WrapPutBackSweep, EveryTransactionOfAFailedLoadAndItsPutBackForEveryFamilyAndFault) {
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

        const int outcome = loadAndPutBack();

        clearFaults();
        EXPECT_NE(outcome, kWrapPutBackFailed);
        for (const std::string& wrong :
             putBackAmiss(net(), c, m_putBackHeard.at(c.family), heard(), notPutBack(), *took))
            ADD_FAILURE() << wrong;
        // A new program finds the network and writes it.
        startAnotherProgram();
        EXPECT_TRUE(WrapSaveConfiguration((home() + "/readback.tnc").c_str()));
        if (HasFailure()) return;
    }
}

}  // namespace
}  // namespace tarn_test::sweep
