// The device-model forwarders that convert: arrays into the caller's bounded arrays, texts into the caller's
// buffer, out-parameters, and failures into results.
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "DeviceRunning.h"
#include "ITarnBusManager.h"
#include "ITarnDevice.h"
#include "ITarnPlug.h"
#include "TarnWrap.h"
#include "WrapForwarding.h"

using VelmorTarn::ITarnBusManager;
using VelmorTarn::ITarnDevice;
using VelmorTarn::ITarnPlug;

namespace {

// The enabler's device-model statuses that operations answer in place of an id or value.
constexpr SInt32 kFirstTarnStatus = 4097;
constexpr SInt32 kLastTarnStatus = 4614;

// What the identify indication is switched to.
const char kIdentifyProperty[] = "Identify";
constexpr SInt32 kIdentifyOn = 1;

// wrap_device_identify's answers.
constexpr SInt32 kIdentifyDone = 0;
// Tells a std::exception from anything else thrown, which gets the next code.
constexpr SInt32 kIdentifyStandardFailure = 1;
constexpr SInt32 kIdentifyOtherFailure = 2;

// Stores a device's speed, or answers 0 (speed untouched) when the device fails.
UInt32 storeSpeed(WrapHandle handle, UInt32 (ITarnDevice::*read)(), UInt32* speed) {
    try {
        // Read into a local first, so that a getter that throws leaves the caller's speed as it
        // was. The three speed wrappers differ only in the getter they pass as read.
        const UInt32 value = (as<ITarnDevice>(handle)->*read)();
        *speed = value;
        return 1;
    } catch (...) {
        return 0;
    }
}

std::vector<UInt32> plugIds(WrapHandle handle, bool isDst, UInt32 plugType) {
    // Returned as std::vector<UInt32>, which compiles only because UInt32 is the same type as
    // unsigned int.
    std::vector<unsigned int> ids;
    as<ITarnDevice>(handle)->getPlugIds(isDst, plugType, ids);
    return ids;
}

}  // namespace

