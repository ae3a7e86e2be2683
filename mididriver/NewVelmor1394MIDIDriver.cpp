// The bundle's only export: the factory the MIDI server calls for kMIDIDriverTypeID.
#include "Velmor1394MIDIDriver.h"

extern "C" __attribute__((visibility("default"))) void* NewVelmor1394MIDIDriver(CFAllocatorRef, CFUUIDRef requestedTypeID) {
    if (requestedTypeID == nullptr || !CFUUIDEqual(requestedTypeID, kMIDIDriverTypeID)) return nullptr;
    try {
        auto* driver = new Velmor1394MIDIDriver;
        return driver->Self();
    } catch (...) {
        return nullptr;
    }
}
