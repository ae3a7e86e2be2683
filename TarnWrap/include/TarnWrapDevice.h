/* Forwarders over the enabler's device model: each wrap_bus_..., wrap_device_... or wrap_plug_... function calls
 * the operation of the same name on the bus manager, device or plug its handle holds. A bool result comes back
 * as 0 or 1. Enabler failures pass to the caller unchanged (numeric codes thrown as a C++ long). Included by
 * TarnWrap.h. */
#ifndef TARN_WRAP_DEVICE_H
#define TARN_WRAP_DEVICE_H

#ifdef __cplusplus
extern "C" {
#endif

/* One entry of a plug's connection list: the connected plug's parent device, type and id. */
typedef struct WrapPlugConnection {
    uint64_t guid;
    uint32_t plugType;
    uint32_t plugID;
} WrapPlugConnection;

/* The connection list wrap_plug_getConnections fills: at most capacity entries from entries[0] on; count
 * receives the number written. */
typedef struct WrapPlugConnectionList {
    uint32_t capacity;
    uint32_t count;
    WrapPlugConnection* entries;
} WrapPlugConnectionList;

/* The vendor and model id pair that names a device's plug-in bundles (its unit directory's keys 0x38 and
 * 0x39); all ones for the computer's own device. */
typedef struct WrapModelID {
    uint32_t vendorID;
    uint32_t modelID;
} WrapModelID;

/* 1 for the enabler's status codes that device operations answer in place of an id or value (4097-4614). */
TARN_WRAP_EXPORT uint32_t wrap_IsTARNError(int32_t code);

/* Bus manager. */
TARN_WRAP_EXPORT WrapHandle wrap_bus_getConnectionManagerDevice(WrapHandle bus);
TARN_WRAP_EXPORT WrapHandle wrap_bus_getBusChangeSubject(WrapHandle bus);
TARN_WRAP_EXPORT void wrap_bus_forceRecache(WrapHandle bus);
TARN_WRAP_EXPORT void wrap_bus_setSampleRate(WrapHandle bus, uint32_t rate);
TARN_WRAP_EXPORT uint32_t wrap_bus_getSampleRate(WrapHandle bus);
TARN_WRAP_EXPORT void wrap_bus_destroyAllPlaceholderDevices(WrapHandle bus);
TARN_WRAP_EXPORT void wrap_bus_setNickname(WrapHandle bus, const char* nickname);
TARN_WRAP_EXPORT const char* wrap_bus_getNickname(WrapHandle bus);
/* At most capacity rates; the rest are dropped. */
TARN_WRAP_EXPORT void wrap_bus_getAvailableSampleRates(WrapHandle bus, bool commonRatesOnly, uint32_t* rates,
                                                       uint32_t capacity);

/* Device. Texts returned stay valid until the next call of the same function. Array getters write at most
 * capacity values and store the number written in count. */
TARN_WRAP_EXPORT uint32_t wrap_device_isOpen(WrapHandle device);
TARN_WRAP_EXPORT int32_t wrap_device_open(WrapHandle device);
TARN_WRAP_EXPORT int32_t wrap_device_close(WrapHandle device);
TARN_WRAP_EXPORT uint32_t wrap_device_getConnectionGeneration(WrapHandle device);
TARN_WRAP_EXPORT int32_t wrap_device_setNameString(WrapHandle device, uint32_t index, const char* name);
TARN_WRAP_EXPORT const char* wrap_device_getNameString(WrapHandle device, uint32_t index);
TARN_WRAP_EXPORT int32_t wrap_device_identify(WrapHandle device, int32_t on);
TARN_WRAP_EXPORT void wrap_device_getPlugTypeList(WrapHandle device, bool isDst, uint32_t* types, uint32_t capacity,
                                                  uint32_t* count);
TARN_WRAP_EXPORT const char* wrap_device_getPlugTypeName(WrapHandle device, uint32_t plugType);
TARN_WRAP_EXPORT void wrap_device_getPlugIds(WrapHandle device, bool isDst, uint32_t plugType, uint32_t* ids,
                                             uint32_t capacity);
/* The id at that position of getPlugIds; 0xFFFFFFFF (no plug) past the end. */
TARN_WRAP_EXPORT uint32_t wrap_device_getPlugId(WrapHandle device, bool isDst, uint32_t plugType, uint32_t position);
TARN_WRAP_EXPORT uint32_t wrap_device_getNumPlugs(WrapHandle device, bool isDst, uint32_t plugType);
TARN_WRAP_EXPORT WrapHandle wrap_device_getPlug(WrapHandle device, bool isDst, uint32_t plugType, uint32_t plugID,
                                                WrapHandle* plug);
TARN_WRAP_EXPORT WrapHandle wrap_device_getPlugforPlugID(WrapHandle device, uint32_t plugID);
TARN_WRAP_EXPORT void wrap_device_disconnect(WrapHandle device, uint32_t first, uint32_t second);
TARN_WRAP_EXPORT void wrap_device_getGUID(WrapHandle device, uint64_t* guid);
TARN_WRAP_EXPORT uint32_t wrap_device_isOnline(WrapHandle device);
TARN_WRAP_EXPORT uint16_t wrap_device_getNodeID(WrapHandle device, uint32_t* generation);
TARN_WRAP_EXPORT uint32_t wrap_device_canCreatePlugsOnDemand(WrapHandle device);
TARN_WRAP_EXPORT uint32_t wrap_device_isStreamingDriver(WrapHandle device);
/* The new plug's id, or an enabler status (see wrap_IsTARNError). */
TARN_WRAP_EXPORT uint32_t wrap_device_addDynamicPlug(WrapHandle device, bool isDst, uint32_t streamKey,
                                                     uint32_t plugType, uint32_t sequence, uint32_t subsequence,
                                                     uint32_t dataType, uint32_t sampleRate, uint32_t channel,
                                                     const char* uniqueStreamEndpointId, const char* plugName);
TARN_WRAP_EXPORT void wrap_device_deleteDynamicPlug(WrapHandle device, bool isDst, uint32_t streamKey,
                                                    uint32_t plugType, uint32_t number, uint32_t plugID);
TARN_WRAP_EXPORT void wrap_device_start(WrapHandle device, bool isDst);
TARN_WRAP_EXPORT void wrap_device_stop(WrapHandle device, bool isDst);
TARN_WRAP_EXPORT uint32_t wrap_device_isConnected(WrapHandle device);
TARN_WRAP_EXPORT WrapModelID wrap_device_getHALID(WrapHandle device);
/* 1 with the value and its terminating zero in value (cut to capacity - 1 characters); 0 when the device has no
 * such property or the read failed, value untouched. */
TARN_WRAP_EXPORT uint32_t wrap_device_getHALProperty(WrapHandle device, const char* name, char* value,
                                                     uint32_t capacity);
TARN_WRAP_EXPORT uint32_t wrap_device_setHALProperty(WrapHandle device, const char* name, const char* value);
/* 1 with the speed stored; 0 when the device failed, speed untouched. */
TARN_WRAP_EXPORT uint32_t wrap_device_getMaxBusSpeed(WrapHandle device, uint32_t* speed);
TARN_WRAP_EXPORT uint32_t wrap_device_getBusSpeed(WrapHandle device, uint32_t* speed);
TARN_WRAP_EXPORT uint32_t wrap_device_getMaxBusSpeedToDevice(WrapHandle device, uint32_t* speed);
TARN_WRAP_EXPORT void wrap_device_setBusSpeed(WrapHandle device, uint32_t speed);
TARN_WRAP_EXPORT void wrap_device_setSampleRate(WrapHandle device, uint32_t rate);
TARN_WRAP_EXPORT uint32_t wrap_device_getSampleRate(WrapHandle device);
TARN_WRAP_EXPORT WrapHandle wrap_device_getStateChageSubject(WrapHandle device);
TARN_WRAP_EXPORT WrapHandle wrap_device_getBusManager(WrapHandle device);
TARN_WRAP_EXPORT uint32_t wrap_device_getType(WrapHandle device);
TARN_WRAP_EXPORT uint32_t wrap_device_isPlaceholder(WrapHandle device);
TARN_WRAP_EXPORT void wrap_device_setIsPlaceholder(WrapHandle device, bool isPlaceholder);
TARN_WRAP_EXPORT void wrap_device_getStreamingDriverIsochIDs(WrapHandle device, uint32_t* ids, uint32_t capacity,
                                                             uint32_t* count);
TARN_WRAP_EXPORT void wrap_device_restoreInitialSelChannels(WrapHandle device);

/* Plug. */
TARN_WRAP_EXPORT uint32_t wrap_plug_isDestination(WrapHandle plug);
TARN_WRAP_EXPORT uint32_t wrap_plug_getPlugType(WrapHandle plug);
TARN_WRAP_EXPORT uint32_t wrap_plug_getPlugID(WrapHandle plug);
TARN_WRAP_EXPORT const char* wrap_plug_getPlugName(WrapHandle plug);
TARN_WRAP_EXPORT int32_t wrap_plug_setPlugName(WrapHandle plug, const char* name);
TARN_WRAP_EXPORT void wrap_plug_getSampleRateList(WrapHandle plug, uint32_t* rates, uint32_t capacity,
                                                  uint32_t* count);
TARN_WRAP_EXPORT void wrap_plug_getDataTypeList(WrapHandle plug, uint32_t* dataTypes, uint32_t capacity,
                                                uint32_t* count);
TARN_WRAP_EXPORT uint32_t wrap_plug_getDataType(WrapHandle plug);
TARN_WRAP_EXPORT uint32_t wrap_plug_getSampleRate(WrapHandle plug);
TARN_WRAP_EXPORT void wrap_plug_getConnections(WrapHandle plug, WrapPlugConnectionList* connections);
TARN_WRAP_EXPORT uint32_t wrap_plug_getIsochChannel(WrapHandle plug);
TARN_WRAP_EXPORT int32_t wrap_plug_setIsochChannel(WrapHandle plug, uint32_t channel);
TARN_WRAP_EXPORT uint32_t wrap_plug_getSequenceNumber(WrapHandle plug);
TARN_WRAP_EXPORT uint32_t wrap_plug_getSubsequenceNumber(WrapHandle plug);
TARN_WRAP_EXPORT void wrap_plug_connect(WrapHandle plug, WrapHandle peer, bool defer);
TARN_WRAP_EXPORT void wrap_plug_disconnect(WrapHandle plug, WrapHandle peer, bool defer);
TARN_WRAP_EXPORT WrapHandle wrap_plug_getParentDevice(WrapHandle plug);
TARN_WRAP_EXPORT uint32_t wrap_plug_getIsochID(WrapHandle plug);
TARN_WRAP_EXPORT uint32_t wrap_plug_getSeqID(WrapHandle plug);
TARN_WRAP_EXPORT uint32_t wrap_plug_getSubSeqID(WrapHandle plug);
TARN_WRAP_EXPORT const char* wrap_plug_getPlugDataTypeString(WrapHandle plug, uint32_t dataType);
TARN_WRAP_EXPORT void wrap_plug_setSampleRate(WrapHandle plug, uint32_t rate);
TARN_WRAP_EXPORT void wrap_plug_setDataType(WrapHandle plug, uint32_t dataType);
TARN_WRAP_EXPORT const char* wrap_plug_getOSChannelIdentifier(WrapHandle plug);
TARN_WRAP_EXPORT const char* wrap_plug_getName(WrapHandle plug);
TARN_WRAP_EXPORT const char* wrap_plug_getNickName(WrapHandle plug);
TARN_WRAP_EXPORT void wrap_plug_setNickName(WrapHandle plug, const char* nickName);
TARN_WRAP_EXPORT const char* wrap_plug_getUniqueStreamEndpointId(WrapHandle plug);
TARN_WRAP_EXPORT void wrap_plug_setUniqueStreamEndpointId(WrapHandle plug, const char* id);
TARN_WRAP_EXPORT uint32_t wrap_plug_isPlaceholder(WrapHandle plug);
TARN_WRAP_EXPORT void wrap_plug_setIsPlaceholder(WrapHandle plug, bool isPlaceholder);
TARN_WRAP_EXPORT const char* wrap_plug_getPlugHALID(WrapHandle plug);
TARN_WRAP_EXPORT void wrap_plug_setPlugHALID(WrapHandle plug, const char* id);

#ifdef __cplusplus
}  /* extern "C" */

#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace VelmorTarn {
class ITarnPlug;
}

/* The forwarders whose arguments or results are C++ objects (C names for C++ callers only, as in TarnWrap.h). */
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wreturn-type-c-linkage"
#endif
extern "C" {
TARN_WRAP_EXPORT std::ostream& wrap_bus_debug(WrapHandle bus, std::ostream& out);
TARN_WRAP_EXPORT void wrap_device_enumerateNameStrings(WrapHandle device, std::map<unsigned int, std::string>& names);
TARN_WRAP_EXPORT std::vector<char> wrap_device_getHALPropertyList(WrapHandle device);
TARN_WRAP_EXPORT std::vector<uint32_t> wrap_device_getSampleRates(WrapHandle device);
TARN_WRAP_EXPORT void wrap_device_getPlugs(WrapHandle device, std::vector<VelmorTarn::ITarnPlug*>& plugs);
}
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
#endif

#endif /* TARN_WRAP_DEVICE_H */
