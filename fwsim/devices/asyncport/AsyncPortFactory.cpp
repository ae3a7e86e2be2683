#include "fwsim/devices/asyncport/AsyncPortFactory.h"

#include "fwsim/devices/asyncport/AsyncPortLayout.h"
#include "fwsim/devices/asyncport/AsyncPortModel.h"

namespace fwsim {

namespace {
// max_rec codes above 14 are reserved in the bus options.
constexpr UInt32 kLargestMaxRec = 14;
// Scenario ports all take full packets.
constexpr UInt32 kScenarioPortSize = 512;
// A firmware that needs longer than a minute to boot is a mistake in the scenario.
constexpr UInt32 kLongestBootMs = 60'000;
}  // namespace

std::unique_ptr<DeviceModel> makeAsyncPortFromParams(const ModelParams& params, Speed speed) {
    AsyncPortDevice d;
    d.speed = speed;
    d.maxRec = params.integer("maxRec", d.maxRec);
    if (d.maxRec > kLargestMaxRec) params.fail("maxRec: expected an integer from 0 to 14");
    d.vendorName = params.text("vendorName", d.vendorName);
    d.modelName = params.text("modelName", d.modelName);
    d.nickname = params.text("nickname", d.nickname);
    if (d.nickname.size() > asyncport::kMaxNicknameBytes) params.fail("nickname: at most 255 characters");
    const UInt32 ports = params.integer("ports", static_cast<UInt32>(d.ports.size()));
    if (ports > asyncport::kMaxPorts) params.fail("ports: at most 15");
    d.ports.assign(ports > asyncport::kMaxPorts ? 0 : ports, AsyncPortEntry{0, kScenarioPortSize});
    for (UInt32 i = 0; i < d.ports.size(); ++i) d.ports[i].word = (i + 1) << 16;
    d.bootMs = params.integer("bootMs", d.bootMs);
    if (d.bootMs > kLongestBootMs) params.fail("bootMs: at most 60000");
    return d.makeModel();
}

}  // namespace fwsim
