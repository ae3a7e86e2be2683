// Who the put-back sets aside, by cause: a device that left, one that does not answer now, one whose streams find
// no room, and one that answers yet refuses what it is told (named with its cause) are left out; every other device,
// whatever it was first named for, is claimed again, made whole and put back with the others. Judged from the
// devices' registers: who hears whom, the rates they run at, what they send and the resource manager's registers.
#include <set>
#include <string>
#include <vector>

#include "HeardLinks.h"
#include "PutBack.h"
#include "ResourcesHeld.h"
#include "ServiceNetworkFixture.h"
#include "SimulatedDeviceRates.h"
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

class PutBackByCause : public ServiceNetworkFixture {
protected:
    void SetUp() override {
        start(SimNetwork::withComputerAnd(KsvDevice{.guid = kGuidA}, qd4(), VTR08Device{.guid = kVtr08},
                                          KsvDevice{.guid = kGuidB}));
        // A's first output to B, its second to the computer, the computer to B's second input; D's and C's first
        // outputs to the computer; A clocks B and C.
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
        m_kept = configuration();
        m_heldBefore = heard();
        m_ratesBefore = ratesOnTheDevices(net());
        ASSERT_FALSE(m_heldBefore.empty());
        for (UInt64 guid : {kGuidA, kQd4, kVtr08, kGuidB})
            m_nicknames[guid] = device(guid)->getNameString(VelmorTarn::kNameStringNickName);
    }

    std::set<HeardLink> heard() {
        pump();
        std::vector<VelmorTarn::ITarnDevice*> devices;
        busManager().getDeviceList(devices, false);
        return heardLinks(net(), devices);
    }
    std::set<HeardLink> heldWithout(UInt64 gone) const {
        std::set<HeardLink> held;
        for (const HeardLink& link : m_heldBefore)
            if (link.sender != gone && link.receiver != gone) held.insert(link);
        return held;
    }
    // As a failed load leaves the network.
    void disconnected() {
        service().disconnectAll();
        ASSERT_TRUE(heard().empty());
    }
    // How many transactions the QD4 meets in a put-back without a fault.
    UInt32 cleanPutBackTransactions() {
        disconnected();
        const std::size_t before = heard::nodeOf(net(), kQd4)->log().size();
        EXPECT_EQ(VelmorTarn::putNetworkBack(service(), m_kept).outcome, VelmorTarn::PutBack::Outcome::Whole);
        return static_cast<UInt32>(heard::nodeOf(net(), kQd4)->log().size() - before);
    }
    VelmorTarn::PutBack putBack() { return VelmorTarn::putNetworkBack(service(), m_kept); }
    // Every device on the bus says what it sends in the put-back's reading.
    void readsEveryDevice(const VelmorTarn::PutBack& back) {
        for (UInt64 guid : {kGuidA, kQd4, kVtr08, kGuidB})
            EXPECT_TRUE(back.sending.of(guid).has_value()) << std::hex << guid << " is not in the reading";
    }

    std::string m_kept;
    std::set<HeardLink> m_heldBefore;
    std::map<UInt64, UInt32> m_ratesBefore;
    std::map<UInt64, std::string> m_nicknames;
};

// The QD4 misses three transactions in a row at any step of the put-back (the last ones set its clock role and check
// its rate), then answers: it is claimed again and put back whole, clock, rate and connections, in the next round,
// whatever the failure first named it for.
TEST_F(PutBackByCause, ADeviceSilentForAMomentAtAnyStepIsPutBackWhole) {
    const UInt32 transactions = cleanPutBackTransactions();
    ASSERT_GT(transactions, 20u);
    for (UInt32 step = 0; step < transactions; ++step) {
        SCOPED_TRACE(testing::Message() << "the QD4 misses 3 transactions from its transaction " << step << " of "
                                        << transactions);
        ASSERT_NO_FATAL_FAILURE(disconnected());
        const std::size_t rule = net().faults().add(FaultRule::timeout().onNode(kQd4).after(step).repeat(3));

        const VelmorTarn::PutBack back = putBack();

        ASSERT_EQ(net().faults().remaining(rule), 0u) << "the QD4 was asked fewer things";
        net().faults().clear();
        EXPECT_EQ(back.outcome, VelmorTarn::PutBack::Outcome::Whole) << back.failure;
        for (const VelmorTarn::DeviceNotPutBack& left : back.notPutBack)
            ADD_FAILURE() << left.device.model << " is not put back: " << left.why;
        EXPECT_EQ(heard(), m_heldBefore);
        EXPECT_EQ(ratesOnTheDevices(net()), m_ratesBefore);
        EXPECT_EQ(resourcesAmiss(net(), {}), "");
        readsEveryDevice(back);
    }
}