extern "C" {

// Both ends belong to the range: 4097 and 4614 give 1, 4096 and 4615 give 0. Only the number is
// looked at; no device is asked.
UInt32 wrap_IsTARNError(SInt32 code) { return code >= kFirstTarnStatus && code <= kLastTarnStatus ? 1 : 0; }

SInt32 wrap_device_identify(WrapHandle handle, SInt32 on) {
    try {
        // Only 1 switches the indication on; 0, 2 or a negative number switches it off.
        as<ITarnDevice>(handle)->setHALProperty(kIdentifyProperty, on == kIdentifyOn ? "On" : "Off");
        return kIdentifyDone;
    } catch (const std::exception&) {
        return kIdentifyStandardFailure;
    } catch (...) {
        return kIdentifyOtherFailure;
    }
}

WrapHandle wrap_device_getPlug(WrapHandle handle, bool isDst, UInt32 plugType, UInt32 plugID, WrapHandle* plug) {
    *plug = as<ITarnDevice>(handle)->getPlug(isDst, plugType, plugID);
    return *plug;
}

// Has a name of its own because extern "C" functions cannot be overloaded as getPlug is: this one
// finds the plug by its ID alone, without direction or type.
WrapHandle wrap_device_getPlugforPlugID(WrapHandle handle, UInt32 plugID) {
    return as<ITarnDevice>(handle)->getPlug(plugID);
}

SInt32 WrapIsDeviceRunning(WrapHandle handle, bool input, bool* running) {
    return VelmorTarn::deviceSaysRunning(*as<ITarnDevice>(handle), input, running);
}

void wrap_device_getGUID(WrapHandle handle, UInt64* guid) { *guid = as<ITarnDevice>(handle)->getGUID(); }

WrapModelID wrap_device_getHALID(WrapHandle handle) {
    // Copied field by field into the wrapper's own struct, so a field added to TransporterModelID
    // reaches callers only when it is added here and to WrapModelID.
    const TransporterModelID id = as<ITarnDevice>(handle)->getHALID();
    return WrapModelID{id.vendorID, id.modelID};
}

// On IEEE 1394 a bus reset can give nodes new IDs, so a node ID is only good together with the
// generation it belongs to.
UInt16 wrap_device_getNodeID(WrapHandle handle, UInt32* generation) {
    return as<ITarnDevice>(handle)->getNodeID(generation);
}

UInt32 wrap_device_getMaxBusSpeed(WrapHandle handle, UInt32* speed) {
    return storeSpeed(handle, &ITarnDevice::getMaxBusSpeed, speed);
}

UInt32 wrap_device_getBusSpeed(WrapHandle handle, UInt32* speed) {
    return storeSpeed(handle, &ITarnDevice::getBusSpeed, speed);
}

UInt32 wrap_device_getMaxBusSpeedToDevice(WrapHandle handle, UInt32* speed) {
    return storeSpeed(handle, &ITarnDevice::GetMaxBusSpeedToDevice, speed);
}

UInt32 wrap_device_getHALProperty(WrapHandle handle, const char* name, char* value, UInt32 capacity) {
    std::string text;
    try {
        // A status other than 0 is a failed read too: its text is no value.
        if (as<ITarnDevice>(handle)->getHALProperty(name, text) != noErr) return 0;
    } catch (...) {
        return 0;
    }
    // Must come before the subtraction below: with a capacity of 0, capacity - 1 would wrap to
    // 4294967295 and the copy would run past the buffer.
    if (capacity == 0) return 0;
    // Keeps one byte for the terminator: with a capacity of 8, a text of 8 characters is cut to 7
    // and the '\0' goes to value[7]. A cut text still answers 1.
    const std::size_t length = std::min<std::size_t>(text.size(), capacity - 1);
    std::memcpy(value, text.data(), length);
    value[length] = '\0';
    return 1;
}

UInt32 wrap_device_getPlugId(WrapHandle handle, bool isDst, UInt32 plugType, UInt32 position) {
    const std::vector<UInt32> ids = plugIds(handle, isDst, plugType);
    // Positions count from 0 in the order the device lists its plugs at this call. With the ids
    // {7, 9}, position 1 gives 9 and position 2 gives kInvalidPlugID.
    return position < ids.size() ? ids[position] : VelmorTarn::kInvalidPlugID;
}

void wrap_device_getPlugIds(WrapHandle handle, bool isDst, UInt32 plugType, UInt32* ids, UInt32 capacity) {
    // The count that copyValues returns is dropped, as there is no parameter for it;
    // wrap_device_getPlugTypeList hands it on.
    copyValues(plugIds(handle, isDst, plugType), ids, capacity);
}

void wrap_device_getPlugTypeList(WrapHandle handle, bool isDst, UInt32* types, UInt32 capacity, UInt32* count) {
    std::vector<UInt32> values;
    as<ITarnDevice>(handle)->getPlugTypeList(isDst, values);
    *count = copyValues(values, types, capacity);
}

void wrap_device_getStreamingDriverIsochIDs(WrapHandle handle, UInt32* ids, UInt32 capacity, UInt32* count) {
    std::vector<UInt32> values;
    as<ITarnDevice>(handle)->getStreamingDriverIsochIDs(values);
    *count = copyValues(values, ids, capacity);
}

void wrap_bus_getAvailableSampleRates(WrapHandle handle, bool commonRatesOnly, UInt32* rates, UInt32 capacity) {
    copyValues(as<ITarnBusManager>(handle)->getAvailableSampleRates(commonRatesOnly), rates, capacity);
}

void wrap_plug_getDataTypeList(WrapHandle handle, UInt32* dataTypes, UInt32 capacity, UInt32* count) {
    std::vector<UInt32> values;
    as<ITarnPlug>(handle)->getDataTypeList(values);
    *count = copyValues(values, dataTypes, capacity);
}

void wrap_plug_getSampleRateList(WrapHandle handle, UInt32* rates, UInt32 capacity, UInt32* count) {
    std::vector<UInt32> values;
    as<ITarnPlug>(handle)->getSampleRateList(values);
    *count = copyValues(values, rates, capacity);
}

void wrap_plug_getConnections(WrapHandle handle, WrapPlugConnectionList* connections) {
    std::vector<ITarnPlug*> peers;
    as<ITarnPlug>(handle)->getConnections(peers);
    UInt32 written = 0;
    for (ITarnPlug* peer : peers) {
        // Tested before the write, so entries[capacity] stays untouched. With a capacity of 2 and
        // three peers, two are stored; with a capacity of 0, none.
        if (written == connections->capacity) break;
        // A peer is told by its device's GUID, its type and its ID instead of a handle, so the
        // caller can keep the entry without holding a pointer to the plug.
        connections->entries[written++] = {peer->getParentDevice()->getGUID(), peer->getPlugType(), peer->getPlugID()};
    }
    // The number of entries stored, not of connections: a count equal to the capacity can mean
    // that more exist.
    connections->count = written;
}

}  // extern "C"
