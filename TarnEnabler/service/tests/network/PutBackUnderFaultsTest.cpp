// The put-back of a kept network meets a second fault while it runs: a device that leaves, a bus reset (a cable
// plugged in, a device that left coming back), a device that falls silent. Each costs the put-back that device at
// most: every other device on the bus and answering takes the kept network's connections again, judged from what
// the devices and the computer's stream device send and listen to and from the resource manager's registers.
#include <set>
#include <string>
#include <vector>

#include "HeardLinks.h"
#include "ResourcesHeld.h"
#include "PutBack.h"
#include "ServiceNetworkFixture.h"
#include "fwsim/bus/Faults.h"
#include "fwsim/devices/hb7/HB7Device.h"

using namespace fwsim;

namespace tarn_test {
namespace {

// Two KSVs, A and B; a QD4, D; a VTR08, C. B, last, is the root and keeps the resource registers.
constexpr UInt64 kQd4 = 0x4C7E1500000000D4ull;
constexpr UInt64 kVtr08 = 0x7A30080000000002ull;

HB7Device qd4() {
    HB7Device device = HB7Device::qd4();
    device.guid = kQd4;
    return device;
}

class PutBackUnderFaults : public ServiceNetworkFixture {
protected:
    void SetUp() override {
        start(SimNetwork::withComputerAnd(KsvDevice{.guid = kGuidA}, qd4(), VTR08Device{.guid = kVtr08},
                                          KsvDevice{.guid = kGuidB}));
        connectStudio();
        m_kept = configuration();
        m_heldBefore = heard();
        ASSERT_FALSE(m_heldBefore.empty());
    }

    // A's first output to B, its second to the computer, the computer to B's second input; D's and C's first outputs
    // to the computer; A clocks B and C.
    void connectStudio() {
        VelmorTarn::ITarnDevice* a = device(kGuidA);
        VelmorTarn::ITarnDevice* b = device(kGuidB);
        VelmorTarn::ITarnDevice* c = device(kVtr08);
        plug(a, kOut, kPlugTypeAudio)->connect(plug(b, kIn, kPlugTypeAudio), false);
        plug(a, kOut, kPlugTypeWordClock)->connect(plug(b, kIn, kPlugTypeWordClock), false);
        plug(a, kOut, kPlugTypeWordClock)->connect(plug(c, kIn, kPlugTypeWordClock), false);
        connectToComputer(plug(a, kOut, kPlugTypeAudio, 1), "From A");
        connectToComputer(plug(device(kQd4), kOut, kPlugTypeAudio), "From D");
        connectToComputer(plug(c, kOut, kPlugTypeAudio), "From C");
        connectFromComputer(plug(b, kIn, kPlugTypeAudio, 1), "To B");
        computer()->start(kOut);
        computer()->start(kIn);
    }

    std::set<HeardLink> heard() {
        pump();
        std::vector<VelmorTarn::ITarnDevice*> devices;
        busManager().getDeviceList(devices, false);
        return heardLinks(net(), devices);
    }
    // What the kept network's devices heard, without what the devices that left sent or heard.
    std::set<HeardLink> heldWithout(const std::set<UInt64>& gone) const {
        std::set<HeardLink> held;
        for (const HeardLink& link : m_heldBefore)
            if (gone.count(link.sender) == 0 && gone.count(link.receiver) == 0) held.insert(link);
        return held;
    }
    bool onTheBus(UInt64 guid) { return heard::nodeOf(net(), guid) != nullptr; }
    // As a failed load leaves the network.
    void disconnected() {
        service().disconnectAll();
        ASSERT_TRUE(heard().empty());
    }
    void leaves(UInt64 guid) {
        net().bus().setPresent(guid, false);
        net().resetBus();
        pump();
        ASSERT_FALSE(onTheBus(guid));
    }
    VelmorTarn::PutBack putBack() { return VelmorTarn::putNetworkBack(service(), m_kept); }
    // The kept network's device, as its text names it, and why it was not put back.
    VelmorTarn::DeviceNotPutBack notPutBack(UInt64 guid, const char* model, const char* why) {
        return {{guid, model, m_nicknames.at(guid)}, why};
    }
    void noteNicknames() {
        for (UInt64 guid : {kGuidA, kQd4, kVtr08, kGuidB})
            m_nicknames[guid] = device(guid)->getNameString(VelmorTarn::kNameStringNickName);
    }

