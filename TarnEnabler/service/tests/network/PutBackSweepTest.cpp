// The put-back swept under one fault at every transaction of a load that fails and of the put-back after it, on the
// service object itself (PutBackSweep.h): every family, every fault, one list of cases.
#include <set>
#include <string>
#include <vector>

#include "PutBack.h"
#include "PutBackSweep.h"
#include "ServiceNetworkFixture.h"

using namespace fwsim;

namespace tarn_test::sweep {
namespace {

class PutBackSweep : public ServiceNetworkFixture, public PutBackLayer {
protected:
    SimNetwork& network() override { return net(); }

    // A new service on the family's studio, its network connected and kept: A's clock to X and B, A's first output
    // to X's first input, X's first output to B's first input and to the computer, the computer to A's second
    // input.
    void studioOf(const PutBackFamily& family, std::set<HeardLink>& keptHeard) override {
        restartService();
        start(SimNetwork::fromScenarioText(putBackStudio(family)));
        pump();
        VelmorTarn::ITarnDevice* a = device(kPutBackGuidA);
        VelmorTarn::ITarnDevice* x = device(family.guid);
        VelmorTarn::ITarnDevice* b = device(kPutBackGuidB);
        ASSERT_TRUE(a != nullptr && x != nullptr && b != nullptr);
        linkPutBackDevices(a, x, b);
        connectToComputer(plug(x, kOut, kPlugTypeAudio), "From X");
        connectFromComputer(plug(a, kIn, kPlugTypeAudio, 1), "To A");
        computer()->start(kOut);
        computer()->start(kIn);
        m_kept = configuration();
        m_load = loadThatFails(m_kept);
        keptHeard = heard();
    }
    std::set<HeardLink> heard() override {
        pump();
        return heardLinks(net(), busManager());
    }
    Answer loadAndPutBack() override {
        EXPECT_NE(failureOf([this] { service().setConfiguration(m_load, false, false, true); }), 0);
        const VelmorTarn::PutBack back = VelmorTarn::putNetworkBack(service(), m_kept);
        Answer answer{back.outcome == VelmorTarn::PutBack::Outcome::Failed, std::to_string(back.failure), {}};
        for (const VelmorTarn::DeviceNotPutBack& left : back.notPutBack)
            answer.named.push_back({left.device.guid, left.why});
        return answer;
    }
    bool newProgramWritesTheNetwork() override {
        serviceGoes();
        anotherServiceStarts();
        return !configuration().empty();
    }

    std::string m_kept;
    std::string m_load;
};

TEST_F(PutBackSweep, EveryTransactionOfAFailedLoadAndItsPutBackForEveryFamilyAndFault) {
    sweepPutBack(*this, kPutBackCIStride);
}

}  // namespace
}  // namespace tarn_test::sweep
