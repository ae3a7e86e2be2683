#include "fwsim/devices/vtr08/VTR08DeviceFactory.h"

#include "fwsim/devices/vtr08/VTR08DeviceModel.h"
#include "fwsim/devices/vtr08/VTR08RegisterMap.h"

namespace fwsim {

namespace {
// max_rec codes above 14 are reserved in the bus options.
constexpr UInt32 kLargestMaxRec = 14;
// The boot-parameter space is backed by memory; a few pages are plenty for the EEPROM area and the image.
constexpr UInt32 kLargestBootSize = 0x10000;
}  // namespace

std::unique_ptr<DeviceModel> makeVTR08FromParams(const ModelParams& params, Speed speed) {
    VTR08Device d;
    d.speed = speed;
    d.maxRec = params.integer("maxRec", d.maxRec);
    if (d.maxRec > kLargestMaxRec) params.fail("maxRec: expected an integer from 0 to 14");
    d.contender = params.flag("contender", d.contender);
    d.vendorName = params.text("vendorName", d.vendorName);
    d.modelName = params.text("modelName", d.modelName);
    d.model = params.integer("model", d.model);
    if (d.model > 0xFFFFFF) params.fail("model: the unit's model id is a 24-bit value");
    d.version = params.text("version", d.version);
    if (d.version.size() > vtr08::kFirmwareVersionBytes) params.fail("version: at most 16 characters");
    d.bootSize = params.integer("bootSize", d.bootSize);
    if (d.bootSize > kLargestBootSize || d.bootSize % 4 != 0)
        params.fail("bootSize: expected a multiple of 4 up to 65536");
    return d.makeModel();
}

}  // namespace fwsim
