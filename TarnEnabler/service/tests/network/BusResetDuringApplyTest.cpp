// A bus reset while a configuration is being applied. Whenever it comes, the caller either gets the whole
// configuration applied or an error with every device disconnected: never a network that the reset left half
// restored (channels freed by the reset, devices no longer claimed) reported as success.
//
// The reset is provoked at every point of the apply that can be reached: before each bus transaction (the
// resource manager's registers), in place of each transaction's answer, and at each event the devices raise as
// they are restored (names, channel selections and clock states are set between the transactions). A failed
// apply also leaves the rates as they were.
#include <string>
#include <vector>

#include "ServiceNetworkFixture.h"
#include "Subject.h"

using namespace fwsim;

namespace tarn_test {
namespace {

// Resets the bus, without handling its notifications, at the n-th event of the subjects it watches.
class ResetAtEvent {
public:
    ResetAtEvent(SimNetwork& net, int n) : m_net(net), m_n(n) {}
    void watch(VelmorTarn::Subject* subject) { m_observers.push_back(std::make_unique<Counter>(subject, this)); }
    int events() const { return m_events; }

private:
    class Counter : public VelmorTarn::Observer {
    public:
        Counter(VelmorTarn::Subject* subject, ResetAtEvent* owner) : Observer(subject, true), m_owner(owner) {}
        void event() override {
            if (++m_owner->m_events == m_owner->m_n) m_owner->m_net.resetBus();
        }

    private:
        ResetAtEvent* m_owner;
    };

    SimNetwork& m_net;
    int m_n;
    int m_events = 0;
    std::vector<std::unique_ptr<Counter>> m_observers;
};

enum class ResetKind { BeforeTransaction, InsteadOfAnswer, AtDeviceEvent };

const char* nameOf(ResetKind kind) {
    switch (kind) {
    case ResetKind::BeforeTransaction: return "before transaction";
    case ResetKind::InsteadOfAnswer: return "instead of the answer to transaction";
    case ResetKind::AtDeviceEvent: return "at device event";
    }
    return "";
}

class BusResetDuringApply : public ServiceNetworkFixture {
protected:
    // The studio's configuration, saved at 44100 Hz, with the network disconnected and running at 48000 Hz.
    std::string studioSavedAndDisconnected() {
        restartService();
        start(SimNetwork::withComputerAnd(TestNode{.guid = kGuidA}, TestNode{.guid = kGuidB}));
        busManager().setSampleRate(kSavedRate);
        connectStudio();
        m_saved = connections();
        const std::string text = configuration();
        service().disconnectAll();
        busManager().setSampleRate(kLiveRate);
        m_computerPlugsBefore = computerPlugCount();
        return text;
    }
    std::size_t computerPlugCount() {
        std::vector<VelmorTarn::ITarnPlug*> plugs;
        computer()->getPlugs(plugs);
        return plugs.size();
    }

    // Applies the configuration with a reset provoked as asked; the failure code, and whether a reset came.
    ETarnCode applyWithReset(const std::string& text, ResetKind kind, int n, bool* resetCame) {
        ResetAtEvent atEvent(net(), kind == ResetKind::AtDeviceEvent ? n : 0);
        if (kind == ResetKind::AtDeviceEvent) {
            atEvent.watch(device(kGuidA)->getStateChageSubject());
            atEvent.watch(device(kGuidB)->getStateChageSubject());
        } else {
            FaultRule rule = kind == ResetKind::BeforeTransaction ? FaultRule::resetBefore() : FaultRule::busReset();
            net().faults().add(rule.after(static_cast<UInt32>(n)));
        }
        const UInt32 generation = net().bus().generation();
        const ETarnCode code = failureOf([&] { service().setConfiguration(text, false, false, true); });
        *resetCame = net().bus().generation() != generation;
        m_eventsSeen = atEvent.events();
        return code;
    }

