/*
 * Implements a dictionary as a vector of key and value pairs, searched from the front. Lookups,
 * changes and comparison go through __CFDictionary::find, so the key callbacks alone decide which
 * keys count as the same. The callbacks also decide ownership: setting a value retains through
 * them, and replacing, removing or destroying an entry releases through them. There is no locking
 * here, so callers that share a changing dictionary between threads must do their own.
 */
#include "CFDictionary.h"

#include "CFCollectionsInternal.h"

namespace {

const void* retainValue(CFAllocatorRef, const void* value) { return CFRetain(value); }
void releaseValue(CFAllocatorRef, const void* value) { CFRelease(value); }

}  // namespace

// The hash slot stays null because find() does not use it.
const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks = {0, retainValue, releaseValue, nullptr, CFEqual,
                                                                nullptr};
const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks = {0, retainValue, releaseValue, nullptr, CFEqual};

__CFDictionary::~__CFDictionary() {
    for (auto& [key, value] : entries) {
        // Without a release callback the dictionary does not own the pointer and leaves it alone.
        if (keyCallBacks.release != nullptr) keyCallBacks.release(nullptr, key);
        if (valueCallBacks.release != nullptr) valueCallBacks.release(nullptr, value);
    }
}

long __CFDictionary::find(const void* key) const {
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const void* k = entries[i].first;
        // Identity is tried first, which spares the callback and is the whole test when there is
        // no equal callback. The stored key is passed first, the searched one second.
        if (k == key || (keyCallBacks.equal != nullptr && keyCallBacks.equal(k, key))) return static_cast<long>(i);
    }
    return -1;
}

// The other object must already be known to be a dictionary, as the cast does not check it. Order
// does not matter: equal counts and a match for each key are enough, because keys within one
// dictionary are distinct. Keys are matched by the other dictionary's callbacks, values by this
// one's.
bool __CFDictionary::equals(const CFObject& other) const {
    const auto& o = static_cast<const __CFDictionary&>(other);
    if (entries.size() != o.entries.size()) return false;
    for (const auto& [key, value] : entries) {
        const long i = o.find(key);
        if (i < 0) return false;
        const void* theirs = o.entries[static_cast<std::size_t>(i)].second;
        const bool same = valueCallBacks.equal != nullptr ? valueCallBacks.equal(value, theirs) != 0 : value == theirs;
        if (!same) return false;
    }
    return true;
}

CFTypeID CFDictionaryGetTypeID() { return cfsim::kDictionaryTypeID; }

CFDictionaryRef CFDictionaryCreate(CFAllocatorRef allocator, const void** keys, const void** values,
                                   CFIndex numValues, const CFDictionaryKeyCallBacks* keyCallBacks,
                                   const CFDictionaryValueCallBacks* valueCallBacks) {
    CFMutableDictionaryRef dict = CFDictionaryCreateMutable(allocator, numValues, keyCallBacks, valueCallBacks);
    // Going through CFDictionarySetValue settles duplicates: keys A, B, A with values 1, 2, 3 give
    // two entries, A=3 and then B=2. If either array is null the result is empty.
    for (CFIndex i = 0; keys != nullptr && values != nullptr && i < numValues; ++i)
        CFDictionarySetValue(dict, keys[i], values[i]);
    return dict;
}

CFMutableDictionaryRef CFDictionaryCreateMutable(CFAllocatorRef, CFIndex, const CFDictionaryKeyCallBacks* keyCallBacks,
                                                 const CFDictionaryValueCallBacks* valueCallBacks) {
    return new __CFDictionary(keyCallBacks, valueCallBacks);
}

CFIndex CFDictionaryGetCount(CFDictionaryRef dict) {
    const __CFDictionary* d = cfsim::as<__CFDictionary>(dict);
    return d == nullptr ? 0 : static_cast<CFIndex>(d->entries.size());
}

const void* CFDictionaryGetValue(CFDictionaryRef dict, const void* key) {
    const __CFDictionary* d = cfsim::as<__CFDictionary>(dict);
    if (d == nullptr) return nullptr;
    const long i = d->find(key);
    // The value is borrowed, not retained for the caller. A stored null looks like an absent key
    // here; CFDictionaryContainsKey tells them apart.
    return i < 0 ? nullptr : d->entries[static_cast<std::size_t>(i)].second;
}

Boolean CFDictionaryContainsKey(CFDictionaryRef dict, const void* key) {
    const __CFDictionary* d = cfsim::as<__CFDictionary>(dict);
    return d != nullptr && d->find(key) >= 0;
}

void CFDictionarySetValue(CFMutableDictionaryRef dict, const void* key, const void* value) {
    __CFDictionary* d = cfsim::as<__CFDictionary>(dict);
    if (d == nullptr) return;
    // Retain the new value before releasing the old one: they may be the same object.
    const void* kept = d->valueCallBacks.retain != nullptr ? d->valueCallBacks.retain(nullptr, value) : value;
    const long i = d->find(key);
    if (i >= 0) {
        auto& entry = d->entries[static_cast<std::size_t>(i)];
        if (d->valueCallBacks.release != nullptr) d->valueCallBacks.release(nullptr, entry.second);
        // The entry keeps its first key object, so the key passed in is not retained on this path.
        entry.second = kept;
        return;
    }
    d->entries.emplace_back(d->keyCallBacks.retain != nullptr ? d->keyCallBacks.retain(nullptr, key) : key, kept);
}

void CFDictionaryRemoveValue(CFMutableDictionaryRef dict, const void* key) {
    __CFDictionary* d = cfsim::as<__CFDictionary>(dict);
    if (d == nullptr) return;
    const long i = d->find(key);
    if (i < 0) return;
    // The pair is copied out and erased before the release callbacks run, so code they trigger no
    // longer finds the entry.
    auto entry = d->entries[static_cast<std::size_t>(i)];
    d->entries.erase(d->entries.begin() + i);
    if (d->keyCallBacks.release != nullptr) d->keyCallBacks.release(nullptr, entry.first);
    if (d->valueCallBacks.release != nullptr) d->valueCallBacks.release(nullptr, entry.second);
}

void CFDictionaryGetKeysAndValues(CFDictionaryRef dict, const void** keys, const void** values) {
    const __CFDictionary* d = cfsim::as<__CFDictionary>(dict);
    if (d == nullptr) return;
    for (std::size_t i = 0; i < d->entries.size(); ++i) {
        // The pointers are borrowed: nothing is retained for the caller, and a later change to the
        // dictionary may release them.
        if (keys != nullptr) keys[i] = d->entries[i].first;
        if (values != nullptr) values[i] = d->entries[i].second;
    }
}
