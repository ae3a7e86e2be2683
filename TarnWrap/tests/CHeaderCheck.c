/* Compiled as C: the library's header must stay usable from C. */
#include "TarnWrap.h"

uint32_t tarnWrapCHeaderCheck(void) {
    WrapPlugConnectionList list = {0, 0, 0};
    WrapModelID ids = {0, 0};
    return wrap_IsTARNError(4097) + list.count + ids.modelID + (uint32_t)kWrapPutBackFailed;
}