    std::string m_kept;
    std::set<HeardLink> m_heldBefore;
    std::map<UInt64, std::string> m_nicknames;
};

// At which of its transactions of the put-back a device meets the fault.
const UInt32 kSteps[] = {0, 5, 20, 60, 120};

// The VTR08 left while the load ran; the QD4 leaves while its connections are put back: the two KSVs, on the bus
// and answering, take theirs again.
TEST_F(PutBackUnderFaults, ADeviceThatLeavesDuringThePutBackCostsTheOthersNothing) {
    noteNicknames();
    for (const UInt32 step : kSteps) {
        SCOPED_TRACE(testing::Message() << "the QD4 leaves at its transaction " << step << " of the put-back");
        ASSERT_NO_FATAL_FAILURE(disconnected());
        if (onTheBus(kVtr08)) {
            ASSERT_NO_FATAL_FAILURE(leaves(kVtr08));
        }
        const std::size_t rule = net().faults().add(FaultRule::leave().onNode(kQd4).after(step));

        const VelmorTarn::PutBack back = putBack();

        ASSERT_EQ(net().faults().remaining(rule), 0u) << "the QD4 was asked fewer things";
        EXPECT_EQ(back.outcome, VelmorTarn::PutBack::Outcome::WithoutSome) << back.failure;
        EXPECT_EQ(back.notPutBack, (std::vector<VelmorTarn::DeviceNotPutBack>{
                                       notPutBack(kQd4, "QD4", "it is no longer on the bus"),
                                       notPutBack(kVtr08, "VTR08", "it is no longer on the bus")}));
        EXPECT_EQ(heard(), heldWithout({kQd4, kVtr08}));
        EXPECT_EQ(resourcesAmiss(net(), {}), "");
        // The QD4 comes back for the next step.
        net().bus().setPresent(kQd4, true);
        net().resetBus();
        pump();
        ASSERT_TRUE(onTheBus(kQd4));
    }
}

// The QD4 falls silent while its connections are put back (it answers nothing from then on): it is set aside,
// named, and the others take theirs again.
TEST_F(PutBackUnderFaults, ADeviceThatFallsSilentDuringThePutBackCostsTheOthersNothing) {
    noteNicknames();
    for (const UInt32 step : kSteps) {
        SCOPED_TRACE(testing::Message() << "the QD4 falls silent at its transaction " << step << " of the put-back");
        ASSERT_NO_FATAL_FAILURE(disconnected());
        const std::size_t rule = net().faults().add(FaultRule::timeout().onNode(kQd4).after(step).always());

        const VelmorTarn::PutBack back = putBack();

        ASSERT_EQ(net().faults().remaining(rule), ~0u);
        EXPECT_EQ(back.outcome, VelmorTarn::PutBack::Outcome::WithoutSome) << back.failure;
        EXPECT_EQ(back.notPutBack, (std::vector<VelmorTarn::DeviceNotPutBack>{
                                       notPutBack(kQd4, "QD4", "it does not answer")}));
        EXPECT_EQ(heard(), heldWithout({kQd4}));
        // What the QD4 was given before it fell silent stays taken: it may be transmitting for all the enabler can
        // tell.
        EXPECT_EQ(resourcesAmiss(net(), {}, SilentDevice::MayHoldMore), "");
        // The QD4 answers again, and is taken back after a bus reset, for the next step.
        net().faults().clear();
        net().resetBus();
        pump();
    }
}

// The QD4 misses a few transactions in a row while its connections are put back (longer than a transaction's
// retries: the attempt fails, and it may miss the question that follows), then answers again: a moment's silence
// costs it nothing, and the whole network is back.
TEST_F(PutBackUnderFaults, ADeviceSilentForAMomentDuringThePutBackIsPutBack) {
    for (const UInt32 missed : {3u, 4u, 5u}) {
        for (const UInt32 step : kSteps) {
            SCOPED_TRACE(testing::Message() << "the QD4 misses " << missed << " transactions from its transaction "
                                            << step << " of the put-back");
            ASSERT_NO_FATAL_FAILURE(disconnected());
            const std::size_t rule = net().faults().add(FaultRule::timeout().onNode(kQd4).after(step).repeat(missed));

            const VelmorTarn::PutBack back = putBack();

            ASSERT_EQ(net().faults().remaining(rule), 0u) << "the QD4 was asked fewer things";
            EXPECT_EQ(back.outcome, VelmorTarn::PutBack::Outcome::Whole) << back.failure;
            EXPECT_EQ(back.notPutBack, std::vector<VelmorTarn::DeviceNotPutBack>{});
            EXPECT_EQ(heard(), m_heldBefore);
            EXPECT_EQ(resourcesAmiss(net(), {}), "");
            net().faults().clear();
        }
    }
}

// A bus reset before one of A's transactions of the put-back (a cable plugged in anywhere makes one): the put-back
// goes on in the new bus generation, and the whole network is back.
TEST_F(PutBackUnderFaults, ABusResetDuringThePutBackCostsNothing) {
    for (const UInt32 step : kSteps) {
        SCOPED_TRACE(testing::Message() << "a bus reset before A's transaction " << step << " of the put-back");
        ASSERT_NO_FATAL_FAILURE(disconnected());
        const std::size_t rule = net().faults().add(FaultRule::resetBefore().onNode(kGuidA).after(step));

        const VelmorTarn::PutBack back = putBack();

        ASSERT_EQ(net().faults().remaining(rule), 0u) << "A was asked fewer things";
        EXPECT_EQ(back.outcome, VelmorTarn::PutBack::Outcome::Whole) << back.failure;
        EXPECT_EQ(back.notPutBack, std::vector<VelmorTarn::DeviceNotPutBack>{});
        EXPECT_EQ(heard(), m_heldBefore);
        EXPECT_EQ(resourcesAmiss(net(), {}), "");
    }
}

// The VTR08 left at the disconnection and comes back while the put-back runs (its return resets the bus, before one
// of A's transactions): it is on the bus, and is put back with the others.
TEST_F(PutBackUnderFaults, ADeviceThatComesBackDuringThePutBackIsPutBack) {
    for (const UInt32 step : kSteps) {
        SCOPED_TRACE(testing::Message() << "the VTR08 comes back before A's transaction " << step);
        ASSERT_NO_FATAL_FAILURE(disconnected());
        ASSERT_NO_FATAL_FAILURE(leaves(kVtr08));
        UInt32 asked = 0;
        const std::size_t rule = net().faults().add(
            FaultRule::resetBefore().onNode(kGuidA).after(step).onlyWhile([this, &asked, step] {
                if (asked++ == step) net().bus().setPresent(kVtr08, true);
                return true;
            }));

        const VelmorTarn::PutBack back = putBack();

        ASSERT_EQ(net().faults().remaining(rule), 0u) << "A was asked fewer things";
        EXPECT_EQ(back.outcome, VelmorTarn::PutBack::Outcome::Whole) << back.failure;
        EXPECT_EQ(heard(), m_heldBefore);
        EXPECT_EQ(resourcesAmiss(net(), {}), "");
    }
}

}  // namespace
}  // namespace tarn_test
