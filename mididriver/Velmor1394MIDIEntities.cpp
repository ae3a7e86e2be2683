// The entities of the driver's CoreMIDI devices: one per plug, output plug i before input plug i, kept in step
// with the kernel device's plugs.
#include "MIDIDriverProperties.h"
#include "Velmor1394MIDIDriver.h"

namespace {

// The entity's first source (input) or destination (output), or 0.
MIDIEndpointRef endpointOf(MIDIEntityRef entity, bool isInput) {
    // The count is checked before index 0 is asked for, so an entity without that direction gives
    // 0. GetReferenceNumber relies on this to tell that an entity belongs to the other direction.
    if (isInput) return MIDIEntityGetNumberOfSources(entity) > 0 ? MIDIEntityGetSource(entity, 0) : 0;
    return MIDIEntityGetNumberOfDestinations(entity) > 0 ? MIDIEntityGetDestination(entity, 0) : 0;
}

// Sets the plug's name (by reference number) as the entity's name.
OSStatus nameEntity(Velmor1394LocalDevice* local, MIDIEntityRef entity, UInt32 refNumber) {
    // A successful GetMIDIPlugName hands over a string that must be released here, whether or not
    // the property could be set. On failure the function returns before the release, with name
    // still null.
    CFStringRef name = nullptr;
    const IOReturn read = local->GetMIDIPlugName(refNumber, &name);
    if (read != kIOReturnSuccess) return read;
    const OSStatus set = MIDIObjectSetStringProperty(entity, kMIDIPropertyName, name);
    CFRelease(name);
    return set;
}

// Numbers plug `index` of a direction on the entity's endpoint and names the entity after it.
OSStatus refreshEntity(Velmor1394LocalDevice* local, MIDIEntityRef entity, bool isInput, UInt32 index) {
    UInt32 refNumber = 0;
    const IOReturn read = local->GetMIDIPlug(isInput, index, &refNumber);
    if (read != kIOReturnSuccess) return read;
    // The property is signed, so the number is cast here and cast back in GetReferenceNumber; a
    // value above 0x7FFFFFFF survives the round trip. The number is set before the name, so a
    // failed name read leaves the entity with its new number and its old name.
    const OSStatus set =
        MIDIObjectSetIntegerProperty(endpointOf(entity, isInput), k1394RefNumberProperty, static_cast<SInt32>(refNumber));
    if (set != noErr) return set;
    return nameEntity(local, entity, refNumber);
}

}  // namespace

// Answers 0 both when the entity has no endpoint in this direction and when the endpoint carries
// no number. Callers that search by number must therefore treat 0 as no match.
UInt32 Velmor1394MIDIDriver::GetReferenceNumber(MIDIEntityRef entity, bool isInput) {
    const MIDIEndpointRef endpoint = endpointOf(entity, isInput);
    SInt32 refNumber = 0;
    if (endpoint == 0 || MIDIObjectGetIntegerProperty(endpoint, k1394RefNumberProperty, &refNumber) != noErr) return 0;
    return static_cast<UInt32>(refNumber);
}

OSStatus Velmor1394MIDIDriver::AddEntities(Velmor1394LocalDevice* local, MIDIDeviceRef device, bool embedded,
                                           UInt32 inputs, UInt32 outputs) {
    OSStatus status = noErr;
    // The loop runs to the larger of the two counts and skips the direction that has run out. With
    // 3 inputs and 2 outputs the order is out 0, in 0, out 1, in 1, in 2.
    for (UInt32 i = 0; i < inputs || i < outputs; ++i) {
        for (const bool isInput : {false, true}) {
            if (i >= (isInput ? inputs : outputs)) continue;
            UInt32 refNumber = 0;
            status = local->GetMIDIPlug(isInput, i, &refNumber);
            // Number 0 gets no entity, because GetReferenceNumber uses 0 for "no number" and such
            // an entity could not be found again by RenameEntity or RemoveEntity.
            if (status == kIOReturnSuccess && refNumber != 0)
                status = AddOneEntitiy(local, device, isInput, refNumber, embedded);
        }
    }
    return status;
}

OSStatus Velmor1394MIDIDriver::AddOneEntitiy(Velmor1394LocalDevice* local, MIDIDeviceRef device, bool isInput,
                                             UInt32 refNumber, bool embedded) {
    CFStringRef name = nullptr;
    const IOReturn read = local->GetMIDIPlugName(refNumber, &name);
    if (read != kIOReturnSuccess) return read;
    MIDIEntityRef entity = 0;
    // An input plug becomes an entity with one source and no destination, an output plug the
    // reverse. The number goes on the endpoint, not the entity, and is set only once the entity
    // exists.
    if (MIDIDeviceAddEntity(device, name, embedded, isInput ? 1 : 0, isInput ? 0 : 1, &entity) == noErr)
        MIDIObjectSetIntegerProperty(endpointOf(entity, isInput), k1394RefNumberProperty,
                                     static_cast<SInt32>(refNumber));
    CFRelease(name);
    return noErr;
}

