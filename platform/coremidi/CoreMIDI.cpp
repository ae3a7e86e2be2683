/*
 * Keeps the tree of devices, entities and endpoints that publishing calls build and client calls
 * read, in one registry behind one lock. Each public call takes that lock once, looks its
 * reference up and answers a status, a count or a child reference. The lock is not recursive, so
 * find, make and erase expect it held, and code running under it must not call a public function
 * here. Creating a device does not list it: the setup is a separate vector that decides what
 * MIDIGetDevice shows.
 */
#include "CoreMIDI.h"

#include <algorithm>
#include <utility>

#include "CFDictionary.h"
#include "CFNumber.h"
#include "CFString.h"
#include "MIDIRegistry.h"
#include "TarnCFStringText.h"
#include "TarnCoreMIDI.h"

using namespace coremidisim;

// Properties are stored under the UTF-8 text of these strings, not their pointers, so another
// CFString with equal text finds the same entry.
const CFStringRef kMIDIPropertyName = TarnCFStringMakeConstant("name");
const CFStringRef kMIDIPropertyManufacturer = TarnCFStringMakeConstant("manufacturer");
const CFStringRef kMIDIPropertyModel = TarnCFStringMakeConstant("model");
const CFStringRef kMIDIPropertyOffline = TarnCFStringMakeConstant("offline");

namespace coremidisim {

// Built on the first call, and C++ makes that initialisation thread-safe, so callers need no
// set-up step before taking the lock.
Registry& registry() {
    static Registry instance;
    return instance;
}

MIDIObject* find(Registry& r, MIDIObjectRef ref) {
    auto found = r.objects.find(ref);
    return found == r.objects.end() ? nullptr : &found->second;
}

// References count up from 1, which leaves 0 free to mean no parent or no such child. The map
// keeps its nodes in place, so pointers from find stay valid while further objects are made.
MIDIObjectRef make(Registry& r, ObjectKind kind, MIDIObjectRef parent) {
    const MIDIObjectRef ref = r.nextRef++;
    MIDIObject& object = r.objects[ref];
    object.kind = kind;
    object.parent = parent;
    return ref;
}

}  // namespace coremidisim

