/*
 * Builds a KSV device model from scenario parameters. It starts from the defaults of KsvDevice,
 * replaces the fields whose keys are given, checks those with a bounded encoding, and lets the
 * finished description make the model. The speed comes from the caller, and the GUID stays 0 for
 * the network builder to pick.
 */
#include "fwsim/devices/ksv/KsvFactory.h"

#include <iterator>

#include "fwsim/devices/ksv/KsvModel.h"
#include "fwsim/devices/ksv/KsvPlugLayouts.h"

namespace fwsim {

namespace {
// max_rec codes above 14 are reserved in the bus options; the link speed code has three bits.
constexpr UInt32 kLargestMaxRec = 14;
constexpr UInt32 kLargestLinkSpeedCode = 7;
}  // namespace

std::unique_ptr<DeviceModel> makeKsvFromParams(const ModelParams& params, Speed speed) {
    KsvDevice d;
    d.speed = speed;
    d.maxRec = params.integer("maxRec", d.maxRec);
    // The code is an exponent: 8 means blocks of 2^9 = 512 bytes, and 14 means 32768.
    if (d.maxRec > kLargestMaxRec) params.fail("maxRec: expected an integer from 0 to 14");
    // Without the key the optional stays empty, which makes the code follow the device's speed; a
    // numeric fallback would lose that link.
    if (params.has("linkSpeedCode")) {
        d.linkSpeedCode = params.integer("linkSpeedCode", 0);
        if (*d.linkSpeedCode > kLargestLinkSpeedCode) params.fail("linkSpeedCode: expected an integer from 0 to 7");
    }
    d.contender = params.flag("contender", d.contender);
    d.vendorName = params.text("vendorName", d.vendorName);
    d.modelName = params.text("modelName", d.modelName);
    d.largestAcceptedBlock = params.integer("largestAcceptedBlock", d.largestAcceptedBlock);
    d.transporterMode = params.integer("transporterMode", d.transporterMode);
    d.currentPlugLayout = params.integer("currentPlugLayout", d.currentPlugLayout);
    d.plugLayouts = params.integer("plugLayouts", d.plugLayouts);
    // The value selects a row of the layout table, so the bound follows the table's size; the
    // message's wording has to be kept in step by hand.
    if (d.plugLayouts >= std::size(ksv::kPlugLayoutSets)) params.fail("plugLayouts: expected 0 or 1");
    d.nickname = params.text("nickname", d.nickname);
    d.firmwareRevision = params.text("firmwareRevision", d.firmwareRevision);
    d.transmissionMode = params.integer("transmissionMode", d.transmissionMode);
    d.transmissionModesSupported = params.integer("transmissionModesSupported", d.transmissionModesSupported);
    d.maxTxSytOffset = params.integer("maxTxSytOffset", d.maxTxSytOffset);
    d.maxRxSytOffset = params.integer("maxRxSytOffset", d.maxRxSytOffset);
    d.rxTargetPhase = params.integer("rxTargetPhase", d.rxTargetPhase);
    d.rxPhaseTolerance = params.integer("rxPhaseTolerance", d.rxPhaseTolerance);
    // Not limited to 63, because a larger value has a meaning: the transmitting ports ship without
    // a channel.
    d.firstOutputChannel = params.integer("firstOutputChannel", d.firstOutputChannel);
    d.rebootMs = params.integer("rebootMs", d.rebootMs);
    d.factoryBusyReads = params.integer("factoryBusyReads", d.factoryBusyReads);
    d.banks = params.integer("banks", d.banks);
    if (d.banks > 1) params.fail("banks: expected 0 or 1");
    d.plugAttribute = params.integer("plugAttribute", d.plugAttribute);
    // The attribute fills bits 31-16 of a register, so 0xFFFF is the most that fits.
    if (d.plugAttribute > 0xFFFF) params.fail("plugAttribute: expected a 16-bit integer");
    return d.makeModel();
}

}  // namespace fwsim
