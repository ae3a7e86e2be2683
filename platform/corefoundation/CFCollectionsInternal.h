// Internal to the CoreFoundation stand-in: array and dictionary objects.
#pragma once

#include <utility>
#include <vector>

#include "CFArray.h"
#include "CFDictionary.h"
#include "CFRuntime.h"

// A null callback table becomes one filled with nulls, so the values are then plain pointers.
struct __CFArray : cfsim::CFObject {
    static constexpr CFTypeID kTypeID = cfsim::kArrayTypeID;
    explicit __CFArray(const CFArrayCallBacks* cb) : callBacks(cb ? *cb : CFArrayCallBacks{}) {}
    ~__CFArray() override;
    CFTypeID typeID() const override { return kTypeID; }
    bool equals(const CFObject& other) const override;

    // A copy, so the caller's table need not outlive the array.
    const CFArrayCallBacks callBacks;
    std::vector<const void*> values;
};

// A flat list of pairs rather than a hash table; the hash callback is stored, but find() compares
// keys one by one.
struct __CFDictionary : cfsim::CFObject {
    static constexpr CFTypeID kTypeID = cfsim::kDictionaryTypeID;
    __CFDictionary(const CFDictionaryKeyCallBacks* k, const CFDictionaryValueCallBacks* v)
        : keyCallBacks(k ? *k : CFDictionaryKeyCallBacks{}), valueCallBacks(v ? *v : CFDictionaryValueCallBacks{}) {}
    ~__CFDictionary() override;
    CFTypeID typeID() const override { return kTypeID; }
    bool equals(const CFObject& other) const override;

    // Index of the key, or -1.
    long find(const void* key) const;

    const CFDictionaryKeyCallBacks keyCallBacks;
    const CFDictionaryValueCallBacks valueCallBacks;
    // In insertion order with one entry per key; each pointer is what the retain callback
    // returned, when there is one.
    std::vector<std::pair<const void*, const void*>> entries;
};
