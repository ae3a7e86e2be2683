#include "fwsim/devices/hb7/HB7DeviceFactory.h"

#include "fwsim/devices/hb7/HB7Device.h"

namespace fwsim {

namespace {
constexpr UInt32 kLargestMaxRec = 14;  // max_rec codes above 14 are reserved in the bus options
constexpr UInt32 kMaxLQ6 = 4;
constexpr std::size_t kVersionTextBytes = 64;
}  // namespace

std::unique_ptr<DeviceModel> makeHB7FromParams(const ModelParams& params, Speed speed) {
    // A profile sets the board's facts; the keys below still override them. Every profile is a VTR05 board with
    // one LQ6 and its model's unit keys: a QD4 with its output port, switch and firmware, a WV9 board with its
    // word-clock byte, an RJ6 with its byte output port and firmware, the ZK16 card with its mode switch.
    const std::string profile = params.choice("profile", {"hb7", "zk16", "qd4", "wv9", "rj6"}, "hb7");
    HB7Device d = profile == "qd4"    ? HB7Device::qd4()
                  : profile == "rj6"  ? HB7Device::rj6()
                  : profile == "wv9"  ? HB7Device::wv9()
                  : profile == "zk16" ? HB7Device::zk16(params.choice("modeSwitch", {"zk16", "zk8"}, "zk16") == "zk16")
                                      : HB7Device{};
    d.speed = speed;
    const std::string board = params.choice("board", {"drq3", "vtr04", "vtr05"}, "vtr05");
    d.board = board == "drq3" ? HB7Board::DRQ3 : board == "vtr04" ? HB7Board::VTR04 : HB7Board::VTR05;
    d.lq6Count = params.integer("lq6Count", d.board == HB7Board::VTR05 ? d.lq6Count : 0);
    if (profile != "hb7" && (d.board != HB7Board::VTR05 || d.lq6Count != 1))
        params.fail("profile " + profile + ": the device is a vtr05 board with one LQ6");
    if (d.lq6Count > kMaxLQ6) params.fail("lq6Count: expected an integer from 0 to 4");
    if (d.lq6Count > 0 && d.board != HB7Board::VTR05) params.fail("lq6Count: LQ6 chips come only on vtr05 boards");
    d.maxRec = params.integer("maxRec", d.maxRec);
    if (d.maxRec > kLargestMaxRec) params.fail("maxRec: expected an integer from 0 to 14");
    d.vendorId = static_cast<UInt32>(params.hex("vendorId", d.vendorId));
    d.vendorName = params.text("vendorName", d.vendorName);
    d.modelId = static_cast<UInt32>(params.hex("modelId", d.modelId));
    d.modelName = params.text("modelName", d.modelName);
    d.tarnVendor = static_cast<UInt32>(params.hex("tarnVendor", d.tarnVendor));
    d.tarnModel = static_cast<UInt32>(params.hex("tarnModel", d.tarnModel));
    for (UInt32 id : {d.vendorId, d.modelId, d.tarnVendor, d.tarnModel})
        if (id > 0xFFFFFF) params.fail("vendor and model ids are 24-bit values");
    d.versionText = params.text("versionText", d.versionText);
    if (d.versionText.size() > kVersionTextBytes) params.fail("versionText: at most 64 characters");
    if (d.wv9Host) d.wv9Host = wv9HostFromParams(params, *d.wv9Host);
    if (!params.error().empty()) d.lq6Count = 0;  // keep the model buildable; the loader reports the fault
    return d.makeModel();
}

}  // namespace fwsim
