// Strings on their way to the kernel. A StringParam carries the size and the 32-bit address of a NUL-terminated
// UTF-8 buffer in the caller's address space; the buffers of one call live in this holder, mapped on the
// connection so the kernel can reach them through their 32-bit addresses, and go when the call is done.
#pragma once

#include <memory>
#include <vector>

#include "CFString.h"
#include "IOKitTypes.h"
#include "Velmor1394StreamIF.h"

class StringParamBuffers {
public:
    explicit StringParamBuffers(io_connect_t connection) : m_connection(connection) {}
    ~StringParamBuffers();
    StringParamBuffers(const StringParamBuffers&) = delete;
    StringParamBuffers& operator=(const StringParamBuffers&) = delete;

    // Fills the record from the string. It stays {0, 0} for a null string, a string whose largest UTF-8 form
    // plus the NUL is at most one byte, and when the buffer cannot be made, filled or mapped. The size is that
    // largest form plus one, so it may exceed the text, which ends at its NUL.
    void fill(CFStringRef string, Velmor1394StreamIF::StringParam& param);

private:
    struct Held {
        std::unique_ptr<char[]> bytes;
        UInt32 address;
    };
    io_connect_t m_connection;
    std::vector<Held> m_held;
};
