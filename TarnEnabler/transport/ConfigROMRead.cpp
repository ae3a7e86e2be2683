// Reading a node's configuration ROM over the bus: the block-size back-off, the whole-image read and
// UConfigROM::GetConfigROM.
#include <algorithm>
#include <vector>

#include "BusGenerationCache.h"
#include "BusyRetry.h"
#include "ByteOrder.h"
#include "C1394Bus.h"
#include "C1394Device.h"
#include "ConfigROMScan.h"
#include "MacErrors.h"
#include "TarnStatus.h"

namespace configrom {

namespace {

UInt64 romAddress(const SConfigROMScanParam& scan, UInt32 quadlet) {
    return (UInt64{scan.addressHi} << 32) | (scan.addressLo + 4 * quadlet);
}

}  // namespace

OSStatus ReadConfigROM(SConfigROMScanParam& scan, UInt32* destination, UInt32 first, UInt32 count) {
    if (scan.device == nullptr) return paramErr;
    UInt32 size = std::max<UInt32>(scan.quadletsPerRead, 1);
    std::vector<UInt8> bytes;
    while (count > 0) {
        const UInt32 chunk = std::min(count, size);
        OSStatus status = noErr;
        UInt32 delivered = 0;
        if (chunk == 1) {
            // Quadlet reads answer host numbers.
            UInt32 value = 0;
            status = fw1394::RetryWhileBusy(
                [&] { return scan.device->ReadQuadlet(romAddress(scan, first), &value, nullptr); });
            if (status == noErr) {
                *destination = value;
                delivered = 1;
            }
        } else {
            // Block reads answer bus bytes.
            bytes.assign(chunk * 4, 0);
            UInt32 length = chunk * 4;
            status = fw1394::RetryWhileBusy([&] {
                length = chunk * 4;
                return scan.device->ReadBlock(romAddress(scan, first), &length, bytes.data(), nullptr);
            });
            if (status == noErr) {
                delivered = std::min(length, chunk * 4) / 4;
                for (UInt32 i = 0; i < delivered; ++i) destination[i] = QuadletFromBusBytes(&bytes[4 * i]);
            }
        }
        if (status != noErr) {
            if (size <= 1) return status;
            if (count < size) {
                while (size > count) size /= 2;
            } else {
                size = std::max<UInt32>(size / 4, 1);
            }
            continue;
        }
        if (delivered < chunk) return kTarnBadConfigROM;
        destination += chunk;
        first += chunk;
        count -= chunk;
    }
    if (size < scan.quadletsPerRead) scan.quadletsPerRead = size;
    return noErr;
}

std::vector<UInt32> ReadConfigROMImage(SConfigROMScanParam& scan) {
    // The header and the bus information block together, before max_rec is known: one block read for every
    // node that takes 20 bytes at once, quadlet by quadlet after the back-off for the others.
    constexpr UInt32 kHeadQuadlets = 1 + kBusInfoLength;
    std::vector<UInt32> image(kHeadQuadlets, 0);
    scan.quadletsPerRead = kHeadQuadlets;
    if (ReadConfigROM(scan, image.data(), 0, kHeadQuadlets) != noErr) return {};
    if ((image[0] >> 24) != kBusInfoLength || image[1] != kBusName) return image;

    // IEEE 1212: crc_length (header bits 23-16) counts the quadlets after the header that the ROM's CRC covers,
    // the whole ROM on a node that describes itself in full. A node whose crc_length covers less has the rest
    // of its ROM read by the scan as it goes.
    const UInt32 covered = std::max((image[0] >> 16) & 0xFF, kBusInfoLength);
    const UInt32 length = std::min(1 + covered, kROMQuadlets);
    image.resize(length, 0);
    scan.quadletsPerRead = DecodeMaxRec(image[2]) / 4;
    if (length > kHeadQuadlets &&
        ReadConfigROM(scan, image.data() + kHeadQuadlets, kHeadQuadlets, length - kHeadQuadlets) != noErr) {
        image.resize(kHeadQuadlets);
    }
    return image;
}

}  // namespace configrom

// The ROM is read once per bus generation: a node's ROM cannot change without a bus reset (IEEE 1394 resets
// the bus when a node's ROM changes), so the transporter factory and the transporter it makes share one read.
OSStatus UConfigROM::GetConfigROM(C1394Device* device, SConfigROM* record) {
    if (record == nullptr || device == nullptr) return paramErr;
    configrom::DeviceROMReader reader;
    configrom::SConfigROMScanParam scan{&reader, device};

    C1394Bus* bus = device->GetBusPtr();
    UInt16 node = 0;
    UInt32 generation = 0;
    const bool known = bus != nullptr && device->GetNodeID(&node, &generation) == noErr;
    const std::vector<UInt32>* cached =
        known ? bus->GenerationCache().configROM(device->GetDeviceOID(), generation) : nullptr;
    std::vector<UInt32> image;
    if (cached == nullptr) {
        image = configrom::ReadConfigROMImage(scan);
        UInt32 after = 0;
        // An image that a bus reset may have cut across is used for this scan only.
        if (known && !image.empty() && device->GetNodeID(&node, &after) == noErr && after == generation) {
            cached = &bus->GenerationCache().keepConfigROM(device->GetDeviceOID(), generation, std::move(image));
        } else {
            cached = &image;
        }
    }
    scan.cache = cached->data();
    scan.cacheSize = static_cast<UInt32>(cached->size());
    return configrom::ScanConfigROM(scan, record);
}
