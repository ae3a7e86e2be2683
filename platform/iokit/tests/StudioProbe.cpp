// A program started by hand, as small as one can be: it includes no simulator header, links no simulator
// library and builds no network, and prints the GUID of every FireWire device its IOKit calls find, one line
// each. ProgramStudioTest starts it with the environment it tries.
#include <cstdio>

#include "IOKitLib.h"
#include "ProbeSupport.h"

int main() {
    io_iterator_t iterator = IO_OBJECT_NULL;
    if (IOServiceGetMatchingServices(kIOMasterPortDefault, IOServiceMatching("IOFireWireDevice"), &iterator) !=
        KERN_SUCCESS) {
        return 1;
    }
    while (io_object_t device = IOIteratorNext(iterator)) {
        std::printf("%016llx\n", guidOf(device));
        IOObjectRelease(device);
    }
    IOObjectRelease(iterator);
    return 0;
}
