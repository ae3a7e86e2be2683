/*
 * Returns only for noErr; every other status leaves as an exception, so callers need no check
 * afterwards.
 */
#include "HB7ChipFailure.h"

#include "ETarnException.h"
#include "MacErrors.h"

void hb7::RaiseOnFailure(OSStatus status) {
    using namespace VelmorTarn;
    if (status == noErr) return;
    if (status == paramErr) raise<ETarnPlugInParamError>();
    if (status == kIOReturnNoBandwidth) raise<ETarnDeviceNoResources>();
    raise<ETarnPluginException>();
}
