/* Compiled as C: the library's headers must stay usable from C. */
#include "TarnWrap.h"
#include "TarnWrapRates.h"

uint32_t tarnWrapCHeaderCheck(void) {
    WrapPlugConnectionList list = {0, 0, 0};
    WrapModelID ids = {0, 0};
    WrapDeviceOffTheRate off = {0, 0, 0, {0}};
    WrapNotPutBack left = {0, {0}, {0}, {0}};
    WrapDeviceSending said = {0, kWrapDeviceSilent};
    WrapDeviceReading read = {0, kWrapDeviceStopped, false};
    return wrap_IsTARNError(4097) + list.count + ids.modelID + (uint32_t)kWrapPutBackFailed + off.rateCount +
           (uint32_t)sizeof left.why + said.says + read.says;
}
