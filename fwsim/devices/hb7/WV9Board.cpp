#include "fwsim/devices/hb7/WV9Board.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "fwsim/bus/Bus.h"
#include "fwsim/bus/Node.h"
#include "fwsim/bus/Transaction.h"
#include "fwsim/devices/TarnDevice.h"
#include "fwsim/devices/hb7/WV9BoardRegisterMap.h"
#include "PlatformClock.h"

namespace fwsim {

using namespace wv9dev;

namespace {

constexpr UInt8 kRequestConfiguration = 0xF8;

// IEEE 1212 textual descriptor leaf with room for kNameLeafTextBytes characters.
RomEntry nameLeaf(const std::string& name) {
    std::vector<UInt32> quadlets{0, 0};
    std::vector<UInt8> text(kNameLeafTextBytes, 0);
    std::copy_n(name.begin(), std::min<std::size_t>(name.size(), kNameLeafTextBytes), text.begin());
    for (std::size_t i = 0; i < text.size(); i += 4) quadlets.push_back(loadBig32(text.data() + i));
    return RomEntry::leafOf(kRomKeyTextualDescriptor, std::move(quadlets));
}

}  // namespace

// Bytes for the host: every byte of a write of 1 to 4 bytes.
class WV9Board::SerialDataOut : public MemoryRange {
public:
    explicit SerialDataOut(WV9Board& board) : MemoryRange(kDataOutBytes), m_board(board) {}
    IOReturn write(UInt64 offset, const UInt8* data, UInt32 length) override {
        for (UInt32 i = 0; i < length; ++i) m_board.receiveFromComputer(data[i]);
        return MemoryRange::write(offset, data, length);
    }

private:
    WV9Board& m_board;
};

// The quadlet whose key restarts the board into its setup program.
class WV9Board::RebootKey : public MemoryRange {
public:
    explicit RebootKey(WV9Board& board) : MemoryRange(4), m_board(board) {}
    IOReturn write(UInt64 offset, const UInt8* data, UInt32 length) override {
        if (offset == 0 && length == 4 && loadBig32(data) == kRebootSetupProgramKey) {
            ++m_board.m_setupRestarts;
            m_board.restart(Program::Setup);
            return kIOReturnSuccess;
        }
        return MemoryRange::write(offset, data, length);
    }

private:
    WV9Board& m_board;
};

// The setup program's copy of the user program's entry address; nothing answers there while the user program
// runs.
class WV9Board::SetupRegister : public RegisterRange {
public:
    explicit SetupRegister(WV9Board& board) : m_board(board) {}
    IOReturn read(UInt64 offset, UInt32 length, UInt8* out) override {
        if (m_board.m_program != Program::Setup) return kIOFireWireAddressError;
        if (offset + length > m_board.m_userEntry.size()) return kIOFireWireTypeError;
        std::copy_n(m_board.m_userEntry.begin() + static_cast<std::ptrdiff_t>(offset), length, out);
        return kIOReturnSuccess;
    }

private:
    WV9Board& m_board;
};

// The flash-access register of the setup program: taken by 32-bit compare-and-swap; a quadlet written by its
// owner is the entry address the board restarts its user program at (outside the user program's page the
// write is refused).
class WV9Board::FlashAccess : public RegisterRange {
public:
    explicit FlashAccess(WV9Board& board) : m_board(board) {}
    IOReturn read(UInt64, UInt32 length, UInt8* out) override {
        if (m_board.m_program != Program::Setup) return kIOFireWireAddressError;
        if (length != 4) return kIOFireWireTypeError;
        storeBig32(out, m_board.m_flashOwner);
        return kIOReturnSuccess;
    }
    IOReturn lock(UInt64, UInt32 size, UInt64 expected, UInt64 replacement, UInt64& old) override {
        if (m_board.m_program != Program::Setup) return kIOFireWireAddressError;
        if (size != 4) return kIOFireWireTypeError;
        old = m_board.m_flashOwner;
        if (old == expected) m_board.m_flashOwner = static_cast<UInt32>(replacement);
        return kIOReturnSuccess;
    }
    IOReturn write(UInt64, const UInt8*, UInt32) override { return kIOFireWireTypeError; }
    IOReturn writeFrom(UInt16 source, UInt64, const UInt8* data, UInt32 length) override {
        if (m_board.m_program != Program::Setup) return kIOFireWireAddressError;
        if (length != 4 || (m_board.m_flashOwner >> 16) != source) return kIOFireWireTypeError;
        if ((loadBig32(data) & 0xFFFFF000) != kUserEntryPage) return kIOFireWireTypeError;
        ++m_board.m_userRestarts;
        m_board.restart(Program::User);
        return kIOReturnSuccess;
    }

private:
    WV9Board& m_board;
};

WV9Board::WV9Board(WV9Host host) : m_host(std::move(host)), m_flashOwner(kFlashAccessFree), m_setupFlashOwner(kFlashAccessFree), m_restartMs(kRestartMs) {
    // Stored least significant byte first.
    for (UInt32 i = 0; i < 4; ++i) m_userEntry[i] = static_cast<UInt8>(kDefaultUserEntry >> (8 * i));
}

WV9Board::~WV9Board() = default;

std::vector<UInt32> WV9Board::buildRom(const RomDescription& description, std::vector<UInt8>& boot) const {
    RomDirectory root = rootDirectoryOf(description);
    RomDirectory module;
    module.entries.push_back(RomEntry::immediate(kRomKeyVendorId, description.vendorId.value_or(0)));
    module.entries.push_back(RomEntry::text(description.vendorName));
    module.entries.push_back(RomEntry::immediate(kRomKeyModelId, description.modelId.value_or(0)));
    module.entries.push_back(nameLeaf(description.modelName));
    const auto units = std::find_if(root.entries.begin(), root.entries.end(),
                                     [](const RomEntry& e) { return e.key == kRomKeyUnitDirectory; });
    root.entries.insert(units, RomEntry::directoryOf(kRomKeyModuleDirectory, std::move(module)));
    std::vector<UInt32> rom = layOutConfigRom(description.busInfo, root);
    if (rom.size() * 4 > kROMImageBytes) throw std::invalid_argument("fwsim: the WV9's ROM does not fit its image");
    if (boot.size() < kROMImage + kROMImageBytes) throw std::invalid_argument("fwsim: no room for the ROM image");
    std::fill_n(boot.begin() + kROMImage, kROMImageBytes, 0);
    for (std::size_t i = 0; i < rom.size(); ++i) storeBig32(boot.data() + kROMImage + 4 * i, rom[i]);
    return rom;
}

void WV9Board::install(Node& node, Bus& bus, std::shared_ptr<MemoryRange> boot) {
    m_node = &node;
    m_bus = &bus;
    m_boot = std::move(boot);
    AddressSpace& space = node.space();
    m_serialAddress = std::make_shared<ClaimRegister>();
    space.map(tarnRegister(kSerialPort1DataAddress), 8, m_serialAddress, "serial port 1 data address");
    space.map(tarnRegister(kSerialPort1DataOut), kDataOutBytes, std::make_shared<SerialDataOut>(*this),
              "serial port 1 data out");
    m_monitor = space.mapMemory(coreAddress(kHostResetMonitor), 4, "host reset monitor");
    m_monitor->bytes()[0] = m_host.serialEnabled ? kHostSerialEnabled : 0;
    space.map(kRebootSetupProgram, 4, std::make_shared<RebootKey>(*this), "setup program reboot");
    space.map(kUserEntryAddress, 4, std::make_shared<SetupRegister>(*this), "user program entry address");
    space.map(kFlashAccess, 4, std::make_shared<FlashAccess>(*this), "flash access");
}

void WV9Board::busReset() { static_cast<ClaimRegister&>(*m_serialAddress).set(kFreeAddress); }

void WV9Board::receiveFromComputer(UInt8 byte) {
    m_received.push_back(byte);
    if (byte == kRequestConfiguration && m_host.serialEnabled)
        m_bus->events().scheduleInMs(m_host.answerMs, [this] { answerHost(); });
}

// The board writes the host's packet, in one block, to the address the computer gave its serial port.
void WV9Board::answerHost() {
    const UInt64 to = static_cast<ClaimRegister&>(*m_serialAddress).value();
    if ((to >> 48) == 0xFFFF || m_program != Program::User) return;
    std::vector<UInt8> packet = m_host.packetAsSent.empty() ? m_host.configurationPacket() : m_host.packetAsSent;
    m_bus->execute(Request::writeBlock(static_cast<NodeId>(to >> 48), to & kOffsetMask, std::move(packet))
                       .from(m_node->nodeId()));
}

// The node leaves the bus once the request is answered; when the program has started it joins again, the user
// program with the configuration ROM its image describes (the GUID stays the board's).
void WV9Board::restart(Program program) {
    Bus* bus = m_bus;
    const UInt64 guid = m_node->guid();
    // The restart takes its time from the request, however late the bus runs the leave.
    const UInt64 backAtUs = platform::Clock::nowUs() + UInt64{m_restartMs} * 1000;
    bus->events().scheduleInMs(0, [this, bus, guid, program, backAtUs] {
        bus->setPresent(guid, false);
        bus->reset();
        bus->events().scheduleAtUs(backAtUs, [this, bus, guid, program] {
            m_program = program;
            if (program == Program::Setup) m_flashOwner = m_setupFlashOwner;
            if (program == Program::User) {
                m_node->setConfigRom(romOfImage());
            }
            bus->setPresent(guid, true);
            bus->reset();
        });
    });
}

// The ROM the user program presents: the image as far as its bus information block says the ROM goes (the
// quadlets its CRC covers, IEEE 1212), or to its last quadlet that is not zero where that lies further. The zero
// quadlets a leaf keeps for a longer name (the module's name leaf has room for 36 characters) are part of it.
std::vector<UInt32> WV9Board::romOfImage() const {
    std::vector<UInt32> rom(kROMImageBytes / 4);
    for (std::size_t i = 0; i < rom.size(); ++i) rom[i] = loadBig32(m_boot->bytes().data() + kROMImage + 4 * i);
    const std::size_t declared = std::min<std::size_t>(1 + ((rom[0] >> 16) & 0xFF), rom.size());
    std::size_t end = rom.size();
    while (end > declared && rom[end - 1] == 0) --end;
    rom.resize(end);
    return rom;
}

WV9Host WV9Board::host() const {
    std::lock_guard lock(m_bus->mutex());
    return m_host;
}

void WV9Board::setHost(const WV9Host& host) {
    std::lock_guard lock(m_bus->mutex());
    m_host = host;
    m_monitor->bytes()[0] = host.serialEnabled ? kHostSerialEnabled : 0;
}

UInt64 WV9Board::serialAddress() const {
    std::lock_guard lock(m_bus->mutex());
    return static_cast<ClaimRegister&>(*m_serialAddress).value();
}

void WV9Board::setSerialAddress(UInt64 address) {
    std::lock_guard lock(m_bus->mutex());
    static_cast<ClaimRegister&>(*m_serialAddress).set(address);
}

std::vector<UInt8> WV9Board::hostReceived() const {
    std::lock_guard lock(m_bus->mutex());
    return m_received;
}

std::vector<UInt8> WV9Board::romImage() const {
    std::lock_guard lock(m_bus->mutex());
    const auto& boot = m_boot->bytes();
    return {boot.begin() + kROMImage, boot.begin() + kROMImage + kROMImageBytes};
}

WV9Board::Program WV9Board::program() const {
    std::lock_guard lock(m_bus->mutex());
    return m_program;
}

void WV9Board::setUserEntryBytes(std::array<UInt8, 4> bytes) {
    std::lock_guard lock(m_bus->mutex());
    m_userEntry = bytes;
}

UInt32 WV9Board::flashOwner() const {
    std::lock_guard lock(m_bus->mutex());
    return m_flashOwner;
}

void WV9Board::setFlashOwner(UInt32 value) {
    std::lock_guard lock(m_bus->mutex());
    m_flashOwner = value;
    m_setupFlashOwner = value;
}

void WV9Board::setRestartMs(UInt32 ms) {
    std::lock_guard lock(m_bus->mutex());
    m_restartMs = ms;
}

UInt32 WV9Board::setupRestarts() const {
    std::lock_guard lock(m_bus->mutex());
    return m_setupRestarts;
}

UInt32 WV9Board::userRestarts() const {
    std::lock_guard lock(m_bus->mutex());
    return m_userRestarts;
}

}  // namespace fwsim
