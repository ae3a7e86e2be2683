/*
 * Loads property lists from the main bundle and turns their entries into typed values and stream
 * limits. A TarnBundleTable loads its list on construction and releases it on destruction, so the
 * dictionaries and arrays reached through it are borrowed and must not outlive it. Lookups check
 * the type of what they find, so a missing key and a value of the wrong type look the same to the
 * caller. TarnLoadRoutaLimits builds on these lookups and keeps the record's defaults for whatever
 * the list does not give.
 */
#include "TarnBundleTables.h"

#include <charconv>
#include <utility>
#include <vector>

#include "CFBundle.h"
#include "CFStream.h"
#include "CFString.h"
#include "TarnAppMgr.h"

namespace {

// Keys are looked up by their text; a temporary string stands for the key for one lookup.
const void* ValueOf(CFDictionaryRef dictionary, const char* key) {
    if (dictionary == nullptr || key == nullptr) return nullptr;
    CFStringRef name = CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8);
    if (name == nullptr) return nullptr;
    const void* value = CFDictionaryGetValue(dictionary, name);
    // The lookup does not retain the value: it belongs to the dictionary and stays valid after the
    // key is released.
    CFRelease(name);
    return value;
}

// Null stands for both a missing value and one of another type. The null test comes first because
// CFGetTypeID needs a real object.
template <typename Ref>
Ref As(const void* value, CFTypeID type) {
    return (value != nullptr && CFGetTypeID(value) == type) ? static_cast<Ref>(value) : nullptr;
}

std::optional<std::string> TextOf(CFStringRef value) {
    if (value == nullptr) return std::nullopt;
    // The maximum size leaves out the terminating zero, hence the extra byte. It is an upper
    // bound, so the text is cut to its real length after the copy.
    const CFIndex size = CFStringGetMaximumSizeForEncoding(CFStringGetLength(value), kCFStringEncodingUTF8) + 1;
    std::string text(static_cast<std::size_t>(size), '\0');
    if (!CFStringGetCString(value, text.data(), size, kCFStringEncodingUTF8)) return std::nullopt;
    text.resize(std::char_traits<char>::length(text.c_str()));
    return text;
}

}  // namespace

// True means the resource was found and its stream opened, not that it parsed, so the list must be
// checked too. The caller owns the list and releases it.
bool CTarnAppMgr::LoadDeviceListTable(CFStringRef name, CFStringRef type, CFPropertyListRef* list) {
    if (list != nullptr) *list = nullptr;
    CFBundleRef bundle = CFBundleGetMainBundle();
    if (bundle == nullptr || list == nullptr) return false;
    CFURLRef url = CFBundleCopyResourceURL(bundle, name, type, nullptr);
    if (url == nullptr) return false;
    CFReadStreamRef stream = CFReadStreamCreateWithFile(nullptr, url);
    const bool opened = stream != nullptr && CFReadStreamOpen(stream);
    if (opened) {
        // A file that does not parse leaves no list; callers take that as a missing list.
        *list = CFPropertyListCreateFromStream(nullptr, stream, 0, kCFPropertyListMutableContainersAndLeaves, nullptr,
                                               nullptr);
        CFReadStreamClose(stream);
    }
    if (stream != nullptr) CFRelease(stream);
    CFRelease(url);
    return opened;
}

TarnBundleTable::TarnBundleTable(const char* name) {
    CFStringRef resource = CFStringCreateWithCString(nullptr, name, kCFStringEncodingUTF8);
    CTarnAppMgr::LoadDeviceListTable(resource, CFSTR("plist"), &m_list);
    if (resource != nullptr) CFRelease(resource);
}

TarnBundleTable::~TarnBundleTable() {
    if (m_list != nullptr) CFRelease(m_list);
}

CFDictionaryRef TarnBundleTable::Dictionary() const { return As<CFDictionaryRef>(m_list, CFDictionaryGetTypeID()); }

CFArrayRef TarnBundleTable::Array() const { return As<CFArrayRef>(m_list, CFArrayGetTypeID()); }

