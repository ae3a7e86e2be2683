/*
 * Answers one question about the system, its version, and refuses other selectors.
 */
#include "Gestalt.h"

#include "MacErrors.h"

OSErr Gestalt(OSType selector, SInt32* response) {
    if (response == nullptr) return paramErr;
    if (selector != gestaltSystemVersion) return gestaltUndefSelectorErr;
    *response = kTarnSystemVersion;
    return noErr;
}
