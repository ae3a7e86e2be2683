/*
 * Creates plug-in instances through CFPlugIn and copies zero-terminated 16-bit strings into malloc
 * blocks.
 */
#include "ComSupport.h"

#include <cstdlib>
#include <cstring>

#include "CFPlugIn.h"

namespace tarnasync {

void* CreateIUnknown(const V_GUID& type, const V_GUID& factory) {
    CFUUIDRef typeId = CFUUIDCreateFromUUIDBytes(kCFAllocatorDefault, type.Bytes());
    CFUUIDRef factoryId = CFUUIDCreateFromUUIDBytes(kCFAllocatorDefault, factory.Bytes());
    void* instance = CFPlugInInstanceCreate(kCFAllocatorDefault, factoryId, typeId);
    // The two identifiers were created here, so they are released here.
    CFRelease(factoryId);
    CFRelease(typeId);
    return instance;
}

unsigned short* CreateOLEString(const unsigned short* text, int length) {
    if (length < 0 || (length > 0 && text == nullptr)) return nullptr;
    const auto count = static_cast<std::size_t>(length);
    auto* copy = static_cast<unsigned short*>(std::malloc((count + 1) * sizeof(unsigned short)));
    if (copy == nullptr) return nullptr;
    // The copy goes by length alone, so zeros inside the text are kept and text needs no
    // terminator.
    if (count > 0) std::memcpy(copy, text, count * sizeof(unsigned short));
    copy[count] = 0;
    return copy;
}

// A null text counts as length 0, so the result is an empty string, a lone terminator, rather than
// null.
unsigned short* CreateOLEString(const unsigned short* text) { return CreateOLEString(text, wideStrLen(text)); }

int wideStrLen(const unsigned short* text) {
    if (text == nullptr) return 0;
    int length = 0;
    while (text[length] != 0) ++length;
    return length;
}

}  // namespace tarnasync
