// libFuzzer target for the library's configuration-ROM reader: the input is a ROM image as bus bytes
// (big-endian quadlets), served at 0xFFFF_F000_0400 of node 0. The last byte of the input caps the block reads
// the node answers (in quadlets, 0 for no cap), so the block back-off runs too. The reader must end with a
// status and never read outside the image or the ROM; the sanitizers watch.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "MacErrors.h"
#include "UConfigROM.h"

using namespace tarnasync;

namespace {

constexpr UInt64 kROMAddress = 0xFFC0'FFFF'F000'0400ull;

class ImageTransport : public ConfigROMTransport {
public:
    ImageTransport(const std::uint8_t* data, std::size_t size, UInt32 blockCap)
        : m_image(data, data + size), m_blockCap(blockCap) {}

    IOReturn GetNodeAndGeneration(UInt16* nodeNumber, UInt32* generation) override {
        *nodeNumber = 0;
        *generation = 1;
        return kIOReturnSuccess;
    }
    IOReturn ReadQuadletAbsolute(UInt64 address, UInt32, UInt32* value) override {
        UInt8 bytes[4];
        UInt32 count = 4;
        const IOReturn read = Copy(address, &count, bytes);
        if (read != kIOReturnSuccess) return read;
        *value = (UInt32{bytes[0]} << 24) | (UInt32{bytes[1]} << 16) | (UInt32{bytes[2]} << 8) | bytes[3];
        return kIOReturnSuccess;
    }
    IOReturn ReadBlockAbsolute(UInt64 address, UInt32, UInt32* count, void* buffer) override {
        if (m_blockCap != 0 && *count > m_blockCap * 4) return kIOReturnTimeout;
        return Copy(address, count, buffer);
    }

private:
    IOReturn Copy(UInt64 address, UInt32* count, void* buffer) {
        if (address < kROMAddress) return kIOFireWireAddressError;
        const UInt64 offset = address - kROMAddress;
        if (offset >= m_image.size()) return kIOFireWireAddressError;
        // A node that has fewer bytes than asked answers what it has (a short block).
        *count = static_cast<UInt32>(std::min<UInt64>(*count, m_image.size() - offset));
        std::memcpy(buffer, m_image.data() + offset, *count);
        return kIOReturnSuccess;
    }

    std::vector<std::uint8_t> m_image;
    UInt32 m_blockCap;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const UInt32 blockCap = size > 0 ? data[size - 1] : 0;
    ImageTransport transport(data, size, blockCap);
    SConfigROMUnitInfo units[3];
    SConfigROM rom{};
    rom.unitCount = 3;
    rom.units = units;
    UConfigROM::GetConfigROM(transport, &rom);
    return 0;
}
