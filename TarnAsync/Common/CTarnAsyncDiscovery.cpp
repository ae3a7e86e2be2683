// Deciding whether a node is an asynchronous device and gathering what the library needs to reach it: the
// descriptor, information block and feature table the unit's location leaf leads to, the module ids and the
// nickname. Every value read from the device is outside input: offsets are added in 64 bits and lengths are
// checked against what was read.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "AsyncDeviceLayout.h"
#include "AsyncDeviceReads.h"
#include "C1394Bus.h"
#include "C1394Device.h"
#include "CTarnAsync.h"
#include "UConfigROM.h"
#include "UTimer.h"

namespace tarnasync {

using namespace asyncdevice;

namespace {

// A device whose firmware has not yet published its descriptor is looked at again a few times before it counts
// as no asynchronous device.
constexpr int kDeviceInfoAttempts = 5;
constexpr UInt32 kDeviceInfoRetryWaitMs = 200;
// Unit directories looked at; the asynchronous unit must be among the first of them.
constexpr UInt32 kUnitCapacity = 8;

// The bus's one company id and chip id joined into the node's GUID.
UInt64 GUIDOf(UInt32 companyID, UInt32 chipIDHi, UInt32 chipIDLo) {
    return (UInt64{(companyID << 8) | (chipIDHi & 0xFF)} << 32) | chipIDLo;
}

}  // namespace

TAResult CTarnAsync::GetTarnAsyncDeviceInfo(C1394Device* device, _DEVICE_INFO** out, bool* isNew) {
    *out = nullptr;
    *isNew = false;
    UInt64 nodeGUID = 0;
    if (device == nullptr || device->GetGUID(&nodeGUID) != kIOReturnSuccess) return E_FAIL;
    {
        CCriticalSectionLocker lock(m_lock);
        for (const auto& record : m_onlineRecords) {
            if (record->guid == nodeGUID && record->device != nullptr &&
                record->device->GetDeviceOID() == device->GetDeviceOID()) {
                *out = record.get();
                return S_OK;
            }
        }
    }
    std::unique_ptr<_DEVICE_INFO> record(new (std::nothrow) _DEVICE_INFO);
    if (record == nullptr) return E_OUTOFMEMORY;
    InitializeTarnAsyncDeviceInfo(record.get());
    record->device = device;
    record->guid = nodeGUID;

    for (int attempt = 1; attempt <= kDeviceInfoAttempts; ++attempt) {
        if (attempt > 1) UTimer::Wait(kDeviceInfoRetryWaitMs);
        SConfigROMUnitInfo units[kUnitCapacity] = {};
        SConfigROM rom{};
        rom.unitCount = kUnitCapacity;
        rom.units = units;
        if (UConfigROM::GetConfigROM(device, &rom) != kIOReturnSuccess) continue;

        const UInt32 scanned = std::min(rom.unitCount, kUnitCapacity);
        const SConfigROMUnitInfo* chosen = nullptr;
        bool makersDevice = false;
        for (UInt32 i = 0; i < scanned && chosen == nullptr; ++i) {
            if (units[i].unitSpecID == kUnitSpecID && units[i].unitSWVersion == kUnitSWVersion) {
                chosen = &units[i];
            } else if (units[i].unitSpecID == kMakerID && units[i].unitSWVersion == kMakerUnitSWVersion) {
                makersDevice = true;
            }
        }
        if (chosen == nullptr) {
            if (makersDevice) return E_FAIL;
            continue;
        }
        // The ROM's units narrowed to the chosen one.
        units[0] = *chosen;
        rom.unitCount = 1;
        if (units[0].unitLocation[0] == 0) continue;

        record->maxBlockReadBytes = rom.maxBytesPerRead;
        if (SetupModuleID(record.get(), &rom) < 0 || SetupAddressInfo(record.get(), &rom) < 0) return S_FALSE;
        const TAResult feature = GetFeatureInfo(record.get());
        if (feature < 0 || feature == S_FALSE) return S_FALSE;
        *out = record.release();
        *isNew = true;
        return feature;
    }
    return S_FALSE;
}

TAResult CTarnAsync::SetupModuleID(_DEVICE_INFO* record, SConfigROM* rom) {
    if (record == nullptr || rom == nullptr) return E_INVALIDARG;
    record->moduleVendorID = kUnknown32;
    record->moduleModelID = kUnknown32;
    if (rom->moduleDirectoryVendorID != kUnknown32) {
        record->moduleVendorID = rom->moduleDirectoryVendorID;
        record->moduleModelID = rom->moduleDirectoryModelID;
    } else if (rom->euiCompanyID != kUnknown32) {
        if (record->device == nullptr) return E_POINTER;
        // The node the unique-id leaf names may carry the module directory.
        C1394Bus* bus = record->device->GetBusPtr();
        IEEE1394DeviceObject* named = nullptr;
        if (bus->SearchDeviceByGUID(GUIDOf(rom->euiCompanyID, rom->euiChipIDHi, rom->euiChipIDLo), &named)) {
            try {
                C1394Device temporary(bus, named);
                SConfigROM other{};
                const IOReturn read = UConfigROM::GetConfigROM(&temporary, &other);
                if (read != kIOReturnSuccess) throw SInt32{read};
                record->moduleVendorID = other.moduleDirectoryVendorID;
                record->moduleModelID = other.moduleDirectoryModelID;
            } catch (const SInt32) {
                // The module ids stay unknown and the root directory's are taken below.
            }
        }
    }
    if (record->moduleVendorID == kUnknown32) record->moduleVendorID = rom->moduleVendorID;
    if (record->moduleModelID == kUnknown32) record->moduleModelID = rom->modelID;
    return S_OK;
}

TAResult CTarnAsync::SetupAddressInfo(_DEVICE_INFO* record, SConfigROM* rom) {
    if (record == nullptr || rom == nullptr || rom->units == nullptr || rom->unitCount == 0) return E_INVALIDARG;
    if (record->device == nullptr) return E_POINTER;
    const UInt64 base = rom->units[0].unitLocation[0];
    UInt32 infoOffset = 0;
    UInt32 featureOffset = 0;
    TAResult result = ReadQuadletWithRetry(record->device, base + kInfoBlockOffsetAt, &infoOffset);
    if (result == S_OK) result = ReadQuadletWithRetry(record->device, base + kFeatureTableOffsetAt, &featureOffset);
    if (result != S_OK) return result;
    record->descriptorBase = base;
    record->infoBlockAddress = base + infoOffset;
    record->featureTableAddress = base + featureOffset;
    return S_OK;
}

TAResult CTarnAsync::GetFeatureInfo(_DEVICE_INFO* record) {
    if (record == nullptr || record->featureTableAddress == kUnknown64) return E_INVALIDARG;
    if (record->device == nullptr) return E_POINTER;
    const UInt64 table = record->featureTableAddress;
    UInt32 count = 0;
    TAResult result = ReadQuadletWithRetry(record->device, table, &count);
    if (result != S_OK) return result;
    for (UInt32 i = 0; i < count; ++i) {
        const UInt64 entry = table + kFeatureEntriesAt + kFeatureEntryBytes * i;
        UInt32 specifier = 0;
        UInt32 feature = 0;
        if (ReadQuadletWithRetry(record->device, entry, &specifier) != S_OK || specifier != kMakerID) continue;
        if (ReadQuadletWithRetry(record->device, entry + kFeatureIDAt, &feature) != S_OK ||
            feature != kPortFeatureID)
            continue;
        UInt32 values[3] = {};
        for (UInt32 v = 0; v < 3; ++v) {
            result = ReadQuadletWithRetry(record->device, entry + kFeatureValuesAt + 4 * v, &values[v]);
            if (result != S_OK) return result;
        }
        record->portFeatureIndex = i;
        std::copy(std::begin(values), std::end(values), record->featureValues);
        return S_OK;
    }
    // A device without the port entry offers no ports: it is no asynchronous device.
    return S_FALSE;
}

TAResult CTarnAsync::GetNickname(_DEVICE_INFO* record) {
    if (record == nullptr) return E_INVALIDARG;
    std::memset(&record->nickname, 0, sizeof record->nickname);
    if (record->infoBlockAddress == kUnknown64) return E_INVALIDARG;
    if (record->device == nullptr) return E_POINTER;
    C1394Device* device = record->device;
    UInt32 offset = 0;
    TAResult result = ReadQuadletWithRetry(device, record->infoBlockAddress + kNicknameOffsetAt, &offset);
    if (result != S_OK) return result;
    if (offset == 0) return S_OK;

    const UInt64 leaf = record->infoBlockAddress + (offset & kNicknameOffsetMask);
    UInt32 header = 0;
    UInt32 lengthQuadlet = 0;
    result = ReadQuadletWithRetry(device, leaf, &header);
    if (result == S_OK) result = ReadQuadletWithRetry(device, leaf + kNicknameStringAt, &lengthQuadlet);
    if (result != S_OK) return result;
    const UInt32 length = lengthQuadlet >> 24;
    UInt32 count = (length + 4) & kNicknameReadMask;
    std::vector<UInt8> string(count, 0);
    result = ReadBlockWithRetry(device, record->maxBlockReadBytes, leaf + kNicknameStringAt, &count, string.data());
    if (result != S_OK) {
        std::memset(&record->nickname, 0, sizeof record->nickname);
        return result;
    }
    // Only the text that arrived is copied: a device that answers short gives a shorter nickname.
    const UInt32 copied = std::min(length, count > 0 ? count - 1 : 0);
    record->nickname.width = static_cast<UInt16>(header >> 28);
    record->nickname.characterSet = static_cast<UInt16>(header >> 16);
    record->nickname.language = static_cast<UInt16>(header & 0xFFFF);
    record->nickname.length = static_cast<UInt16>(copied);
    if (copied > 0) std::memcpy(record->nickname.text, string.data() + 1, copied);
    return S_OK;
}

}  // namespace tarnasync
