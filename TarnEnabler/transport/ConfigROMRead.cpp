// Reading a node's configuration ROM over the bus: the block-size back-off and UConfigROM::GetConfigROM.
#include <algorithm>
#include <vector>

#include "ByteOrder.h"
#include "C1394Device.h"
#include "ConfigROMScan.h"
#include "MacErrors.h"
#include "TarnStatus.h"

namespace configrom {

namespace {

// The quadlet index becomes a byte offset: quadlet 5 lies 20 bytes above addressLo. The low half
// is added in 32 bits, so no carry reaches addressHi.
UInt64 romAddress(const SConfigROMScanParam& scan, UInt32 quadlet) {
    return (UInt64{scan.addressHi} << 32) | (scan.addressLo + 4 * quadlet);
}

}  // namespace

// Fills `destination` with host-order quadlets, in blocks of at most scan.quadletsPerRead. A
// failed read is tried again from the same position with a smaller block.
OSStatus ReadConfigROM(SConfigROMScanParam& scan, UInt32* destination, UInt32 first, UInt32 count) {
    if (scan.device == nullptr) return paramErr;
    // At least 1, or a chunk of 0 would never bring `count` down.
    UInt32 size = std::max<UInt32>(scan.quadletsPerRead, 1);
    std::vector<UInt8> bytes;
    while (count > 0) {
        const UInt32 chunk = std::min(count, size);
        OSStatus status = noErr;
        UInt32 delivered = 0;
        if (chunk == 1) {
            // Quadlet reads answer host numbers.
            UInt32 value = 0;
            status = scan.device->ReadQuadlet(romAddress(scan, first), &value, nullptr);
            if (status == noErr) {
                *destination = value;
                delivered = 1;
            }
        } else {
            // Block reads answer bus bytes.
            bytes.assign(chunk * 4, 0);
            UInt32 length = chunk * 4;
            status = scan.device->ReadBlock(romAddress(scan, first), &length, bytes.data(), nullptr);
            if (status == noErr) {
                // Only whole quadlets within the request count: 10 bytes answered make 2 quadlets.
                delivered = std::min(length, chunk * 4) / 4;
                for (UInt32 i = 0; i < delivered; ++i) destination[i] = QuadletFromBusBytes(&bytes[4 * i]);
            }
        }
        if (status != noErr) {
            // No smaller block is left to try, so this failure is final.
            if (size <= 1) return status;
            // The tail was shorter than the block size, so halve until it fits: size 16 with 5
            // quadlets left becomes 4.
            if (count < size) {
                while (size > count) size /= 2;
            } else {
                // Quartering gets down quickly: 128, 32, 8, 2, 1.
                size = std::max<UInt32>(size / 4, 1);
            }
            continue;
        }
        // A read that succeeds but comes up short is not tried again.
        if (delivered < chunk) return kTarnBadConfigROM;
        destination += chunk;
        first += chunk;
        count -= chunk;
    }
    // Later reads of this scan start at the size that worked.
    if (size < scan.quadletsPerRead) scan.quadletsPerRead = size;
    return noErr;
}

}  // namespace configrom

// On entry record->units and unitCount give the caller's array and its capacity; the scan then
// sets unitCount anew.
OSStatus UConfigROM::GetConfigROM(C1394Device* device, SConfigROM* record) {
    if (record == nullptr || device == nullptr) return paramErr;
    configrom::DeviceROMReader reader;
    configrom::SConfigROMScanParam scan{&reader, device};
    return configrom::ScanConfigROM(scan, record);
}
