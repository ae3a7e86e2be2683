/*
 * Wraps stdio files in reference-counted stream objects and parses a stream's bytes into a
 * property list. A stream's status and its FILE pointer steer the calls: opening sets both,
 * reading moves the status on, and closing drops the file. The property list reader needs a stream
 * that is already open, gathers its bytes through the ordinary read call and leaves closing to the
 * caller.
 */
#include "CFStream.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "CFPropertyList.h"
#include "CFRuntime.h"
#include "CFStringInternal.h"
#include "CFURLInternal.h"
#include "HostPath.h"
#include "CFValuesInternal.h"

struct __CFReadStream : cfsim::CFObject {
    static constexpr CFTypeID kTypeID = cfsim::kReadStreamTypeID;
    explicit __CFReadStream(std::string p) : path(std::move(p)) {}
    // Closes the file of a stream released while still open; CFReadStreamClose nulls the pointer,
    // so the file is not closed twice.
    ~__CFReadStream() override {
        if (file != nullptr) std::fclose(file);
    }
    CFTypeID typeID() const override { return kTypeID; }

    const std::string path;
    std::FILE* file = nullptr;
    CFStreamStatus status = kCFStreamStatusNotOpen;
};

namespace {

// A property list of this system is a few kilobytes; one far larger is not a property list worth reading.
constexpr CFIndex kMaxStreamedPropertyListBytes = 16 * 1024 * 1024;

}  // namespace

// Does not open the file, so a missing one shows up only in CFReadStreamOpen. The caller owns the
// one reference the new stream starts with.
CFReadStreamRef CFReadStreamCreateWithFile(CFAllocatorRef, CFURLRef fileURL) {
    const std::string path = cfsim::urlPath(fileURL);
    return path.empty() ? nullptr : new __CFReadStream(platform::HostFilePath(path));
}

Boolean CFReadStreamOpen(CFReadStreamRef stream) {
    __CFReadStream* s = cfsim::as<__CFReadStream>(stream);
    if (s == nullptr) return false;
    if (s->status != kCFStreamStatusNotOpen) {
        s->status = kCFStreamStatusError;
        return false;
    }
    s->file = std::fopen(s->path.c_str(), "rb");
    s->status = s->file == nullptr ? kCFStreamStatusError : kCFStreamStatusOpen;
    return s->file != nullptr;
}

CFIndex CFReadStreamRead(CFReadStreamRef stream, UInt8* buffer, CFIndex bufferLength) {
    __CFReadStream* s = cfsim::as<__CFReadStream>(stream);
    if (s == nullptr || s->file == nullptr || buffer == nullptr || bufferLength < 0) return -1;
    if (s->status == kCFStreamStatusAtEnd) return 0;
    const std::size_t n = std::fread(buffer, 1, static_cast<std::size_t>(bufferLength), s->file);
    // Bytes read before the error are dropped. The FILE keeps its error flag, so later reads fail
    // too.
    if (std::ferror(s->file)) {
        s->status = kCFStreamStatusError;
        return -1;
    }
    // A short read is not yet the end: with a 10-byte file and a 64-byte buffer, the first call
    // returns 10 and stays open, the second returns 0 and sets the end. A zero-length request also
    // returns 0 but proves nothing, hence the bufferLength test.
    s->status = (n == 0 && bufferLength > 0) ? kCFStreamStatusAtEnd : kCFStreamStatusOpen;
    return static_cast<CFIndex>(n);
}

void CFReadStreamClose(CFReadStreamRef stream) {
    __CFReadStream* s = cfsim::as<__CFReadStream>(stream);
    if (s == nullptr) return;
    if (s->file != nullptr) std::fclose(s->file);
    s->file = nullptr;
    s->status = kCFStreamStatusClosed;
}

CFStreamStatus CFReadStreamGetStatus(CFReadStreamRef stream) {
    const __CFReadStream* s = cfsim::as<__CFReadStream>(stream);
    return s == nullptr ? kCFStreamStatusError : s->status;
}

CFPropertyListRef CFPropertyListCreateFromStream(CFAllocatorRef allocator, CFReadStreamRef stream,
                                                 CFIndex streamLength, CFOptionFlags mutabilityOption,
                                                 CFPropertyListFormat* format, CFStringRef* errorString) {
    if (errorString != nullptr) *errorString = nullptr;
    auto failWith = [errorString](const char* why) -> CFPropertyListRef {
        if (errorString != nullptr) *errorString = cfsim::createString(QString::fromUtf8(why));
        return nullptr;
    };
    if (CFReadStreamGetStatus(stream) != kCFStreamStatusOpen) return failWith("the stream is not open");
    // The extra byte tells a stream of exactly 16777216 bytes, which is accepted, from a longer
    // one, which is refused below without reading the rest. A streamLength of 100000 is read as
    // 65536 and then at most 34464 bytes.
    const CFIndex limit = streamLength > 0 ? std::min(streamLength, kMaxStreamedPropertyListBytes + 1)
                                           : kMaxStreamedPropertyListBytes + 1;
    std::vector<UInt8> bytes;
    UInt8 chunk[65536];
    while (static_cast<CFIndex>(bytes.size()) < limit) {
        const CFIndex want = std::min<CFIndex>(sizeof chunk, limit - static_cast<CFIndex>(bytes.size()));
        const CFIndex n = CFReadStreamRead(stream, chunk, want);
        if (n < 0) return failWith("reading the stream failed");
        if (n == 0) break;
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    if (static_cast<CFIndex>(bytes.size()) > kMaxStreamedPropertyListBytes)
        return failWith("the stream holds more than a property list can");
    CFDataRef data = new __CFData(std::move(bytes));
    CFPropertyListRef list = CFPropertyListCreateFromXMLData(allocator, data, mutabilityOption, errorString);
    CFRelease(data);
    // Written only on success; after a failure the caller's format is unchanged.
    if (list != nullptr && format != nullptr) *format = kCFPropertyListXMLFormat_v1_0;
    return list;
}
