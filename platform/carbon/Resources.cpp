/*
 * Keeps resources in one in-memory table keyed by type and id, and hands out handles to copies of
 * their bytes. An entry has at most one loaded block, which points back at its entry; calls that
 * take a handle find the resource through that back pointer, so the two links are set and cleared
 * together, under the mutex. Partial reads, partial writes and resizing work on the table's bytes
 * and leave a loaded handle's bytes alone. ResError is kept per thread, so it has to be read on
 * the thread that made the call.
 */
#include "Resources.h"

#include <QFile>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "CFString.h"
#include "CarbonMemory.h"
#include "HandlesInternal.h"
#include "ResourcesInternal.h"
#include "TarnResources.h"

namespace carbonsim {

bool appendMacRomanPascal(const std::string& utf8, std::vector<char>& out) {
    CFStringRef s = CFStringCreateWithCString(nullptr, utf8.c_str(), kCFStringEncodingUTF8);
    Str255 pascal;
    const bool ok = s != nullptr && CFStringGetPascalString(s, pascal, sizeof pascal, kCFStringEncodingMacRoman);
    if (s != nullptr) CFRelease(s);
    // pascal[0] is the length, so "Yes" appends four bytes: 3, Y, e, s. On failure out is left as
    // it was.
    if (ok) out.insert(out.end(), pascal, pascal + 1 + pascal[0]);
    return ok;
}

struct ResourceEntry {
    std::vector<char> bytes;  // the table's copy, which partial reads and writes work on
    Block* loaded = nullptr;  // the handle given out, or null
};

}  // namespace carbonsim

namespace {

using carbonsim::Block;
using carbonsim::ResourceEntry;
using Key = std::pair<ResType, SInt16>;

std::recursive_mutex g_mutex;
std::map<Key, std::unique_ptr<ResourceEntry>>& table() {
    // Allocated once and not deleted, so the table is still usable while other static objects are
    // destroyed at exit.
    static auto* entries = new std::map<Key, std::unique_ptr<ResourceEntry>>;
    return *entries;
}
thread_local OSErr t_resError = noErr;
bool g_resLoad = true;

void setError(OSStatus code) { t_resError = static_cast<OSErr>(code); }

// An exact match wins; otherwise a Japanese id falls back to its base, so 10128 finds 128. The
// base's own entry is returned, so both ids then share one handle, and a partial write through it
// changes the base resource.
ResourceEntry* find(ResType type, SInt16 id) {
    auto it = table().find({type, id});
    if (it == table().end() && id >= kTarnJapaneseResourceOffset)
        it = table().find({type, static_cast<SInt16>(id - kTarnJapaneseResourceOffset)});
    return it == table().end() ? nullptr : it->second.get();
}

// The resource a handle holds, or null (ResError set).
ResourceEntry* resourceOf(Handle h) {
    Block* block = carbonsim::blockOf(h);
    if (block == nullptr || block->resource == nullptr) {
        if (block == nullptr) {
            setError(MemError());
        } else {
            setError(resAttrErr);
        }
        return nullptr;
    }
    return block->resource;
}

// A handle that no longer holds its resource.
void detach(ResourceEntry& entry) {
    // The block can outlive the entry as a plain handle, so its back pointer has to be cleared
    // before the entry is freed, or it would dangle.
    if (entry.loaded != nullptr) entry.loaded->resource = nullptr;
    entry.loaded = nullptr;
}

void registerBytes(ResType type, SInt16 id, std::vector<char> bytes) {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    auto& slot = table()[{type, id}];
    // The assignment below destroys the old entry. A handle given out for it keeps the old bytes;
    // the next GetResource makes a new handle.
    if (slot) detach(*slot);
    slot = std::make_unique<ResourceEntry>();
    slot->bytes = std::move(bytes);
}

constexpr ResType kStringListType = 0x53545223;  // 'STR#'
constexpr ResType kStringType = 0x53545220;      // 'STR '

}  // namespace