// The QD4 answers reads and locks but refuses every write (its link busy, or no answer to a write): that costs the
// QD4 alone. It is set aside, named with its cause; the others take their connections again.
TEST_F(PutBackByCause, ADeviceThatRefusesWritesCostsOnlyItself) {
    struct Refusal {
        const char* name;
        FaultRule rule;
    };
    const Refusal refusals[] = {{"busy", FaultRule::busy()}, {"timing out", FaultRule::timeout()}};
    for (const Refusal& refusal : refusals) {
        for (const TxKind write : {TxKind::WriteQuadlet, TxKind::WriteBlock}) {
            SCOPED_TRACE(testing::Message() << "the QD4's writes " << refusal.name << ", " << txKindName(write));
            ASSERT_NO_FATAL_FAILURE(disconnected());
            FaultRule rule = refusal.rule;
            net().faults().add(rule.onNode(kQd4).onKind(write).always());
            FaultRule other = refusal.rule;
            net().faults().add(other.onNode(kQd4)
                                   .onKind(write == TxKind::WriteQuadlet ? TxKind::WriteBlock : TxKind::WriteQuadlet)
                                   .always());

            const VelmorTarn::PutBack back = putBack();

            EXPECT_EQ(back.outcome, VelmorTarn::PutBack::Outcome::WithoutSome) << back.failure;
            ASSERT_EQ(back.notPutBack.size(), 1u);
            EXPECT_EQ(back.notPutBack[0].device.guid, kQd4);
            EXPECT_EQ(back.notPutBack[0].why, "it refuses what it is told");
            EXPECT_EQ(heard(), heldWithout(kQd4));
            EXPECT_EQ(resourcesAmiss(net(), {}, SilentDevice::MayHoldMore), "");
            readsEveryDevice(back);
            net().faults().clear();
            // The QD4 takes writes again, and is taken back after a bus reset, for the next case.
            net().resetBus();
            pump();
        }
    }
}

// The QD4 falls silent for good while the put-back runs, and a bus reset comes (a cable plugged in) in the same
// put-back: the QD4 alone is left out. Every device that answers is put back as the kept network had it, none is
// made to send what it did not send, and the put-back's reading of what runs has every device.
TEST_F(PutBackByCause, ASilentDeviceAndABusResetInOnePutBackCostOnlyTheSilentDevice) {
    for (const UInt32 silentFrom : {0u, 20u, 60u}) {
        for (const UInt32 resetAt : {0u, 5u, 20u, 60u, 120u}) {
            SCOPED_TRACE(testing::Message() << "the QD4 falls silent at its transaction " << silentFrom
                                            << ", a bus reset before A's transaction " << resetAt);
            ASSERT_NO_FATAL_FAILURE(disconnected());
            net().faults().add(FaultRule::timeout().onNode(kQd4).after(silentFrom).always());
            net().faults().add(FaultRule::resetBefore().onNode(kGuidA).after(resetAt));

            const VelmorTarn::PutBack back = putBack();

            EXPECT_EQ(back.outcome, VelmorTarn::PutBack::Outcome::WithoutSome) << back.failure;
            for (const VelmorTarn::DeviceNotPutBack& left : back.notPutBack) {
                if (left.device.guid != kQd4 || left.why != "it does not answer")
                    ADD_FAILURE() << left.device.model << " is not put back: " << left.why;
            }
            EXPECT_EQ(heard(), heldWithout(kQd4));
            EXPECT_EQ(resourcesAmiss(net(), {}, SilentDevice::MayHoldMore), "");
            for (UInt64 guid : {kGuidA, kVtr08, kGuidB})
                EXPECT_TRUE(back.sending.of(guid).has_value()) << std::hex << guid << " is not in the reading";
            // The QD4 answers again, and is taken back after a bus reset, for the next case.
            net().faults().clear();
            net().resetBus();
            pump();
        }
    }
}

}  // namespace
}  // namespace tarn_test