namespace {

Value text(CFStringRef value) { return Value{false, 0, TarnUTF8Of(value)}; }

// The child list of a kind below an object, or null when the object is not of the kind that holds it.
const std::vector<MIDIObjectRef>* children(const MIDIObject* object, ObjectKind parentKind,
                                           std::vector<MIDIObjectRef> MIDIObject::*list) {
    // Asking a device for its sources fails this kind check, so countOf and childAt both answer 0
    // for a reference of the wrong kind.
    return object != nullptr && object->kind == parentKind ? &(object->*list) : nullptr;
}

ItemCount countOf(MIDIObjectRef ref, ObjectKind parentKind, std::vector<MIDIObjectRef> MIDIObject::*list) {
    Registry& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    const auto* items = children(find(r, ref), parentKind, list);
    return items == nullptr ? 0 : static_cast<ItemCount>(items->size());
}

MIDIObjectRef childAt(MIDIObjectRef ref, ItemCount index, ObjectKind parentKind,
                      std::vector<MIDIObjectRef> MIDIObject::*list) {
    Registry& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    const auto* items = children(find(r, ref), parentKind, list);
    return items != nullptr && index < items->size() ? (*items)[index] : 0;
}

// Deletes ref and everything under it from the object map, children first. It does not touch the
// parent's child list or the setup, so the caller must unlink ref beforehand; an unknown ref is
// ignored.
void erase(Registry& r, MIDIObjectRef ref) {
    MIDIObject* object = find(r, ref);
    if (object == nullptr) return;
    const std::vector<MIDIObjectRef> below = [object] {
        std::vector<MIDIObjectRef> all = object->entities;
        all.insert(all.end(), object->sources.begin(), object->sources.end());
        all.insert(all.end(), object->destinations.begin(), object->destinations.end());
        return all;
    }();
    for (MIDIObjectRef child : below) erase(r, child);
    r.objects.erase(ref);
}

// Hands the property `key` of `ref` to `read` under the registry's lock, when it exists and is of the kind asked.
template <class Read>
OSStatus readProperty(MIDIObjectRef ref, CFStringRef key, bool integer, Read read) {
    Registry& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    const MIDIObject* object = find(r, ref);
    if (object == nullptr) return kMIDIObjectNotFound;
    auto found = object->properties.find(TarnUTF8Of(key));
    if (found == object->properties.end()) return kMIDIUnknownProperty;
    if (found->second.isInteger != integer) return kMIDIWrongPropertyType;
    // The callback runs with the lock held, so it must not call back into the public functions. On
    // the failures above it is not called, which leaves the caller's output variable as it was.
    read(found->second);
    return noErr;
}

OSStatus writeProperty(MIDIObjectRef ref, CFStringRef key, Value value) {
    Registry& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    MIDIObject* object = find(r, ref);
    if (object == nullptr) return kMIDIObjectNotFound;
    // The whole value is replaced, type included: an integer set over a string makes later string
    // reads answer kMIDIWrongPropertyType. A missing key is added.
    object->properties[TarnUTF8Of(key)] = std::move(value);
    return noErr;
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
    return countOf(device, ObjectKind::Device, &MIDIObject::entities);
}
MIDIEntityRef MIDIDeviceGetEntity(MIDIDeviceRef device, ItemCount index) {
    return childAt(device, index, ObjectKind::Device, &MIDIObject::entities);
}
ItemCount MIDIEntityGetNumberOfSources(MIDIEntityRef entity) {
    return countOf(entity, ObjectKind::Entity, &MIDIObject::sources);
}
MIDIEndpointRef MIDIEntityGetSource(MIDIEntityRef entity, ItemCount index) {
    return childAt(entity, index, ObjectKind::Entity, &MIDIObject::sources);
}
ItemCount MIDIEntityGetNumberOfDestinations(MIDIEntityRef entity) {
    return countOf(entity, ObjectKind::Entity, &MIDIObject::destinations);
}
MIDIEndpointRef MIDIEntityGetDestination(MIDIEntityRef entity, ItemCount index) {
    return childAt(entity, index, ObjectKind::Entity, &MIDIObject::destinations);
}

OSStatus MIDIObjectGetStringProperty(MIDIObjectRef ref, CFStringRef key, CFStringRef* value) {
    return readProperty(ref, key, false, [value](const Value& found) {
        *value = CFStringCreateWithCString(nullptr, found.text.c_str(), kCFStringEncodingUTF8);
    });
}

OSStatus MIDIObjectSetStringProperty(MIDIObjectRef ref, CFStringRef key, CFStringRef value) {
    return writeProperty(ref, key, text(value));
}

OSStatus MIDIObjectGetIntegerProperty(MIDIObjectRef ref, CFStringRef key, SInt32* value) {
    return readProperty(ref, key, true, [value](const Value& found) { *value = found.integer; });
}

OSStatus MIDIObjectSetIntegerProperty(MIDIObjectRef ref, CFStringRef key, SInt32 value) {
    return writeProperty(ref, key, Value{true, value, {}});
}

OSStatus MIDIObjectRemoveProperty(MIDIObjectRef ref, CFStringRef key) {
    Registry& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    MIDIObject* object = find(r, ref);
    if (object == nullptr) return kMIDIObjectNotFound;
    if (object->properties.erase(TarnUTF8Of(key)) == 0) return kMIDIUnknownProperty;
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
        CFTypeRef v = value.isInteger
                          ? static_cast<CFTypeRef>(CFNumberCreate(nullptr, kCFNumberSInt32Type, &value.integer))
                          : static_cast<CFTypeRef>(
                                CFStringCreateWithCString(nullptr, value.text.c_str(), kCFStringEncodingUTF8));
        CFDictionarySetValue(dictionary, k, v);
        // The dictionary's callbacks have retained key and value, so these releases only give up
        // the references this loop created; without them each call would leak.
        CFRelease(k);
        CFRelease(v);
    }
    *properties = dictionary;
    return noErr;
}

// Only counts the request; the objects and the setup stay as they are. TarnMIDIRestartCount reads
// the counter back.
OSStatus MIDIRestart() {
    Registry& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    ++r.restarts;
    return noErr;
}

OSStatus MIDIDeviceCreate(void* owner, CFStringRef name, CFStringRef manufacturer, CFStringRef model,
                          MIDIDeviceRef* device) {
    Registry& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    *device = make(r, ObjectKind::Device, 0);
    MIDIObject& made = *find(r, *device);
    made.owner = owner;
    // These literal keys must match the texts of the kMIDIProperty constants, or the property
    // getters would not find them. Offline is not set here, so reading it answers
    // kMIDIUnknownProperty until it is written.
    made.properties = {{"name", text(name)}, {"manufacturer", text(manufacturer)}, {"model", text(model)}};
    return noErr;
}