void TarnRegisterResource(ResType type, SInt16 id, const void* bytes, std::size_t size) {
    const char* p = static_cast<const char*>(bytes);
    registerBytes(type, id, std::vector<char>(p, p + size));
}

bool TarnRegisterStringList(SInt16 id, const std::vector<std::string>& items) {
    if (items.size() > 0x7FFF) return false;
    // The count goes high byte first: 300 items give 1 and 44. Nothing is registered until every
    // item has converted, so a failure leaves an earlier list in place.
    std::vector<char> bytes{static_cast<char>(items.size() >> 8), static_cast<char>(items.size() & 0xFF)};
    for (const std::string& item : items)
        if (!carbonsim::appendMacRomanPascal(item, bytes)) return false;
    registerBytes(kStringListType, id, std::move(bytes));
    return true;
}

bool TarnRegisterString(SInt16 id, const std::string& text) {
    std::vector<char> bytes;
    if (!carbonsim::appendMacRomanPascal(text, bytes)) return false;
    registerBytes(kStringType, id, std::move(bytes));
    return true;
}

bool TarnRegisterResourceFile(ResType type, SInt16 id, const std::string& qrcPath) {
    QFile file(QString::fromStdString(qrcPath));
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = file.readAll();
    registerBytes(type, id, std::vector<char>(bytes.begin(), bytes.end()));
    return true;
}

const std::vector<char>* TarnFindResource(ResType type, SInt16 id) {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    const ResourceEntry* entry = find(type, id);
    return entry == nullptr ? nullptr : &entry->bytes;
}

const void* TarnResourceBytes(OSType type, SInt16 id, UInt32* byteCount) {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    const ResourceEntry* entry = find(type, id);
    if (entry == nullptr) return nullptr;
    if (byteCount != nullptr) *byteCount = static_cast<UInt32>(entry->bytes.size());
    return entry->bytes.data();
}

void TarnForgetResources() {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    for (auto& [key, entry] : table()) detach(*entry);
    table().clear();
}

Handle GetResource(ResType type, SInt16 id) {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    ResourceEntry* entry = find(type, id);
    if (entry == nullptr) {
        setError(resNotFound);
        return nullptr;
    }
    setError(noErr);
    if (entry->loaded == nullptr) {
        // With loading off the new block is empty; a block that already has its bytes keeps them
        // whatever the flag says.
        Handle h = carbonsim::newBlock(g_resLoad ? entry->bytes : std::vector<char>());
        entry->loaded = carbonsim::blockOf(h);
        entry->loaded->resource = entry;
    } else if (g_resLoad && entry->loaded->bytes.empty() && !entry->bytes.empty()) {
        entry->loaded->bytes = entry->bytes;  // made while loading was off: load it now
        // The assignment may move the vector's storage, so the master pointer is set again. The
        // handle is that pointer's address and stays the same.
        entry->loaded->master = entry->loaded->bytes.data();
    }
    return &entry->loaded->master;
}

Handle Get1Resource(ResType type, SInt16 id) { return GetResource(type, id); }

StringHandle GetString(SInt16 id) { return reinterpret_cast<StringHandle>(GetResource(kStringType, id)); }

void GetIndString(Str255 theString, SInt16 strListID, SInt16 index) {
    theString[0] = 0;
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    const ResourceEntry* entry = find(kStringListType, strListID);
    if (entry == nullptr) {
        setError(resNotFound);
        return;
    }
    // From here on an index below 1 or past the count gives an empty string with ResError noErr;
    // resNotFound means the list itself is missing.
    setError(noErr);
    const std::vector<char>& b = entry->bytes;
    if (b.size() < 2 || index < 1) return;
    const int count = (static_cast<unsigned char>(b[0]) << 8) | static_cast<unsigned char>(b[1]);
    // Items vary in length, so the list is walked from its start. For "Yes", "No" the bytes are 0
    // 2 3 Y e s 2 N o: item 1 is at 2, and 2 + 1 + 3 puts item 2 at 6.
    std::size_t at = 2;
    for (int i = 1; i <= count && at < b.size(); ++i) {
        const std::size_t length = static_cast<unsigned char>(b[at]);
        if (at + 1 + length > b.size()) return;  // a damaged list: nothing past the damage
        if (i == index) {
            theString[0] = static_cast<unsigned char>(length);
            std::memcpy(theString + 1, b.data() + at + 1, length);
            return;
        }
        at += 1 + length;
    }
}

