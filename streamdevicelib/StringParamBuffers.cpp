/*
 * Copies strings into UTF-8 buffers, maps each one on the connection, and keeps it until the
 * holder is destroyed.
 */
#include "StringParamBuffers.h"

#include <new>

#include "TarnIOKit.h"

StringParamBuffers::~StringParamBuffers() {
    // Unmapping comes first; the buffers are freed afterwards, when m_held is destroyed.
    for (const Held& held : m_held) TarnIOConnectUnmapBuffer(m_connection, held.address);
}

void StringParamBuffers::fill(CFStringRef string, Velmor1394StreamIF::StringParam& param) {
    param = {0, 0};
    if (string == nullptr) return;
    const CFIndex largest = CFStringGetMaximumSizeForEncoding(CFStringGetLength(string), kCFStringEncodingUTF8);
    if (largest == kCFNotFound || largest + 1 <= 1 || largest + 1 > CFIndex{0xFFFFFFFF}) return;
    const auto size = static_cast<UInt32>(largest + 1);
    std::unique_ptr<char[]> bytes(new (std::nothrow) char[size]);
    if (!bytes || !CFStringGetCString(string, bytes.get(), size, kCFStringEncodingUTF8)) return;
    const UInt32 address = TarnIOConnectMapBuffer(m_connection, bytes.get(), size);
    if (address == 0) return;
    // Moving the pointer leaves the heap buffer in place, so the mapping stays valid.
    m_held.push_back(Held{std::move(bytes), address});
    param = {size, address};
}
