/*
 * Simulates the board by mapping its registers into the node's address space in install, most of
 * them as plain memory, a few as ranges that act when read or written. Bus requests and the
 * accessors share those ranges through the pointers kept here, so install has to come before any
 * other call that uses them. What the node sends is worked out on demand from TX control, the LQ5
 * output channel and the bandwidth request. Accessors lock the bus mutex and transmitting nests
 * them, so that mutex must be recursive.
 */
#include "fwsim/devices/vtr08/VTR08DeviceModel.h"

#include <cstring>
#include <functional>
#include <optional>
#include <stdexcept>

#include "fwsim/bus/Bus.h"
#include "fwsim/bus/Transaction.h"
#include "fwsim/devices/TarnDevice.h"
#include "fwsim/devices/vtr08/VTR08RegisterMap.h"
#include "fwsim/rom/RomDescription.h"

namespace fwsim {

using namespace vtr08;

namespace {

}  // namespace

// The LQ5's registers: plain bytes, except that the word-clock difference registers show the period the block
// measures.
class VTR08DeviceModel::LQ5Registers : public MemoryRange {
public:
    LQ5Registers() : MemoryRange(kLQ5Registers) {}
    IOReturn read(UInt64 offset, UInt32 length, UInt8* out) override {
        const UInt16 period = measuredPeriod();
        // The period is stored as 12 bits over two registers: 0x1A3 gives 0x1A in the high one and
        // 3 in the low nibble of the other, whose upper nibble is kept. Bits above the twelfth are
        // lost. Both are refreshed before the base class copies the bytes out, so the reader gets
        // the present period.
        bytes()[kWCKIDifferenceHigh] = static_cast<UInt8>(period >> 4);
        bytes()[kWCKIDifferenceLow] = static_cast<UInt8>((bytes()[kWCKIDifferenceLow] & 0xF0) | (period & 0x0F));
        return MemoryRange::read(offset, length, out);
    }
    // Once set, this replaces the period derived from the output rate, and a reboot does not clear
    // it.
    std::optional<UInt16> givenPeriod;

private:
    UInt16 measuredPeriod() const {
        if (givenPeriod) return *givenPeriod;
        // The mask keeps the table index within 0 to 7, whatever byte was written to the register.
        const UInt32 rate = kFDFRates[bytes()[kOutputFDF] & 0x07];
        return static_cast<UInt16>(kMasterClockHz / rate);
    }
};

// A quadlet of sticky error bits that the firmware sets and every read hands over and clears.
class VTR08DeviceModel::ErrorRegister : public RegisterRange {
public:
    IOReturn read(UInt64 offset, UInt32 length, UInt8* out) override {
        UInt8 bytes[4];
        storeBig32(bytes, bits);
        std::memcpy(out, bytes + offset, length);
        // Cleared only after the copy. Reading a single byte clears all 32 bits too.
        bits = 0;
        return kIOReturnSuccess;
    }
    UInt32 bits = 0;
};

// RESET_START: any quadlet written restarts the CPU.
class VTR08DeviceModel::ResetStart : public RegisterRange {
public:
    explicit ResetStart(std::function<void()> reboot) : m_reboot(std::move(reboot)) {}
    IOReturn write(UInt64, const UInt8*, UInt32 length) override {
        // A write of another length is refused before the callback runs, so it does not restart
        // anything.
        if (length != 4) return kIOFireWireTypeError;
        m_reboot();
        return kIOReturnSuccess;
    }

private:
    std::function<void()> m_reboot;
};

std::unique_ptr<DeviceModel> VTR08Device::makeModel() const { return std::make_unique<VTR08DeviceModel>(*this); }

VTR08DeviceModel::VTR08DeviceModel(VTR08Device description) : m_description(std::move(description)) {}

void VTR08DeviceModel::install(Node& node, Bus& bus) {
    m_node = &node;
    m_bus = &bus;
    const VTR08Device& d = m_description;
    node.setContender(d.contender);

    RomDescription rom = tarnDeviceRom({node.guid(), d.maxRec, static_cast<UInt32>(d.speed), kVendorId, d.vendorName,
                                        d.model, d.modelName, kVendorId, kTransporterModel});
    // The unit directory carries the vendor and model as well, since the transporter tells the
    // VTR08 models apart by the unit's model id. The ROM description must already contain a unit
    // here.
    rom.units[0].vendorId = kVendorId;
    rom.units[0].modelId = d.model;
    node.setConfigRom(buildConfigRom(rom));

    AddressSpace& space = node.space();
    auto map = std::make_shared<MemoryRange>(kAddressMapBytes, false);
    for (std::size_t i = 0; i < 4; ++i) {
        map->setQuadlet(8 * i, kSpaces[i].offset);
        // The boot space's size comes from the description, not the table, so that the map
        // announces just what is backed below.
        map->setQuadlet(8 * i + 4, i == kBootSpace ? d.bootSize : kSpaces[i].size);
    }
    space.map(kAddressMapBase, kAddressMapBytes, map, "address map");
    // With size 0 nothing is mapped and m_boot stays null, which bootBytes and setBootBytes check
    // for.
    if (d.bootSize > 0) m_boot = space.mapMemory(bootAddress(0), d.bootSize, "boot parameters");
    space.mapMemory(spaceAddress(kAppSpace, 0), kSpaces[kAppSpace].size, "application space");

    m_lq5 = std::make_shared<LQ5Registers>();
    space.map(lq5Address(0), kLQ5Registers, m_lq5, "LQ5 registers");
    for (const RegisterValue& r : kPowerOnLQ5) m_lq5->bytes()[r.reg] = r.value;
    m_rxDelay = space.mapMemory(kRxDelayOffset, kRxDelayOffsetBytes, "receive delay offsets");
    for (UInt32 k = 0; k < kRxDelayOffsetBytes / 2; ++k) {
        // Each offset is two bytes, high byte first. The cast to 16 bits comes before the shift,
        // so a delay of -2 would be stored as 0xFF, 0xFE.
        m_rxDelay->bytes()[2 * k] = static_cast<UInt8>(static_cast<UInt16>(kPowerOnRxDelay) >> 8);
        m_rxDelay->bytes()[2 * k + 1] = static_cast<UInt8>(kPowerOnRxDelay);
    }
    m_txControl = space.mapMemory(kTxControl, 1, "TX control");
    m_error = std::make_shared<ErrorRegister>();
    space.map(kErrorRegister, 4, m_error, "error register");
    auto version = std::make_shared<MemoryRange>(kFirmwareVersionBytes, false);
    // Copies no more than the block holds; a text that fills all 16 bytes has no terminating zero.
    std::memcpy(version->bytes().data(), d.version.data(), std::min<std::size_t>(d.version.size(), kFirmwareVersionBytes));
    space.map(kFirmwareVersion, kFirmwareVersionBytes, version, "firmware version");
    space.map(kResetStart, 4, std::make_shared<ResetStart>([this] { reboot(); }), "RESET_START");

    m_enabler = std::make_shared<ClaimRegister>();
    m_inputPort = std::make_shared<ClaimRegister>();
    space.map(tarnRegister(kEnablerAddress), 8, m_enabler, "enabler address");
    space.map(tarnRegister(kInputPortAddress), 8, m_inputPort, "input-port address");
    m_mode = space.mapMemory(tarnRegister(kTransporterMode), 4, "transporter mode");
    // This range begins at kBandwidthRequest, so positions inside it are counted from that
    // register, not from the start of the Tarn space.
    m_requests = space.mapMemory(tarnRegister(kBandwidthRequest), kRequestBytes, "stream requests");
    // No channel requested at power-on.
    m_requests->bytes()[kChannelRequest - kBandwidthRequest] = 0xFF;
    m_requests->bytes()[kChannelRequest - kBandwidthRequest + 1] = 0xFF;
}

void VTR08DeviceModel::freeClaims() {
    m_enabler->set(kFreeAddress);
    m_inputPort->set(kFreeAddress);
}

// TX control is left as it is, so a running stream goes on after a bus reset; only the claims have
// to be made anew.
void VTR08DeviceModel::busReset(UInt32) { freeClaims(); }

std::vector<Transmission> VTR08DeviceModel::transmitting() const {
    std::lock_guard lock(m_bus->mutex());  // the registers as one moment shows them
    const UInt8 channel = lq5Register(kOutputChannel);
    // Both the running bit and the channel's valid bit are needed. The channel is the one set in
    // the LQ5, not the one in the channel request register, and a bandwidth of 0 does not stop the
    // stream from being listed.
    if ((txControl() & kTxControlRunning) == 0 || (channel & kOutputChannelValid) == 0) return {};
    return {{static_cast<UInt8>(channel & kOutputChannelBits), bandwidthRequest()}};
}

// Drops the claims and stops the stream. LQ5 registers, boot parameters and stream requests keep
// their contents.
void VTR08DeviceModel::reboot() {
    ++m_rebootCount;
    freeClaims();
    m_txControl->bytes()[0] = 0;
}

UInt8 VTR08DeviceModel::lq5Register(UInt32 reg) const {
    std::lock_guard lock(m_bus->mutex());
    // Takes the stored byte without the refresh in LQ5Registers::read, so the difference registers
    // may show an earlier period here. An index past the end throws std::out_of_range.
    return m_lq5->bytes().at(reg);
}

void VTR08DeviceModel::setLQ5Register(UInt32 reg, UInt8 value) {
    std::lock_guard lock(m_bus->mutex());
    m_lq5->bytes().at(reg) = value;
}

std::vector<UInt8> VTR08DeviceModel::bootBytes(UInt32 offset, UInt32 count) const {
    std::lock_guard lock(m_bus->mutex());
    // Widened to 64 bits before adding: in 32 bits, offset 0xFFFFFFFF plus count 2 would wrap to 1
    // and pass the check.
    if (!m_boot || UInt64{offset} + count > m_boot->bytes().size()) throw std::out_of_range("beyond the boot space");
    const auto from = m_boot->bytes().begin() + offset;
    return {from, from + count};
}

void VTR08DeviceModel::setBootBytes(UInt32 offset, const std::vector<UInt8>& bytes) {
    std::lock_guard lock(m_bus->mutex());
    // Tested before the copy, so a write that does not fit changes nothing.
    if (!m_boot || UInt64{offset} + bytes.size() > m_boot->bytes().size())
        throw std::out_of_range("beyond the boot space");
    std::copy(bytes.begin(), bytes.end(), m_boot->bytes().begin() + offset);
}

void VTR08DeviceModel::setWordClockPeriod(UInt16 period) {
    std::lock_guard lock(m_bus->mutex());
    m_lq5->givenPeriod = period;
}

std::vector<UInt8> VTR08DeviceModel::rxDelayOffsets() const {
    std::lock_guard lock(m_bus->mutex());
    return m_rxDelay->bytes();
}

UInt8 VTR08DeviceModel::txControl() const {
    std::lock_guard lock(m_bus->mutex());
    return m_txControl->bytes()[0];
}

void VTR08DeviceModel::setTxControl(UInt8 value) {
    std::lock_guard lock(m_bus->mutex());
    m_txControl->bytes()[0] = value;
}

void VTR08DeviceModel::raiseErrorBits(UInt32 bits) {
    std::lock_guard lock(m_bus->mutex());
    // Bits add up until a read takes them: raising 0x1 and then 0x4 reads as 0x5.
    m_error->bits |= bits;
}

UInt32 VTR08DeviceModel::transporterMode() const {
    std::lock_guard lock(m_bus->mutex());
    return m_mode->quadlet(0);
}

UInt16 VTR08DeviceModel::bandwidthRequest() const {
    std::lock_guard lock(m_bus->mutex());
    return static_cast<UInt16>(m_requests->quadlet(0) >> 16);
}

UInt16 VTR08DeviceModel::channelRequest() const {
    std::lock_guard lock(m_bus->mutex());
    // The register's two bytes are the upper half of the quadlet read there; 0xFFFF means no
    // channel is requested.
    return static_cast<UInt16>(m_requests->quadlet(kChannelRequest - kBandwidthRequest) >> 16);
}

UInt64 VTR08DeviceModel::enablerAddress() const {
    std::lock_guard lock(m_bus->mutex());
    return m_enabler->value();
}

void VTR08DeviceModel::setEnablerAddress(UInt64 address) {
    std::lock_guard lock(m_bus->mutex());
    m_enabler->set(address);
}

}  // namespace fwsim
