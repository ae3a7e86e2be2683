// libFuzzer target for the configuration-ROM scan: the input is a ROM image as bus bytes (big-endian quadlets).
// The scan must end with a status and never read outside the image; the sanitizers watch the reads.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "ByteOrder.h"
#include "ConfigROMScan.h"
#include "UConfigROM.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const UInt32 count = static_cast<UInt32>(std::min<std::size_t>(size / 4, 1024));
    // Exactly as many quadlets as the input holds, so that a read past them is caught.
    std::unique_ptr<UInt32[]> quadlets(new UInt32[count == 0 ? 1 : count]);
    for (UInt32 i = 0; i < count; ++i) quadlets[i] = QuadletFromBusBytes(data + 4 * i);

    SConfigROMUnitInfo units[2];
    SConfigROM record{};
    record.unitCount = 2;
    record.units = units;
    UConfigROM::ParseConfigROM(count == 0 ? nullptr : quadlets.get(), count, &record);

    configrom::BufferROMReader reader(quadlets.get(), count);
    configrom::SConfigROMScanParam scan{&reader, nullptr};
    const UInt8 key = size > 0 ? data[size - 1] : 0x3A;
    configrom::SearchDirectory(scan, configrom::kRootDirectoryQuadlet, key);
    return 0;
}
