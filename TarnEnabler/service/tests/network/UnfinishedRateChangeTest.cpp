// A device of the HB7 family whose last rate change did not finish: a bus reset came between the writes of the LQ6
// chip's receive streams and of its PLL, and the program that made the change ended before it heard of the reset
// (a power cut leaves the chips so as well). The receive streams run at the new rate, the PLL and the transmitter,
// whose rate the device reports, at the old one. The next program reads such a device like any other: it lists it,
// writes the network's configuration, and the device then runs at one rate, its transmitter's. Judged from the
// chip's registers.
#include <ostream>
#include <string>
#include <vector>

#include "ServiceNetworkFixture.h"
#include "fwsim/bus/Faults.h"
#include "fwsim/devices/hb7/HB7DeviceModel.h"
#include "fwsim/devices/hb7/HB7DeviceRegisterMap.h"

using namespace fwsim;

namespace tarn_test {
namespace {

// The LQ6 registers a rate change writes: the transmitter's rate and its high-rate flag, the receive FIFOs' rates
// and the receive side's high-rate flag, the PLL's range (1 below 48 kHz and at it, 3 above).
constexpr UInt32 kTxHighRate = 48;
constexpr UInt8 kTxHighRateBit = 0x08;
constexpr UInt32 kTxRate = 53;
constexpr UInt32 kRxHighRate = 80;
constexpr UInt8 kRxHighRateBit = 0x40;
constexpr UInt32 kPLL = 100;
constexpr UInt8 kVCOBits = 0x03;
constexpr UInt8 kVCOSingleRate = 1;
constexpr UInt8 kVCODoubleRate = 3;
constexpr UInt32 kFirstFifoRate = 259;
constexpr UInt32 kFifoStride = 8;
constexpr UInt32 kFifos = 32;

// What the chip's registers say of its rates.
struct ChipRates {
    UInt8 transmitter = 0;
    std::vector<UInt8> receivers;  // by FIFO
    bool transmitterHigh = false;
    bool receiversHigh = false;
    UInt8 vco = 0;

    bool oneRate() const {
        for (UInt8 receiver : receivers)
            if (receiver != transmitter) return false;
        return receiversHigh == transmitterHigh && vco == (transmitterHigh ? kVCODoubleRate : kVCOSingleRate);
    }
};

std::ostream& operator<<(std::ostream& out, const ChipRates& rates) {
    out << "transmitter " << unsigned{rates.transmitter} << (rates.transmitterHigh ? " high" : "") << ", receivers";
    for (UInt8 receiver : rates.receivers) out << ' ' << unsigned{receiver};
    return out << (rates.receiversHigh ? " high" : "") << ", VCO " << unsigned{rates.vco};
}

struct Change {
    const char* family;
    HB7Device (*device)();
    UInt32 from;
    UInt32 to;
};

void PrintTo(const Change& change, std::ostream* out) {
    *out << change.family << ' ' << change.from << " to " << change.to;
}

const Change kChanges[] = {
    {"QD4", [] { return HB7Device::qd4(); }, 44100, 96000},
    {"QD4", [] { return HB7Device::qd4(); }, 96000, 48000},
    {"RJ6", [] { return HB7Device::rj6(); }, 48000, 88200},
    {"ZK16", [] { return HB7Device::zk16(); }, 44100, 96000},
};

class UnfinishedRateChange : public ServiceNetworkFixture, public ::testing::WithParamInterface<Change> {
protected:
    HB7DeviceModel& chip() { return net().hb7(1); }
    ChipRates chipRates() {
        ChipRates rates;
        rates.transmitter = chip().lq6Register(0, kTxRate);
        for (UInt32 fifo = 0; fifo < kFifos; ++fifo)
            rates.receivers.push_back(chip().lq6Register(0, kFirstFifoRate + fifo * kFifoStride));
        rates.transmitterHigh = (chip().lq6Register(0, kTxHighRate) & kTxHighRateBit) != 0;
        rates.receiversHigh = (chip().lq6Register(0, kRxHighRate) & kRxHighRateBit) != 0;
        rates.vco = chip().lq6Register(0, kPLL) & kVCOBits;
        return rates;
    }
};

TEST_P(UnfinishedRateChange, LeavesADeviceTheNextProgramReadsAndRunsAtOneRate) {
    const Change change = GetParam();
    HB7Device description = change.device();
    description.guid = kGuidA;
    start(SimNetwork::withComputerAnd(description));
    ASSERT_NE(device(kGuidA), nullptr);
    device(kGuidA)->setSampleRate(change.from);
    ASSERT_EQ(device(kGuidA)->getSampleRate(), change.from);

    // The change to the other rate range is cut short right before the PLL is written; the program ends there.
    net().faults().add(FaultRule::resetBefore().onNode(kGuidA).at(hb7dev::lq6Register(0, kPLL)));
    EXPECT_NE(failureOf([&] { device(kGuidA)->setSampleRate(change.to); }), 0);
    serviceGoes();
    ASSERT_FALSE(chipRates().oneRate()) << chipRates();

    anotherServiceStarts();
    ASSERT_NE(device(kGuidA), nullptr);
    std::string text;
    EXPECT_EQ(failureOf([&] { service().getConfiguration(text); }), 0);
    EXPECT_TRUE(chipRates().oneRate()) << chipRates();
    EXPECT_EQ(device(kGuidA)->getSampleRate(), change.from);
}

INSTANTIATE_TEST_SUITE_P(Families, UnfinishedRateChange, ::testing::ValuesIn(kChanges),
                         [](const ::testing::TestParamInfo<Change>& change) {
                             return std::string(change.param.family) + "From" + std::to_string(change.param.from) +
                                    "To" + std::to_string(change.param.to);
                         });

}  // namespace
}  // namespace tarn_test
