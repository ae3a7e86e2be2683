#include "CoreMIDI.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "CFDictionary.h"
#include "CFString.h"
#include "TarnCoreMIDI.h"

const CFStringRef kMIDIPropertyName = TarnCFStringMakeConstant("name");
const CFStringRef kMIDIPropertyManufacturer = TarnCFStringMakeConstant("manufacturer");
const CFStringRef kMIDIPropertyModel = TarnCFStringMakeConstant("model");

namespace {

struct MIDIObject {
    std::map<std::string, std::string> properties;
    std::vector<MIDIEntityRef> entities;  // of a device
};

struct Registry {
    std::mutex lock;
    std::map<MIDIObjectRef, MIDIObject> objects;
    std::vector<MIDIDeviceRef> setup;  // the published devices
    MIDIObjectRef nextRef = 1;
    UInt32 restarts = 0;
};

Registry& registry() {
    static Registry instance;
    return instance;
}

std::string utf8(CFStringRef text) {
    if (text == nullptr) return {};
    const CFIndex size = CFStringGetMaximumSizeForEncoding(CFStringGetLength(text), kCFStringEncodingUTF8) + 1;
    std::string buffer(static_cast<std::size_t>(size), '\0');
    if (!CFStringGetCString(text, buffer.data(), size, kCFStringEncodingUTF8)) return {};
    buffer.resize(std::char_traits<char>::length(buffer.c_str()));
    return buffer;
}

// The object of a reference, or null; the registry's lock is held by the caller.
MIDIObject* find(Registry& r, MIDIObjectRef ref) {
    auto found = r.objects.find(ref);
    return found == r.objects.end() ? nullptr : &found->second;
}

MIDIObjectRef make(Registry& r, std::map<std::string, std::string> properties) {
    const MIDIObjectRef ref = r.nextRef++;
    r.objects[ref].properties = std::move(properties);
    return ref;
}

}  // namespace

ItemCount MIDIGetNumberOfDevices() {
    Registry& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    return static_cast<ItemCount>(r.setup.size());
}

MIDIDeviceRef MIDIGetDevice(ItemCount index) {
    Registry& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    return index < r.setup.size() ? r.setup[index] : 0;
}

ItemCount MIDIDeviceGetNumberOfEntities(MIDIDeviceRef device) {
    Registry& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    const MIDIObject* object = find(r, device);
    return object == nullptr ? 0 : static_cast<ItemCount>(object->entities.size());
}

MIDIEntityRef MIDIDeviceGetEntity(MIDIDeviceRef device, ItemCount index) {
    Registry& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    const MIDIObject* object = find(r, device);
    return object != nullptr && index < object->entities.size() ? object->entities[index] : 0;
}

OSStatus MIDIObjectGetStringProperty(MIDIObjectRef ref, CFStringRef key, CFStringRef* value) {
    Registry& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    const MIDIObject* object = find(r, ref);
    if (object == nullptr) return kMIDIObjectNotFound;
    auto found = object->properties.find(utf8(key));
    if (found == object->properties.end()) return kMIDIUnknownProperty;
    *value = CFStringCreateWithCString(nullptr, found->second.c_str(), kCFStringEncodingUTF8);
    return noErr;
}

OSStatus MIDIObjectSetStringProperty(MIDIObjectRef ref, CFStringRef key, CFStringRef value) {
    Registry& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    MIDIObject* object = find(r, ref);
    if (object == nullptr) return kMIDIObjectNotFound;
    object->properties[utf8(key)] = utf8(value);
    return noErr;
}

OSStatus MIDIObjectRemoveProperty(MIDIObjectRef ref, CFStringRef key) {
    Registry& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    MIDIObject* object = find(r, ref);
    if (object == nullptr) return kMIDIObjectNotFound;
    if (object->properties.erase(utf8(key)) == 0) return kMIDIUnknownProperty;
    return noErr;
}

OSStatus MIDIObjectGetProperties(MIDIObjectRef ref, CFPropertyListRef* properties, Boolean) {
    Registry& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    const MIDIObject* object = find(r, ref);
    if (object == nullptr) return kMIDIObjectNotFound;
    CFMutableDictionaryRef dictionary =
        CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    for (const auto& [key, value] : object->properties) {
        CFStringRef k = CFStringCreateWithCString(nullptr, key.c_str(), kCFStringEncodingUTF8);
        CFStringRef v = CFStringCreateWithCString(nullptr, value.c_str(), kCFStringEncodingUTF8);
        CFDictionarySetValue(dictionary, k, v);
        CFRelease(k);
        CFRelease(v);
    }
    *properties = dictionary;
    return noErr;
}

OSStatus MIDIRestart() {
    Registry& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    ++r.restarts;
    return noErr;
}

OSStatus MIDIDeviceCreate(void*, CFStringRef name, CFStringRef manufacturer, CFStringRef model,
                          MIDIDeviceRef* device) {
    Registry& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    *device = make(r, {{"name", utf8(name)}, {"manufacturer", utf8(manufacturer)}, {"model", utf8(model)}});
    return noErr;
}

OSStatus MIDIDeviceAddEntity(MIDIDeviceRef device, CFStringRef name, Boolean, ItemCount, ItemCount,
                             MIDIEntityRef* entity) {
    Registry& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    if (find(r, device) == nullptr) return kMIDIObjectNotFound;
    const MIDIEntityRef made = make(r, {{"name", utf8(name)}});
    find(r, device)->entities.push_back(made);
    *entity = made;
    return noErr;
}

OSStatus MIDISetupAddDevice(MIDIDeviceRef device) {
    Registry& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    if (find(r, device) == nullptr) return kMIDIObjectNotFound;
    if (std::find(r.setup.begin(), r.setup.end(), device) == r.setup.end()) r.setup.push_back(device);
    return noErr;
}

OSStatus MIDISetupRemoveDevice(MIDIDeviceRef device) {
    Registry& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    auto found = std::find(r.setup.begin(), r.setup.end(), device);
    if (found == r.setup.end()) return kMIDIObjectNotFound;
    r.setup.erase(found);
    return noErr;
}

UInt32 TarnMIDIRestartCount() {
    Registry& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    return r.restarts;
}

void TarnMIDIReset() {
    Registry& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    r.objects.clear();
    r.setup.clear();
    r.restarts = 0;
}
