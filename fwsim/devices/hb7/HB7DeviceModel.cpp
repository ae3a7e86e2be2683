/*
 * Builds an HB7-family device as register ranges in a node's address space and gives tests access
 * to them. install() maps the ranges and sets their power-up contents; from then on bus
 * transactions reach the ranges directly, and the accessors here read or change the same bytes
 * under the bus lock. Ranges with behaviour of their own override write(), while the model's own
 * changes go to bytes() and bypass that behaviour. A write of the reboot key leads back into
 * reboot(), which stops transmission, may replay the init table from the boot parameters and
 * resets the bus.
 */
#include "fwsim/devices/hb7/HB7DeviceModel.h"

#include <cstring>
#include <functional>
#include <stdexcept>

#include "fwsim/bus/Bus.h"
#include "fwsim/devices/TarnDevice.h"
#include "fwsim/devices/hb7/HB7DeviceRegisterMap.h"
#include "fwsim/devices/hb7/QD4Ranges.h"
#include "fwsim/devices/hb7/MeasuringLQ6Range.h"
#include "fwsim/rom/RomDescription.h"

namespace fwsim {

using namespace hb7dev;

namespace {

// The Tarn unit's identity: the maker's specifier id with the version that marks a Tarn device.

// An address nothing answers on the DRQ3 board: all ones, writes dropped.
class UnpopulatedRange : public RegisterRange {
public:
    IOReturn read(UInt64, UInt32 length, UInt8* out) override {
        std::memset(out, 0xFF, length);
        return kIOReturnSuccess;
    }
    IOReturn write(UInt64, const UInt8*, UInt32) override { return kIOReturnSuccess; }
};

// An output port whose bit 3 shows the word-clock role: set while the slave bit 2 is set.
class RoleOutputPortRange : public MemoryRange {
public:
    RoleOutputPortRange() : MemoryRange(1) {}
    // The written bit 3 is ignored and derived from bit 2 instead: 0x04 is stored as 0x0C, and
    // 0x08 as 0x00. Any other offset or length is left to MemoryRange to judge.
    IOReturn write(UInt64 offset, const UInt8* data, UInt32 length) override {
        if (offset != 0 || length != 1) return MemoryRange::write(offset, data, length);
        bytes()[0] = (data[0] & kOutputPortSlave) != 0 ? static_cast<UInt8>(data[0] | kOutputPortNotMaster)
                                                       : static_cast<UInt8>(data[0] & ~kOutputPortNotMaster);
        return kIOReturnSuccess;
    }
};

// A model's board: one LQ6 chip (the default), the model's id as its own and as the unit key, its name with
// version 1.0, and its firmware.
HB7Device modelBoard(UInt32 model, const char* name, std::span<const firmware::PowerUpRegister> powerUp) {
    // The span only refers to the register table, so the table has to outlive the description; the
    // tables passed below are constants with static storage.
    HB7Device d;
    d.modelId = model;
    d.tarnModel = model;
    d.modelName = name;
    d.versionText = std::string(name) + " 1.0";
    d.firmwarePowerUp = powerUp;
    return d;
}

}  // namespace

// The TX control byte: the firmware shows what it was last told, unless a test holds it at its state (a
// firmware that never starts or stops transmitting).
class HB7DeviceModel::TxControlRange : public MemoryRange {
public:
    TxControlRange() : MemoryRange(4) {}
    // While held, a write is acknowledged but dropped, so the host sees success and an unchanged
    // byte. setTxControl() and reboot() write to bytes() and are not held back.
    IOReturn write(UInt64 offset, const UInt8* data, UInt32 length) override {
        return held ? kIOReturnSuccess : MemoryRange::write(offset, data, length);
    }
    bool held = false;
};

// Memory whose write at offset 0 of the reboot key restarts the CPU.
class HB7DeviceModel::CPURegisters : public MemoryRange {
public:
    // The key register is filled in advance so that a computer can read the key and write it back
    // to the control register.
    explicit CPURegisters(std::function<void()> reboot) : MemoryRange(kCPURegisters.bytes), m_reboot(std::move(reboot)) {
        setQuadlet(kCPURebootKey, kRebootKeyValue);
    }
    IOReturn write(UInt64 offset, const UInt8* data, UInt32 length) override {
        // Compares with what the key register holds at this moment. A match restarts at once,
        // inside the bus write, and the value is not stored in the control register; anything else
        // is an ordinary memory write.
        if (offset == kCPUControl && length == 4 && loadBig32(data) == quadlet(kCPURebootKey)) {
            m_reboot();
            return kIOReturnSuccess;
        }
        return MemoryRange::write(offset, data, length);
    }

private:
    std::function<void()> m_reboot;
};

// Every write counts as one identify request.
class HB7DeviceModel::IdentifyRegister : public MemoryRange {
public:
    // The counter belongs to the model and is held by reference, so the model must outlive this
    // range.
    explicit IdentifyRegister(UInt32& count) : MemoryRange(4), m_count(count) {}
    IOReturn write(UInt64 offset, const UInt8* data, UInt32 length) override {
        // Counted before the write is checked, so a write that MemoryRange refuses counts too.
        ++m_count;
        return MemoryRange::write(offset, data, length);
    }

private:
    UInt32& m_count;
};

HB7Device HB7Device::qd4() {
    HB7Device d = modelBoard(kQD4TarnModel, "QD4", firmware::kQD4PowerUp);
    d.quadletOutputPort = true;
    return d;
}

HB7Device HB7Device::wv9(WV9Host host) {
    HB7Device d = modelBoard(kWV9TarnModel, "WV9", firmware::kMIDILinePowerUp);
    // The presence of a host is what makes install() build the WV9 board.
    d.wv9Host = std::move(host);
    return d;
}

HB7Device HB7Device::zk16(bool modeSwitchZK16) {
    HB7Device d = modelBoard(kZK16Model, "ZK16", firmware::kMIDILinePowerUp);
    d.zk16Card = true;
    d.zk16ModeSwitch = modeSwitchZK16;
    return d;
}

HB7Device HB7Device::rj6() {
    HB7Device d = modelBoard(kRJ6TarnModel, "RJ6", firmware::kMIDILinePowerUp);
    // Makes install() choose RoleOutputPortRange for the port. The power-up value is stored
    // directly, not through its write(), so both role bits have to be given here.
    d.outputPortReportsRole = true;
    d.outputPortAtPowerUp = kOutputPortSlave | kOutputPortNotMaster;  // word-clock slave
    return d;
}

std::unique_ptr<DeviceModel> HB7Device::makeModel() const { return std::make_unique<HB7DeviceModel>(*this); }

HB7DeviceModel::HB7DeviceModel(HB7Device description) : m_description(std::move(description)) {
    // Runs before the limit check: on other boards any count becomes 0 and does not throw.
    if (m_description.board != HB7Board::VTR05) m_description.lq6Count = 0;
    if (m_description.lq6Count > kMaxLQ6) throw std::invalid_argument("an HB7 device has at most four LQ6 chips");
}

// The order matters: the boot parameters are mapped before the WV9 board reads them, the chips
// before powerUp() writes their registers, and the output port and status registers before the
// ZK16 settings change them.
void HB7DeviceModel::install(Node& node, Bus& bus) {
    m_node = &node;
    m_bus = &bus;
    const HB7Device& d = m_description;

    const RomDescription rom = tarnDeviceRom({node.guid(), d.maxRec, static_cast<UInt32>(d.speed), d.vendorId,
                                               d.vendorName, d.modelId, d.modelName, d.tarnVendor, d.tarnModel});

    AddressSpace& space = node.space();
    // Each space takes 8 bytes, its offset and then its size, so space 2 is described at bytes 16
    // and 20.
    auto map = std::make_shared<MemoryRange>(kAddressMapBytes, false);
    for (std::size_t i = 0; i < 4; ++i) {
        map->setQuadlet(8 * i, kSpaces[i].offset);
        map->setQuadlet(8 * i + 4, kSpaces[i].size);
    }
    space.map(kAddressMapBase, kAddressMapBytes, map, "address map");
    m_boot = space.mapMemory(spaceAddress(kBootSpace, 0), kSpaces[kBootSpace].size, "boot parameters");
    // A WV9 board makes its ROM from the common description and the boot parameter bytes, and
    // later shares that same memory range; other devices publish the description as it is.
    if (d.wv9Host) {
        m_wv9 = std::make_unique<WV9Board>(*d.wv9Host);
        node.setConfigRom(m_wv9->buildRom(rom, m_boot->bytes()));
        m_wv9->install(node, bus, m_boot);
    } else {
        node.setConfigRom(buildConfigRom(rom));
    }
    space.mapMemory(spaceAddress(kAppSpace, 0), kSpaces[kAppSpace].size, "application space");

    // Core space.
    space.map(coreAddress(kCPURegisters.offset), kCPURegisters.bytes,
              std::make_shared<CPURegisters>([this] { reboot(); }), "CPU registers");
    m_hb7 = space.mapMemory(coreAddress(kHB7.offset), kHB7.bytes, "HB7 registers");
    // At power-up every receive stream reads the FIFO of its own number.
    for (UInt32 s = 0; s < kHB7AudioStreams; s += 2)
        m_hb7->bytes()[kHB7OutFifoTable + s / 2] = static_cast<UInt8>(s | ((s + 1) << 4));
    for (UInt32 chip = 0; chip < d.lq6Count; ++chip) {
        const UInt64 base = coreAddress(kLQ6Base + chip * kLQ6Stride);
        // Has to be the same condition as the powerUp() call below, because powerUp() casts each
        // chip to MeasuringLQ6Range.
        if (!d.firmwarePowerUp.empty()) {
            m_lq6[chip] = std::make_shared<MeasuringLQ6Range>(kLQ6Bytes);
            space.map(base, kLQ6Bytes, m_lq6[chip], "LQ6 registers (measuring)");
        } else {
            m_lq6[chip] = space.mapMemory(base, kLQ6Bytes, "LQ6 registers");
        }
        m_lq6[chip]->bytes()[kLQ6Presence] = kLQ6Revision;
        // One byte per stream here, while the HB7's table packs two: there streams 2 and 3 share
        // byte 1 as 0x32, the even stream in the low half.
        for (UInt32 s = 0; s < kLQ6RxStreams; ++s) m_lq6[chip]->bytes()[kLQ6OutFifoTable + s] = static_cast<UInt8>(s);
    }
    if (!d.firmwarePowerUp.empty()) powerUp(d.firmwarePowerUp);
    // The quadlet port takes precedence over the role-reporting one if a description asks for
    // both. refuseOutputPortLock() works only with the quadlet kind.
    if (d.quadletOutputPort) {
        m_outputPort = std::make_shared<QuadletOutputPortRange>();
        space.map(coreAddress(kOutputPort.offset), 4, m_outputPort, "output port (quadlet)");
    } else if (d.outputPortReportsRole) {
        m_outputPort = std::make_shared<RoleOutputPortRange>();
        space.map(coreAddress(kOutputPort.offset), kOutputPort.bytes, m_outputPort, "output port (reports role)");
    } else {
        m_outputPort = space.mapMemory(coreAddress(kOutputPort.offset), kOutputPort.bytes, "output port");
    }
    m_outputPort->bytes()[0] = d.outputPortAtPowerUp;
    auto version = std::make_shared<MemoryRange>(kVersionText.bytes, false);
    // Text longer than the register area is cut to fit, with no terminator added.
    std::memcpy(version->bytes().data(), d.versionText.data(), std::min<std::size_t>(d.versionText.size(), kVersionText.bytes));
    space.map(coreAddress(kVersionText.offset), kVersionText.bytes, version, "version text");
    // Both boards map the same two addresses, so an access reaches a range either way; on the DRQ3
    // that range reads all ones. The VTR boards' LED register also starts at 0xFF but keeps what
    // is written.
    if (d.board == HB7Board::DRQ3) {
        m_portLED = std::make_shared<UnpopulatedRange>();
        space.map(coreAddress(kExternalSRAM.offset), kExternalSRAM.bytes, std::make_shared<UnpopulatedRange>(),
                  "external SRAM (not populated)");
    } else {
        auto led = std::make_shared<MemoryRange>(kPortLED.bytes);
        led->bytes()[0] = 0xFF;
        m_portLED = led;
        space.mapMemory(coreAddress(kExternalSRAM.offset), kExternalSRAM.bytes, "external SRAM");
    }
    space.map(coreAddress(kPortLED.offset), kPortLED.bytes, m_portLED, "port LED");

    // Tarn space.
    m_enabler = std::make_shared<ClaimRegister>();
    m_inputPort = std::make_shared<ClaimRegister>();
    space.map(tarnRegister(kEnablerAddress), 8, m_enabler, "enabler address");
    space.map(tarnRegister(kInputPortAddress), 8, m_inputPort, "input-port address");
    m_mode = space.mapMemory(tarnRegister(kTransporterMode), 4, "transporter mode");
    // One quadlet per stream: the bandwidth request in the upper 16 bits, the channel request in
    // the lower.
    m_requests = space.mapMemory(tarnRegister(kFirstRequest), 4 * kRequestSlots, "stream requests");
    space.mapMemory(tarnRegister(kSerialDataOut), 4, "serial data out");
    space.map(tarnRegister(kIdentify), 4, std::make_shared<IdentifyRegister>(m_identifyCount), "identify");
    auto posted = std::make_shared<MemoryRange>(4, false);
    posted->setQuadlet(0, kPostedWriteOffsetValue);
    space.map(tarnRegister(kPostedWriteOffset), 4, posted, "posted-write partition offset");
    m_txControl = std::make_shared<TxControlRange>();
    space.map(tarnRegister(kTxControl), 4, m_txControl, "TX control");
    // Offsets inside this range count from kStatus, so the switch's position is passed as a
    // difference.
    m_status = std::make_shared<StatusRange>(kStatusBytes, kModelDependSwitch - kStatus, d.modelDependSwitch);
    space.map(tarnRegister(kStatus), kStatusBytes, m_status, "status registers");
    // Comes after powerUp() and the general output-port value, so these settings win. The card
    // needs at least one LQ6 chip, since chip 0 is written without a check.
    if (d.zk16Card) {
        m_outputPort->bytes()[0] = d.zk16ModeSwitch ? kOutputPortModeSwitch : 0;
        m_status->bytes()[kZKModeRegister - kStatus] = d.zk16ModeSwitch ? kZKModeZK16 : kZKModeZK8;
        m_lq6[0]->bytes()[kLQ6EWCKINormalize] = kLQ6NormalizeSingleSpeed;
        // In the ZK16 position all the DA lines, inputs and outputs, carry the four-per-line
        // format and the bit clocks are set to match; in the ZK8 position these registers keep
        // what they had.
        if (d.zk16ModeSwitch) {
            for (UInt32 n = 0; n < kLQ6DALines; ++n) {
                m_lq6[0]->bytes()[kLQ6DAFormatInput + n] = kLQ6FourPerLine;
                m_lq6[0]->bytes()[kLQ6DAFormatOutput + n] = kLQ6FourPerLine;
            }
            m_lq6[0]->bytes()[kLQ6ClockFlags] = kLQ6BitClocks;
        }
    }
}

// A firmware's setup at power-up: its registers, every receive FIFO at 48000 Hz, and the LQ6 measuring its clock.
void HB7DeviceModel::powerUp(std::span<const firmware::PowerUpRegister> registers) {
    // HB7 entries are applied once and LQ6 entries to every chip, so one table serves any chip
    // count. Register numbers index the bytes unchecked and have to lie inside the chip's range.
    for (const firmware::PowerUpRegister& r : registers)
        if (!r.lq6) m_hb7->bytes()[r.reg] = r.value;
    for (UInt32 chip = 0; chip < m_description.lq6Count; ++chip) {
        std::vector<UInt8>& lq6 = m_lq6[chip]->bytes();
        for (const firmware::PowerUpRegister& r : registers)
            if (r.lq6) lq6[r.reg] = r.value;
        // Registers 259, 267 and so on up to 259 + 31 x 8 = 507.
        for (UInt32 f = 0; f < firmware::kLQ6Fifos; ++f)
            lq6[firmware::kLQ6FifoFDF + f * firmware::kLQ6FifoStride] = firmware::kFDF48000;
        // Last, so that the measurement finds the frequency codes already set. The cast holds
        // because install() creates this type whenever a firmware table is given.
        static_cast<MeasuringLQ6Range&>(*m_lq6[chip]).measure();
    }
}

// A bus reset frees both claims; the computer claims again in the new generation.
void HB7DeviceModel::busReset(UInt32) {
    // Set directly, since the register refuses plain writes and a compare-and-swap would need the
    // current holder's value.
    static_cast<ClaimRegister&>(*m_enabler).set(kFreeAddress);
    static_cast<ClaimRegister&>(*m_inputPort).set(kFreeAddress);
    if (m_wv9) m_wv9->busReset();
}

std::vector<Transmission> HB7DeviceModel::transmitting() const { return transmitters(false); }

// A transmitter the firmware runs without a channel sends nothing, but what its request records was allocated for
// it, and the program that stops the firmware gives it back.
std::vector<Transmission> HB7DeviceModel::holding() const { return transmitters(true); }

// Stream 0 is the HB7's transmitter and stream n belongs to LQ6 chip n - 1, so a device with two
// chips has streams 0 to 2. The list is empty unless the TX control byte shows the device
// transmitting.
std::vector<Transmission> HB7DeviceModel::transmitters(bool withoutChannel) const {
    std::lock_guard lock(m_bus->mutex());  // the registers as one moment shows them
    std::vector<Transmission> out;
    if ((txControl() & kTxControlTransmitting) == 0) return out;
    for (UInt32 stream = 0; stream <= m_description.lq6Count; ++stream) {
        // These accessors take the bus lock again while this method holds it, so the bus mutex has
        // to be recursive.
        const UInt8 channel = stream == 0 ? hb7Register(kHB7TxChannel) : lq6Register(stream - 1, kLQ6TxChannel);
        const UInt16 units = bandwidthRequest(stream);
        // For holding(), a transmitter without a valid channel still counts if its bandwidth
        // request is not 0. The channel bits are reported as they stand, so they mean nothing on
        // their own in that case.
        if ((channel & kTxChannelValid) != 0 || (withoutChannel && units != 0))
            out.push_back({static_cast<UInt8>(channel & kTxChannelBits), units});
    }
    return out;
}

// Throws for other profiles instead of returning a null board.
WV9Board& HB7DeviceModel::wv9Board() const {
    if (!m_wv9) throw std::logic_error("fwsim: this HB7 device is not a WV9 board");
    return *m_wv9;
}

// The firmware restarts: transmitters stop, a valid init table is replayed, the claim is gone and the node's
// link resets the bus.
void HB7DeviceModel::reboot() {
    ++m_rebootCount;
    // Cleared before the replay, so a table that writes the TX control register has the last word.
    // Chip registers that the table does not name keep their values.
    m_txControl->bytes()[0] = 0;
    if (m_boot->quadlet(kBootInitTableValidity) == kInitTableValid) replayInitTable();
    // The claims are dropped before the bus resets, so nobody finds an old claim in the new
    // generation.
    busReset(0);
    m_bus->reset();
}

// The table's blocks: a header (0x00, address bits 47-24, width), then records (count, address bits 23-0, data)
// until the next 0x00; 0x00 0xFF 0xFF 0xFF ends the table. Each record's bytes go to the registers as the bus
// would write them; what does not fit the stored bytes or reaches no register is skipped and counted.
void HB7DeviceModel::replayInitTable() {
    // For example, 00 FF FF F0 04 sets the upper address to 0xFFFFF0000000. A following record 02
    // 00 05 08 AA BB writes AA BB to 0xFFFFF0000508, and the next record starts 6 bytes later.
    const std::vector<UInt8>& boot = m_boot->bytes();
    std::size_t at = kBootInitTable;
    const std::size_t end = boot.size();
    while (true) {
        // A table that runs off the end of the boot parameters counts as one fault. That includes
        // a record ending exactly at the end, since the inner loop then stops and comes back here.
        if (at + 4 > end) {
            ++m_replayFaults;
            return;
        }
        // A nonzero byte where a header should start also ends the replay, without a fault. The
        // end mark is tested first because it has 4 bytes, one fewer than a header.
        if (boot[at] != 0x00 || (boot[at + 1] == 0xFF && boot[at + 2] == 0xFF && boot[at + 3] == 0xFF)) return;
        if (at + 5 > end) {
            ++m_replayFaults;
            return;
        }
        const UInt64 high = (UInt64{boot[at + 1]} << 40) | (UInt64{boot[at + 2]} << 32) | (UInt64{boot[at + 3]} << 24);
        // Steps over the width byte too, which is not used: the record's count alone sets the size
        // of the write.
        at += 5;
        while (at < end && boot[at] != 0x00) {
            const UInt32 count = boot[at];
            // Checked before the address and data are read. Records already written stay in
            // effect.
            if (at + 4 + count > end) {
                ++m_replayFaults;
                return;
            }
            const UInt64 address =
                high | (UInt64{boot[at + 1]} << 16) | (UInt64{boot[at + 2]} << 8) | UInt64{boot[at + 3]};
            // The range's own write() is used, not bytes(), so read-only ranges and claim
            // registers refuse here as they do on the bus. A refused record adds a fault and the
            // replay goes on with the next.
            const auto hit = m_node->space().find(address, count);
            if (!hit || hit->range->write(address - hit->start, boot.data() + at + 4, count) != kIOReturnSuccess)
                ++m_replayFaults;
            at += 4 + count;
        }
    }
}

// Reads the stored byte without a bus transaction, and at() throws std::out_of_range for an offset
// beyond the range.
UInt8 HB7DeviceModel::byteAt(const std::shared_ptr<MemoryRange>& range, UInt32 offset) const {
    std::lock_guard lock(m_bus->mutex());
    return range->bytes().at(offset);
}

void HB7DeviceModel::setByteAt(const std::shared_ptr<MemoryRange>& range, UInt32 offset, UInt8 value) {
    std::lock_guard lock(m_bus->mutex());
    range->bytes().at(offset) = value;
}

UInt16 HB7DeviceModel::big16At(const std::shared_ptr<MemoryRange>& range, UInt32 offset) const {
    std::lock_guard lock(m_bus->mutex());
    return static_cast<UInt16>((range->bytes().at(offset) << 8) | range->bytes().at(offset + 1));
}

// Stores the upper byte first, as the bus sees it: 0x1234 becomes 12 34. The lock covers both
// bytes, so no transaction can see half a value.
void HB7DeviceModel::setBig16At(const std::shared_ptr<MemoryRange>& range, UInt32 offset, UInt16 value) {
    std::lock_guard lock(m_bus->mutex());
    range->bytes().at(offset) = static_cast<UInt8>(value >> 8);
    range->bytes().at(offset + 1) = static_cast<UInt8>(value);
}

UInt8 HB7DeviceModel::hb7Register(UInt32 r) const { return byteAt(m_hb7, r); }
void HB7DeviceModel::setHB7Register(UInt32 r, UInt8 value) { setByteAt(m_hb7, r, value); }

UInt8 HB7DeviceModel::lq6Register(UInt32 chip, UInt32 r) const {
    // Checked here because only the first lq6Count entries of m_lq6 are filled by install().
    if (chip >= m_description.lq6Count) throw std::out_of_range("no such LQ6 chip");
    return byteAt(m_lq6[chip], r);
}

void HB7DeviceModel::setLQ6Register(UInt32 chip, UInt32 r, UInt8 value) {
    if (chip >= m_description.lq6Count) throw std::out_of_range("no such LQ6 chip");
    setByteAt(m_lq6[chip], r, value);
}

UInt64 HB7DeviceModel::enablerAddress() const {
    std::lock_guard lock(m_bus->mutex());
    return static_cast<ClaimRegister&>(*m_enabler).value();
}

// Replaces the claim whoever holds it, without the compare-and-swap a computer on the bus has to
// use.
void HB7DeviceModel::setEnablerAddress(UInt64 address) {
    std::lock_guard lock(m_bus->mutex());
    static_cast<ClaimRegister&>(*m_enabler).set(address);
}

UInt16 HB7DeviceModel::transporterMode() const {
    return big16At(m_mode, 0);
}

// Reads the mode kept in the boot parameters, which is separate memory from the live register that
// transporterMode() reads.
UInt16 HB7DeviceModel::bootTransporterMode() const {
    return big16At(m_boot, kBootTransporterMode);
}

void HB7DeviceModel::setTransporterMode(UInt16 mode) {
    setBig16At(m_mode, 0, mode);
}

// Stream 2, for example, has its bandwidth at bytes 8-9 of the request area and its channel at
// bytes 10-11.
UInt16 HB7DeviceModel::bandwidthRequest(UInt32 stream) const {
    return big16At(m_requests, 4 * stream);
}

UInt16 HB7DeviceModel::channelRequest(UInt32 stream) const {
    return big16At(m_requests, 4 * stream + 2);
}

void HB7DeviceModel::setBandwidthRequest(UInt32 stream, UInt16 units) {
    setBig16At(m_requests, 4 * stream, units);
}

UInt8 HB7DeviceModel::txControl() const { return byteAt(m_txControl, 0); }
void HB7DeviceModel::setTxControl(UInt8 state) { setByteAt(m_txControl, 0, state); }
void HB7DeviceModel::holdTxControl(bool hold) { m_txControl->held = hold; }
// Takes the Tarn offset, not one inside the range. An offset below kStatus wraps to a huge number,
// and at() then throws.
void HB7DeviceModel::setStatusRegister(UInt32 offset, UInt8 value) { setByteAt(m_status, offset - kStatus, value); }

// Takes effect at the next reboot(), which replays the table only when this flag equals
// kInitTableValid.
void HB7DeviceModel::setInitTableValidity(UInt32 flag) {
    std::lock_guard lock(m_bus->mutex());
    m_boot->setQuadlet(kBootInitTableValidity, flag);
}

UInt32 HB7DeviceModel::initTableValidity() const {
    std::lock_guard lock(m_bus->mutex());
    return m_boot->quadlet(kBootInitTableValidity);
}

std::vector<UInt8> HB7DeviceModel::bootBytes(UInt32 offset, UInt32 length) const {
    std::lock_guard lock(m_bus->mutex());
    const auto& bytes = m_boot->bytes();
    // Compares by subtraction because offset + length could wrap in 32 bits: 0xFFFFFFF0 + 0x20
    // would come out as 0x10. An offset right at the end with length 0 gives an empty result.
    if (offset > bytes.size() || length > bytes.size() - offset) throw std::out_of_range("beyond the boot parameters");
    return {bytes.begin() + offset, bytes.begin() + offset + length};
}

void HB7DeviceModel::setBootBytes(UInt32 offset, const std::vector<UInt8>& bytes) {
    std::lock_guard lock(m_bus->mutex());
    auto& boot = m_boot->bytes();
    // The whole block is checked before the copy, so a refused call changes nothing.
    if (offset > boot.size() || bytes.size() > boot.size() - offset) throw std::out_of_range("beyond the boot parameters");
    std::copy(bytes.begin(), bytes.end(), boot.begin() + static_cast<std::ptrdiff_t>(offset));
}

UInt8 HB7DeviceModel::portLED() const {
    std::lock_guard lock(m_bus->mutex());
    UInt8 value = 0;
    // Goes through read() because on the DRQ3 board the range has no stored bytes and just answers
    // 0xFF.
    m_portLED->read(0, 1, &value);
    return value;
}

UInt8 HB7DeviceModel::outputPort() const { return byteAt(m_outputPort, 0); }

void HB7DeviceModel::refuseOutputPortLock(bool refuse) {
    // The cast tells the quadlet port from the other two kinds, which have no such setting, and
    // throws for them.
    auto* port = dynamic_cast<QuadletOutputPortRange*>(m_outputPort.get());
    if (port == nullptr) throw std::logic_error("fwsim: this device's output port takes no lock");
    std::lock_guard lock(m_bus->mutex());
    port->refuseLock = refuse;
}

// Changes the switch bit and keeps the rest of the port byte. The ZK mode register is left alone,
// so after this call it can differ from the switch.
void HB7DeviceModel::setModeSwitch(bool zk16) {
    const UInt8 port = byteAt(m_outputPort, 0);
    setByteAt(m_outputPort, 0,
              static_cast<UInt8>(zk16 ? port | kOutputPortModeSwitch : port & ~kOutputPortModeSwitch));
}

UInt8 HB7DeviceModel::zkModeRegister() const { return byteAt(m_status, kZKModeRegister - kStatus); }

void HB7DeviceModel::answerTransient(UInt64 address, FaultKind kind, UInt32 times) {
    std::lock_guard lock(m_bus->mutex());
    // Kinds other than BusReset are all answered as busy.
    FaultRule rule = kind == FaultKind::BusReset ? FaultRule::busReset() : FaultRule::busy();
    // The rule names the node by GUID, which stays the same when a bus reset renumbers the nodes.
    m_bus->faults().add(rule.onNode(m_node->guid()).at(address).repeat(times));
}

}  // namespace fwsim
