#include "IOBuffer.h"

IOBuffer::~IOBuffer() { delete[] allocation; }

void IOBuffer::Allocate(void* newOwner, UInt32 bytes) {
    Byte* made = new Byte[bytes]();
    delete[] allocation;
    owner = newOwner;
    allocation = made;
    address = made;
    size = bytes;
}
