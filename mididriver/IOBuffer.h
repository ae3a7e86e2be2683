// A user-space buffer that the kernel MIDI service reads or fills after the driver registered (prepared) it.
#pragma once

#include <atomic>

#include "MacTypes.h"

class IOBuffer {
public:
    IOBuffer() = default;
    ~IOBuffer();
    IOBuffer(const IOBuffer&) = delete;
    IOBuffer& operator=(const IOBuffer&) = delete;

    // Records the owner and allocates size bytes (std::bad_alloc when that fails).
    void Allocate(void* owner, UInt32 size);

    void* owner = nullptr;          // the object that allocated it; a read completion finds its device here
    Byte* address = nullptr;        // the data area given to the kernel, freed by the destructor
    UInt32 size = 0;                // bytes
    // True while a read or write on this buffer is outstanding in the kernel. Completions clear it on the driver
    // I/O thread while teardown reads it on another, so it is an atomic byte.
    std::atomic<bool> busy{false};
    UInt32 kernelId = 0;            // from the prepare call; 0 when not prepared
    // How the kernel names this buffer's memory and the buffer object in 32-bit records, while prepared.
    UInt32 userAddress = 0;
    UInt32 objectReference = 0;
};