    // Applied: the saved connections, A the clock master, A's two output channels and the computer's held.
    void expectApplied(const std::string& where) {
        EXPECT_EQ(connections(), m_saved) << where;
        EXPECT_EQ(busManager().getClockMaster(), device(kGuidA)) << where;
        EXPECT_NE(net().irm().channelsAvailableHi(), 0xFFFFFFFFu) << where;
        EXPECT_TRUE(script(kGuidA).isRunning(kOut)) << where;
        EXPECT_TRUE(script(kGuidB).isRunning(kIn)) << where;
    }
    // Cleanly disconnected: no connection in the model, no device streaming, nothing left on the computer's
    // stream device, no channel held on the bus (also once the bus manager has handled the reset), no device
    // blamed.
    void expectCleanlyDisconnected(const std::string& where) {
        EXPECT_FALSE(anyConnection()) << where;
        for (UInt64 guid : {kGuidA, kGuidB}) {
            EXPECT_FALSE(script(guid).isRunning(kOut)) << where;
            EXPECT_FALSE(script(guid).isRunning(kIn)) << where;
        }
        EXPECT_TRUE(net().streamDevice().isochStreams().empty()) << where;
        EXPECT_EQ(service().getOffendingDevice(), nullptr) << where;
        // The rates as they were before the apply, and no plug of the computer made for it.
        EXPECT_EQ(busManager().getSampleRate(), kLiveRate) << where;
        EXPECT_EQ(device(kGuidA)->getSampleRate(), kLiveRate) << where;
        EXPECT_EQ(device(kGuidB)->getSampleRate(), kLiveRate) << where;
        EXPECT_EQ(computerPlugCount(), m_computerPlugsBefore) << where;
        pump();
        EXPECT_FALSE(anyConnection()) << where;
        EXPECT_EQ(net().irm().channelsAvailableHi(), 0xFFFFFFFFu) << where;
        EXPECT_EQ(net().irm().channelsAvailableLo(), 0xFFFFFFFFu) << where;
    }

    static constexpr UInt32 kSavedRate = 44100;
    static constexpr UInt32 kLiveRate = 48000;
    std::set<Connection> m_saved;
    std::size_t m_computerPlugsBefore = 0;
    int m_eventsSeen = 0;
};

TEST_F(BusResetDuringApply, EndsAppliedOrWithAnErrorAndEveryDeviceDisconnected) {
    // How much a quiet apply does: its bus transactions and the devices' events.
    std::string text = studioSavedAndDisconnected();
    clearLogs();
    bool resetCame = false;
    ASSERT_EQ(applyWithReset(text, ResetKind::AtDeviceEvent, 0, &resetCame), 0);
    const int transactions = static_cast<int>(transactionsOnTheBus());
    const int events = m_eventsSeen;
    ASSERT_GT(transactions, 0);
    ASSERT_GT(events, 0);

    int resetsProvoked = 0;
    for (ResetKind kind : {ResetKind::BeforeTransaction, ResetKind::InsteadOfAnswer, ResetKind::AtDeviceEvent}) {
        const int first = kind == ResetKind::AtDeviceEvent ? 1 : 0;
        const int last = kind == ResetKind::AtDeviceEvent ? events : transactions - 1;
        for (int n = first; n <= last; ++n) {
            const std::string where = std::string(nameOf(kind)) + " " + std::to_string(n);
            text = studioSavedAndDisconnected();
            const ETarnCode code = applyWithReset(text, kind, n, &resetCame);
            ASSERT_TRUE(resetCame) << where;
            ++resetsProvoked;
            if (code == 0) {
                expectApplied(where);
            } else {
                EXPECT_EQ(code, 1002) << where;
                expectCleanlyDisconnected(where);
            }
        }
    }
    EXPECT_EQ(resetsProvoked, 2 * transactions + events);
}

TEST_F(BusResetDuringApply, AResetAfterTheApplyLeavesItAppliedAndTheBusManagerTakesTheChannelsAgain) {
    const std::string text = studioSavedAndDisconnected();
    ASSERT_EQ(failureOf([&] { service().setConfiguration(text, false, false, true); }), 0);

    net().resetBus();
    pump();

    expectApplied("after the reset");
}

}  // namespace
}  // namespace tarn_test