// Builds the entity and its endpoints under one hold of the lock, so no other thread sees it half
// made. In a fresh registry with device 1, asking for two sources and one destination makes entity
// 2, sources 3 and 4 and destination 5.
OSStatus MIDIDeviceAddEntity(MIDIDeviceRef device, CFStringRef name, Boolean, ItemCount sources,
                             ItemCount destinations, MIDIEntityRef* entity) {
    Registry& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    const MIDIObject* owner = find(r, device);
    // Checked before make, so a bad device reference uses up no number and leaves no orphan entity
    // behind.
    if (owner == nullptr || owner->kind != ObjectKind::Device) return kMIDIObjectNotFound;
    const MIDIEntityRef made = make(r, ObjectKind::Entity, device);
    find(r, made)->properties = {{"name", text(name)}};
    for (ItemCount i = 0; i < sources; ++i) {
        const MIDIEndpointRef endpoint = make(r, ObjectKind::Source, made);
        find(r, made)->sources.push_back(endpoint);
    }
    for (ItemCount i = 0; i < destinations; ++i) {
        const MIDIEndpointRef endpoint = make(r, ObjectKind::Destination, made);
        find(r, made)->destinations.push_back(endpoint);
    }
    find(r, device)->entities.push_back(made);
    *entity = made;
    return noErr;
}

OSStatus MIDIDeviceRemoveEntity(MIDIDeviceRef device, MIDIEntityRef entity) {
    Registry& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    MIDIObject* owner = find(r, device);
    if (owner == nullptr || owner->kind != ObjectKind::Device) return kMIDIObjectNotFound;
    auto found = std::find(owner->entities.begin(), owner->entities.end(), entity);
    if (found == owner->entities.end()) return kMIDIObjectNotFound;
    // Unlink before deleting: erase leaves the owner's list alone, and a reference kept there
    // would lead to no object.
    owner->entities.erase(found);
    erase(r, entity);
    return noErr;
}

OSStatus MIDISetupAddDevice(MIDIDeviceRef device) {
    Registry& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    if (find(r, device) == nullptr) return kMIDIObjectNotFound;
    // Adding a listed device again succeeds without a second entry and keeps its place in the
    // order.
    if (std::find(r.setup.begin(), r.setup.end(), device) == r.setup.end()) r.setup.push_back(device);
    return noErr;
}

// Only unlists the device. The object, its entities and its properties stay, so the reference
// still works and can be added again, at the end of the list.
OSStatus MIDISetupRemoveDevice(MIDIDeviceRef device) {
    Registry& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    auto found = std::find(r.setup.begin(), r.setup.end(), device);
    if (found == r.setup.end()) return kMIDIObjectNotFound;
    r.setup.erase(found);
    return noErr;
}

OSStatus MIDIEndpointSetRefCons(MIDIEndpointRef endpoint, void* ref1, void* ref2) {
    Registry& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    MIDIObject* object = find(r, endpoint);
    if (object == nullptr || (object->kind != ObjectKind::Source && object->kind != ObjectKind::Destination))
        return kMIDIUnknownEndpoint;
    object->refCon1 = ref1;
    object->refCon2 = ref2;
    return noErr;
}

OSStatus MIDIEndpointGetRefCons(MIDIEndpointRef endpoint, void** ref1, void** ref2) {
    Registry& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    const MIDIObject* object = find(r, endpoint);
    if (object == nullptr || (object->kind != ObjectKind::Source && object->kind != ObjectKind::Destination))
        return kMIDIUnknownEndpoint;
    // Either output may be null when the caller wants just the other one.
    if (ref1) *ref1 = object->refCon1;
    if (ref2) *ref2 = object->refCon2;
    return noErr;
}

UInt32 TarnMIDIRestartCount() {
    Registry& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    return r.restarts;
}

// nextRef is left running, so references handed out before the reset do not match later objects:
// if 5 was the last one, the next object is 6 and looking up 5 finds nothing.
void TarnMIDIReset() {
    Registry& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    r.objects.clear();
    r.setup.clear();
    r.restarts = 0;
    r.received.clear();
}
