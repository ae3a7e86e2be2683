// A program started by hand, as small as one can be: it includes no simulator header, links no simulator
// library and builds no network, and prints the GUID of every FireWire device its IOKit calls find, one line
// each, then, when the machine has no network because its studio's file could not be read, the fault as a
// program's window would say it ("studio fault: " and the fault). ProgramStudioTest starts it with the environment
// it tries.
#include <cstdio>
#include <string>

#include "IOKitLib.h"
#include "ProbeSupport.h"
#include "TarnIOStudio.h"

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
    if (const std::string fault = TarnIOStudioFileFault(); !fault.empty())
        std::printf("studio fault: %s\n", fault.c_str());
    return 0;
}
