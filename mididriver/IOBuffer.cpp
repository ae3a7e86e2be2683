/*
 * Owns one zero-filled byte array, replaced only after the new allocation has succeeded.
 */
#include "IOBuffer.h"

IOBuffer::~IOBuffer() { delete[] address; }

void IOBuffer::Allocate(void* newOwner, UInt32 bytes) {
    Byte* made = new Byte[bytes]();
    delete[] address;
    owner = newOwner;
    address = made;
    size = bytes;
}