OSStatus Velmor1394MIDIDriver::UpdateDevice(Velmor1394LocalDevice* local, MIDIDeviceRef device) {
    UInt32 inputs = 0, outputs = 0;
    // Both counts are read before the device is touched, so a failing read leaves its entities as
    // they were.
    IOReturn status = local->GetNumMIDIInputPlugs(&inputs);
    if (status == kIOReturnSuccess) status = local->GetNumMIDIOutputPlugs(&outputs);
    if (status != kIOReturnSuccess) return status;
    const ItemCount entities = MIDIDeviceGetNumberOfEntities(device);
    UInt32 withSource = 0, withDestination = 0;
    for (ItemCount i = 0; i < entities; ++i) {
        const MIDIEntityRef entity = MIDIDeviceGetEntity(device, i);
        if (MIDIEntityGetNumberOfSources(entity) > 0) ++withSource;
        if (MIDIEntityGetNumberOfDestinations(entity) > 0) ++withDestination;
    }
    // Equal counts keep the existing entities and refresh them in place, so references held to
    // them stay valid. If either count differs, the whole set is rebuilt, which also restores the
    // output-before-input order.
    if (withSource == inputs && withDestination == outputs) {
        UpdateAllEntities(local, device);
    } else {
        for (ItemCount i = 0; i < entities; ++i) {
            // Index 0 is removed each time because the remaining entities move down; the loop
            // count was taken before the first removal.
            const OSStatus removed = MIDIDeviceRemoveEntity(device, MIDIDeviceGetEntity(device, 0));
            if (removed != noErr) return removed;
        }
        const OSStatus added = AddEntities(local, device, false, inputs, outputs);
        if (added != noErr) return added;
    }
    // Each getter gives a string that is released after it is set. The first failing read ends the
    // update, with the earlier properties already written.
    const std::pair<CFStringRef, IOReturn (Velmor1394LocalDevice::*)(CFStringRef*)> names[] = {
        {kMIDIPropertyManufacturer, &Velmor1394LocalDevice::GetVendorName},
        {kMIDIPropertyName, &Velmor1394LocalDevice::GetDeviceName},
        {kMIDIPropertyModel, &Velmor1394LocalDevice::GetModelName},
    };
    for (const auto& [key, read] : names) {
        CFStringRef value = nullptr;
        const IOReturn got = (local->*read)(&value);
        if (got != kIOReturnSuccess) return got;
        MIDIObjectSetStringProperty(device, key, value);
        CFRelease(value);
    }
    return noErr;
}

OSStatus Velmor1394MIDIDriver::UpdateAllEntities(Velmor1394LocalDevice* local, MIDIDeviceRef device) {
    // Each direction has its own counter, so the entities may stand in any order. For out, in,
    // out, in, in the plug indexes are output 0, input 0, output 1, input 1, input 2.
    UInt32 outputIndex = 0, inputIndex = 0;
    const ItemCount entities = MIDIDeviceGetNumberOfEntities(device);
    for (ItemCount i = 0; i < entities; ++i) {
        const MIDIEntityRef entity = MIDIDeviceGetEntity(device, i);
        if (MIDIEntityGetNumberOfDestinations(entity) > 0) {
            const OSStatus status = refreshEntity(local, entity, false, outputIndex++);
            if (status != noErr) return status;
        }
        if (MIDIEntityGetNumberOfSources(entity) > 0) {
            const OSStatus status = refreshEntity(local, entity, true, inputIndex++);
            if (status != noErr) return status;
        }
    }
    return noErr;
}

OSStatus Velmor1394MIDIDriver::RenameEntity(Velmor1394LocalDevice* local, MIDIDeviceRef device, bool isInput,
                                            UInt32 refNumber) {
    const ItemCount entities = MIDIDeviceGetNumberOfEntities(device);
    for (ItemCount i = 0; i < entities; ++i) {
        const MIDIEntityRef entity = MIDIDeviceGetEntity(device, i);
        const UInt32 own = GetReferenceNumber(entity, isInput);
        // The walk goes on after a match, so every entity with this number in this direction is
        // renamed. Finding none is not an error.
        if (own == 0 || own != refNumber) continue;
        const OSStatus status = nameEntity(local, entity, refNumber);
        if (status != noErr) return status;
    }
    return noErr;
}

OSStatus Velmor1394MIDIDriver::RemoveEntity(Velmor1394LocalDevice*, MIDIDeviceRef device, bool isInput,
                                            UInt32 refNumber) {
    // The count is read again on each pass and i stays put after a removal, since the next entity
    // slides into its place: once index 1 is removed, the old index 2 is at 1. A failed removal
    // must return, or the same entity would be tried forever.
    for (ItemCount i = 0; i < MIDIDeviceGetNumberOfEntities(device);) {
        const MIDIEntityRef entity = MIDIDeviceGetEntity(device, i);
        const UInt32 own = GetReferenceNumber(entity, isInput);
        if (own == 0 || own != refNumber) {
            ++i;
            continue;
        }
        const OSStatus status = MIDIDeviceRemoveEntity(device, entity);
        if (status != noErr) return status;
    }
    return noErr;
}

OSStatus Velmor1394MIDIDriver::AddEntity(Velmor1394LocalDevice* local, MIDIDeviceRef device, bool isInput,
                                         UInt32 refNumber) {
    // The new entity goes behind the existing ones, so the pairing of outputs and inputs is not
    // kept for a plug added this way. It is not embedded, as in UpdateDevice.
    return AddOneEntitiy(local, device, isInput, refNumber, false);
}