void SetResLoad(Boolean load) {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    g_resLoad = load != 0;
}

void ReleaseResource(Handle theResource) {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    ResourceEntry* entry = resourceOf(theResource);
    if (entry == nullptr) return;
    // detach clears entry->loaded, so the block is remembered first. Only the handle goes; the
    // table keeps its bytes.
    Block* block = entry->loaded;
    detach(*entry);
    carbonsim::disposeBlock(block);
    setError(noErr);
}

void DetachResource(Handle theResource) {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    ResourceEntry* entry = resourceOf(theResource);
    if (entry == nullptr) return;
    detach(*entry);
    setError(noErr);
}

OSErr ResError() { return t_resError; }

SInt32 GetResourceSizeOnDisk(Handle theResource) {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    const ResourceEntry* entry = resourceOf(theResource);
    if (entry == nullptr) return -1;
    setError(noErr);
    return static_cast<SInt32>(entry->bytes.size());
}

void ReadPartialResource(Handle theResource, SInt32 offset, void* buffer, SInt32 count) {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    const ResourceEntry* entry = resourceOf(theResource);
    if (entry == nullptr) return;
    const auto size = static_cast<SInt64>(entry->bytes.size());
    if (offset < 0 || count < 0 || buffer == nullptr || offset > size) {
        setError(inputOutOfBounds);
        return;
    }
    // A read past the end copies what there is and still reports it: size 10, offset 8, count 5
    // copies 2 bytes and sets inputOutOfBounds.
    const SInt64 n = std::min<SInt64>(count, size - offset);
    if (n > 0) std::memcpy(buffer, entry->bytes.data() + offset, static_cast<std::size_t>(n));
    setError(n < count ? OSStatus{inputOutOfBounds} : OSStatus{noErr});
}

void WritePartialResource(Handle theResource, SInt32 offset, const void* buffer, SInt32 count) {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    ResourceEntry* entry = resourceOf(theResource);
    if (entry == nullptr) return;
    const auto size = static_cast<SInt64>(entry->bytes.size());
    // Unlike a read, a write that does not fit changes nothing. The sum is taken in SInt64 so that
    // a large offset plus count cannot overflow.
    if (offset < 0 || count < 0 || buffer == nullptr || static_cast<SInt64>(offset) + count > size) {
        setError(inputOutOfBounds);
        return;
    }
    if (count > 0) std::memcpy(entry->bytes.data() + offset, buffer, static_cast<std::size_t>(count));
    setError(noErr);
}

void SetResourceSize(Handle theResource, SInt32 newSize) {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    ResourceEntry* entry = resourceOf(theResource);
    if (entry == nullptr) return;
    if (newSize < 0) {
        setError(paramErr);
        return;
    }
    // Growth is filled with zeros, and shrinking drops the tail.
    entry->bytes.resize(static_cast<std::size_t>(newSize), 0);
    setError(noErr);
}

void AddResource(Handle theData, ResType theType, SInt16 theID, ConstStr255Param) {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    Block* block = carbonsim::blockOf(theData);
    if (block == nullptr) {
        setError(nilHandleErr);
        return;
    }
    if (block->resource != nullptr) {
        setError(resAttrErr);
        return;
    }
    // The exact key is tested, without find's fallback, so a Japanese id can be added while only
    // its base exists.
    auto& slot = table()[{theType, theID}];
    if (slot) {
        setError(addResFailed);
        return;
    }
    slot = std::make_unique<ResourceEntry>();
    // The table takes a copy and the caller's handle becomes the loaded one: GetResource returns
    // this same handle, but later changes made through it do not reach the table.
    slot->bytes = block->bytes;
    slot->loaded = block;
    block->resource = slot.get();
    setError(noErr);
}
