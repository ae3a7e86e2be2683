/*
 * Turns a scenario's parameters into a test node model. It starts from a TestNode with its
 * defaults and passes the current field as the fallback, so a parameter left out keeps the
 * default. Limits are checked as the fields fill up, and the finished description goes to
 * makeModel.
 */
#include "fwsim/devices/testnode/TestNodeFactory.h"

#include "fwsim/devices/testnode/TestNodeModel.h"

namespace fwsim {

namespace {
// max_rec codes above 14 are reserved in the bus options.
constexpr UInt32 kLargestMaxRec = 14;
// The unit keys of the KSV device ("ksv"): a test node never names its plug-in.
constexpr UInt32 kKsvTarnVendor = 0x4C7E15;
constexpr UInt32 kKsvTarnModel = 0xF00007;
}

std::unique_ptr<DeviceModel> makeTestNodeFromParams(const ModelParams& params, Speed speed) {
    TestNode d;
    d.speed = speed;
    d.maxRec = params.integer("maxRec", d.maxRec);
    if (d.maxRec > kLargestMaxRec) params.fail("maxRec: expected an integer from 0 to 14");
    d.contender = params.flag("contender", d.contender);
    d.vendorId = static_cast<UInt32>(params.hex("vendorId", d.vendorId));
    d.vendorName = params.text("vendorName", d.vendorName);
    d.modelId = static_cast<UInt32>(params.hex("modelId", d.modelId));
    d.modelName = params.text("modelName", d.modelName);
    d.tarnVendor = static_cast<UInt32>(params.hex("tarnVendor", d.tarnVendor));
    d.tarnModel = static_cast<UInt32>(params.hex("tarnModel", d.tarnModel));
    for (UInt32 id : {d.vendorId, d.modelId, d.tarnVendor, d.tarnModel})
        if (id > 0xFFFFFF) params.fail("vendor and model ids are 24-bit values");
    // Both keys have to match before the pair is refused. The default vendor 0x4C7E15 is the KSV
    // vendor too, so the model alone tells them apart, and the default 0x00F0FF passes.
    if (d.tarnVendor == kKsvTarnVendor && d.tarnModel == kKsvTarnModel)
        params.fail("tarnModel: 0xF00007 names the KSV device's plug-in; a test node keeps its own");
    d.claimAtReset = params.choice("claimAtReset", {"clear", "keep"}, "clear") == "keep" ? ClaimAtReset::Keep
                                                                                        : ClaimAtReset::Clear;
    d.coreVersion = params.integer("coreVersion", d.coreVersion);
    return d.makeModel();
}

}  // namespace fwsim
