// The WV9 board's own side of the simulated HB7 device: the serial link to its host instrument (the port's
// data address, data out, the host's answer written to the computer), the host-reset monitor, the
// configuration-ROM image in the boot parameters, and the boot program that restarts the board into its setup
// program and back into its user program, after which the node rejoins the bus with the ROM its image describes
// and the same GUID. Facts in WV9BoardRegisterMap.h; every access is in the node's log.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "fwsim/bus/AddressSpace.h"
#include "fwsim/devices/hb7/WV9Host.h"
#include "fwsim/rom/RomDescription.h"

namespace fwsim {

class Bus;
class Node;

class WV9Board {
public:
    enum class Program { User, Setup };

    explicit WV9Board(WV9Host host);
    ~WV9Board();
    WV9Board(const WV9Board&) = delete;
    WV9Board& operator=(const WV9Board&) = delete;

    // The ROM of the description with the board's module directory (vendor, its name, the module id in entry 3,
    // the name leaf through entry 4); the image in `boot` (the boot parameters) is set to it.
    std::vector<UInt32> buildRom(const RomDescription& description, std::vector<UInt8>& boot) const;
    // Maps the board's registers; `boot` is the boot-parameter memory holding the image.
    void install(Node& node, Bus& bus, std::shared_ptr<MemoryRange> boot);
    void busReset();

    // --- What tests see and script (each takes the bus lock) ---
    WV9Host host() const;
    void setHost(const WV9Host& host);
    UInt64 serialAddress() const;
    void setSerialAddress(UInt64 address);  // as another computer's claim would leave it
    // Every byte the host received through data out, in order.
    std::vector<UInt8> hostReceived() const;
    std::vector<UInt8> romImage() const;
    Program program() const;
    // The four stored bytes of the user program's entry address, as the setup program answers them.
    void setUserEntryBytes(std::array<UInt8, 4> bytes);
    UInt32 flashOwner() const;
    // Another node holds the flash access, now and whenever the setup program starts.
    void setFlashOwner(UInt32 value);
    // How long the node stays off the bus at each restart (default kRestartMs).
    void setRestartMs(UInt32 ms);
    UInt32 setupRestarts() const;
    UInt32 userRestarts() const;

private:
    class SerialDataOut;
    class RebootKey;
    class SetupRegister;
    class FlashAccess;
    void receiveFromComputer(UInt8 byte);
    void answerHost();
    // Leaves the bus once the request is answered and rejoins after the restart with `program` running.
    void restart(Program program);
    // The configuration ROM the user program presents from the image.
    std::vector<UInt32> romOfImage() const;

    WV9Host m_host;
    Node* m_node = nullptr;
    Bus* m_bus = nullptr;
    std::shared_ptr<MemoryRange> m_boot;
    std::shared_ptr<MemoryRange> m_serialAddress;
    std::shared_ptr<MemoryRange> m_monitor;
    std::vector<UInt8> m_received;
    Program m_program = Program::User;
    std::array<UInt8, 4> m_userEntry{};
    UInt32 m_flashOwner;
    UInt32 m_setupFlashOwner;  // what the setup program starts with
    UInt32 m_restartMs;
    UInt32 m_setupRestarts = 0;
    UInt32 m_userRestarts = 0;
};

}  // namespace fwsim