std::optional<std::string> TarnPlistText(CFDictionaryRef dictionary, const char* key) {
    return TextOf(As<CFStringRef>(ValueOf(dictionary, key), CFStringGetTypeID()));
}

std::optional<std::uint32_t> TarnPlistDecimal(CFDictionaryRef dictionary, const char* key) {
    const std::optional<std::string> text = TarnPlistText(dictionary, key);
    if (!text || text->empty()) return std::nullopt;
    std::uint32_t value = 0;
    const char* end = text->data() + text->size();
    const auto [stop, error] = std::from_chars(text->data(), end, value, 10);
    // The whole text must be a number that fits 32 bits: "48" gives 48, while "48k", "-1" and
    // "4294967296" give nothing.
    if (error != std::errc() || stop != end) return std::nullopt;
    return value;
}

CFDictionaryRef TarnPlistDictionary(CFDictionaryRef dictionary, const char* key) {
    return As<CFDictionaryRef>(ValueOf(dictionary, key), CFDictionaryGetTypeID());
}

CFArrayRef TarnPlistArray(CFDictionaryRef dictionary, const char* key) {
    return As<CFArrayRef>(ValueOf(dictionary, key), CFArrayGetTypeID());
}

CFDictionaryRef TarnPlistDictionaryAt(CFArrayRef array, std::uint32_t index) {
    if (array == nullptr || index >= static_cast<std::uint64_t>(CFArrayGetCount(array))) return nullptr;
    return As<CFDictionaryRef>(CFArrayGetValueAtIndex(array, static_cast<CFIndex>(index)), CFDictionaryGetTypeID());
}

namespace {

// The keys of a stream's charge, in the list and in each model's dictionary.
void ReadCharge(CFDictionaryRef dictionary, TarnStreamCharge& charge) {
    for (auto [key, field] : {std::pair{"BANDWIDTH_OVERHEAD", &TarnStreamCharge::overhead},
                              std::pair{"BANDWIDTH_HEADER", &TarnStreamCharge::header},
                              std::pair{"BANDWIDTH_SAMPLE", &TarnStreamCharge::sample}}) {
        // A missing or malformed number leaves the field as it was, which lets a model's entry
        // override only part of the charge.
        if (const std::optional<std::uint32_t> value = TarnPlistDecimal(dictionary, key)) charge.*field = *value;
    }
}

}  // namespace

// A null or unlisted model gets the list-wide charge. The reference points into this record, so it
// must not outlive it.
const TarnStreamCharge& TarnRoutaLimits::ChargeOf(const char* modelID) const {
    if (modelID == nullptr) return charge;
    const auto found = byModel.find(modelID);
    return found != byModel.end() ? found->second : charge;
}

TarnRoutaLimits TarnLoadRoutaLimits() {
    TarnRoutaLimits limits;
    TarnBundleTable table("TarnRouta");
    CFDictionaryRef root = table.Dictionary();
    if (root == nullptr) return limits;
    if (const std::optional<std::uint32_t> value = TarnPlistDecimal(root, "NUMMAXNODES")) limits.maxNodes = *value;
    ReadCharge(root, limits.charge);
    CFDictionaryRef models = TarnPlistDictionary(root, "BANDWIDTH_BY_MODEL");
    const CFIndex count = models != nullptr ? CFDictionaryGetCount(models) : 0;
    std::vector<const void*> keys(static_cast<std::size_t>(count));
    if (count > 0) CFDictionaryGetKeysAndValues(models, keys.data(), nullptr);
    for (const void* key : keys) {
        const std::optional<std::string> model = TextOf(As<CFStringRef>(key, CFStringGetTypeID()));
        CFDictionaryRef charged = model ? TarnPlistDictionary(models, model->c_str()) : nullptr;
        if (charged == nullptr) continue;
        // The model starts from the list-wide charge, which must therefore be read first. With a
        // list-wide overhead of 10 and header of 4, a model giving only a header of 6 ends with 10
        // and 6.
        TarnStreamCharge& charge = limits.byModel.emplace(*model, limits.charge).first->second;
        ReadCharge(charged, charge);
    }
    return limits;
}
