// Registry objects, iterators, matching and properties over the simulated registry (Backend.h).
#include <cstring>

#include "Backend.h"
#include "CFData.h"
#include "CFNumber.h"
#include "CFString.h"
#include "IOKitInternal.h"
#include "IOKitLib.h"

using namespace iokitsim;

namespace {


// The size comes from the type because the array parameter is really a pointer, whose sizeof would
// be wrong. strncpy writes no terminator when the name fills the space, so the last byte is set by
// hand; longer names are cut.
void copyName(const std::string& name, io_name_t out) {
    std::strncpy(out, name.c_str(), sizeof(io_name_t) - 1);
    out[sizeof(io_name_t) - 1] = '\0';
}

// The iterator holds a snapshot of entry ids, not handles, so it keeps no references on the
// entries. The caller owns the new handle's single reference. An empty list still gives a valid
// handle, whose first IOIteratorNext answers null.
io_iterator_t newIterator(std::vector<fwsim::EntryId> items) {
    Record record;
    record.kind = Kind::Iterator;
    record.iterator = std::make_shared<IteratorState>();
    record.iterator->items = std::move(items);
    return ObjectTable::instance().add(std::move(record));
}

}  // namespace

namespace iokitsim {

// Expects a record that has already left the table. A plain iterator needs no step here, because
// its state goes with the last shared_ptr to it.
void endRecord(Record& record) {
    if (record.notification) endNotification(*record.notification);
    if (record.connection) endConnection(*record.connection);
}

}  // namespace iokitsim

kern_return_t IOMasterPort(mach_port_t, mach_port_t* masterPort) {
    if (masterPort == nullptr) return kIOReturnBadArgument;
    *masterPort = kIOMasterPortDefault;
    return KERN_SUCCESS;
}

kern_return_t IOObjectRetain(io_object_t object) { return ObjectTable::instance().retain(object); }

kern_return_t IOObjectRelease(io_object_t object) {
    std::optional<Record> ended;
    const kern_return_t status = ObjectTable::instance().release(object, ended);
    // Runs after release() has returned and given up the table's lock, since ending a notification
    // or connection can reach into the network.
    if (ended) endRecord(*ended);
    return status;
}

UInt32 IOObjectGetRetainCount(io_object_t object) { return ObjectTable::instance().retainCount(object); }

// Comparing the numbers is enough, because the table gives an entry the same handle each time it
// is asked for.
Boolean IOObjectIsEqualTo(io_object_t object, io_object_t anObject) { return object == anObject; }

// Needs a live entry: a terminated one, an iterator or a null buffer all answer
// kIOReturnBadArgument.
kern_return_t IOObjectGetClass(io_object_t object, io_name_t className) {
    const std::shared_ptr<Backend> registry = Backend::current();
    const fwsim::EntryId entry = registry->live(object);
    if (entry == fwsim::kNoEntry || className == nullptr) return kIOReturnBadArgument;
    const std::string name = registry->className(entry);
    // Gone between the two questions (only the daemon's registry can change in between).
    if (name.empty()) return kIOReturnBadArgument;
    copyName(name, className);
    return KERN_SUCCESS;
}

Boolean IOObjectConformsTo(io_object_t object, const char* className) {
    const std::shared_ptr<Backend> registry = Backend::current();
    // Uses entryOf rather than live, so the handle of an entry that has since terminated still
    // gets as far as the registry's conformsTo.
    const fwsim::EntryId entry = ObjectTable::instance().entryOf(object);
    return entry != fwsim::kNoEntry && className && registry->conformsTo(entry, className);
}

// Each handle returned carries a reference that the caller must release. With items {5, 7, 9} and
// 7 gone in the meantime, an ordinary iterator gives the handles of 5 and 9, then null, and stays
// at null because next remains at the end.
io_object_t IOIteratorNext(io_iterator_t iterator) {
    // find() hands back a copy of the record, whose shared_ptr keeps the iterator's state alive
    // through the loop even if another thread releases the handle.
    const std::optional<Record> record = ObjectTable::instance().find(iterator);
    if (!record || record->kind != Kind::Iterator) return IO_OBJECT_NULL;
    IteratorState& state = *record->iterator;
    const std::shared_ptr<Backend> registry = Backend::current();
    // Entries terminated since the iterator was made are skipped, except by a terminate notification. The
    // registry is asked outside the iterator's lock, which a matching notification takes under the registry's.
    for (;;) {
        fwsim::EntryId entry = fwsim::kNoEntry;
        {
            std::lock_guard lock(state.mutex);
            if (state.next >= state.items.size()) {
                // A matching notification's iterator hands out each match once and is armed once drained.
                if (record->notification) {
                    // Emptying the list and resetting next lets later matches be appended and read
                    // from index 0. Arming happens under the same lock as the check for the end,
                    // so a match cannot slip in between the two and go without its callback.
                    state.items.clear();
                    state.next = 0;
                    state.armed = true;
                }
                break;
            }
            // The position advances before the entry is checked, so a skipped entry is not looked
            // at again on the next pass.
            entry = state.items[state.next++];
        }
        if (registry->exists(entry) || (state.keepsTerminated && registry->wasTerminated(entry)))
            return ObjectTable::instance().entryHandle(entry, true);
    }
    return IO_OBJECT_NULL;
}

// The caller owns the dictionary and normally passes that reference on to
// IOServiceGetMatchingServices, which consumes it.
CFMutableDictionaryRef IOServiceMatching(const char* name) {
    if (name == nullptr) return nullptr;
    CFMutableDictionaryRef matching =
        CFDictionaryCreateMutable(nullptr, 1, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    CFStringRef value = CFStringCreateWithCString(nullptr, name, kCFStringEncodingUTF8);
    CFDictionarySetValue(matching, CFSTR("IOProviderClass"), value);
    // The dictionary's value callbacks retained the string, so dropping this reference leaves the
    // dictionary as its owner.
    CFRelease(value);
    return matching;
}

// Consumes one reference to matching on every path, failures included, so the caller must not
// release it afterwards. Only IOProviderClass is consulted; other keys do not narrow the result.
kern_return_t IOServiceGetMatchingServices(mach_port_t, CFDictionaryRef matching, io_iterator_t* existing) {
    if (existing) *existing = IO_OBJECT_NULL;
    if (matching == nullptr || existing == nullptr) {
        if (matching) CFRelease(matching);
        return kIOReturnBadArgument;
    }
    // The value is borrowed from the dictionary, so its text has to be copied into className
    // before the dictionary is released below.
    const auto value = static_cast<CFStringRef>(CFDictionaryGetValue(matching, CFSTR("IOProviderClass")));
    char className[sizeof(io_name_t)] = {};
    // The type is checked before the value is read as a string. A name that does not fit the
    // buffer with its terminator fails the conversion and ends as a bad argument.
    const bool named = value && CFGetTypeID(value) == CFStringGetTypeID() &&
                       CFStringGetCString(value, className, sizeof className, kCFStringEncodingUTF8);
    CFRelease(matching);
    if (!named) return kIOReturnBadArgument;
    const std::shared_ptr<Backend> registry = Backend::current();
    *existing = newIterator(registry->matching(className));
    return KERN_SUCCESS;
}

// Consumes matching through the call below. The service returned has its own reference, so it
// outlives the temporary iterator; no match gives IO_OBJECT_NULL.
io_service_t IOServiceGetMatchingService(mach_port_t masterPort, CFDictionaryRef matching) {
    io_iterator_t iterator = IO_OBJECT_NULL;
    if (IOServiceGetMatchingServices(masterPort, matching, &iterator) != KERN_SUCCESS) return IO_OBJECT_NULL;
    const io_service_t first = IOIteratorNext(iterator);
    IOObjectRelease(iterator);
    return first;
}

// The caller owns a reference to the root. A backend without a network has no root and gives
// IO_OBJECT_NULL.
io_registry_entry_t IORegistryGetRootEntry(mach_port_t) {
    const fwsim::EntryId root = Backend::current()->root();
    return root != fwsim::kNoEntry ? ObjectTable::instance().entryHandle(root, true) : IO_OBJECT_NULL;
}

// Options of 0 select neither parents nor recursion, which leaves the direct children.
kern_return_t IORegistryEntryGetChildIterator(io_registry_entry_t entry, const char* plane, io_iterator_t* iterator) {
    return IORegistryEntryCreateIterator(entry, plane, 0, iterator);
}

kern_return_t IORegistryEntryGetParentEntry(io_registry_entry_t entry, const char* plane,
                                            io_registry_entry_t* parent) {
    const std::shared_ptr<Backend> registry = Backend::current();
    const fwsim::EntryId id = registry->live(entry);
    if (parent) *parent = IO_OBJECT_NULL;
    // The plane is tested before parent() is called, since turning a null plane into a std::string
    // would be undefined.
    if (id == fwsim::kNoEntry || parent == nullptr || !registry->isPlane(plane)) return kIOReturnBadArgument;
    const fwsim::EntryId up = registry->parent(id, plane);
    // An entry with no parent in this plane, such as the root, is a valid question with no answer,
    // hence a different error from the bad arguments above.
    if (up == fwsim::kNoEntry) return kIOReturnNoDevice;
    *parent = ObjectTable::instance().entryHandle(up, true);
    return KERN_SUCCESS;
}

kern_return_t IORegistryEntryCreateIterator(io_registry_entry_t entry, const char* plane, IOOptionBits options,
                                            io_iterator_t* iterator) {
    const std::shared_ptr<Backend> registry = Backend::current();
    const fwsim::EntryId id = registry->live(entry);
    if (iterator) *iterator = IO_OBJECT_NULL;
    if (id == fwsim::kNoEntry || iterator == nullptr || !registry->isPlane(plane)) return kIOReturnBadArgument;
    // Nodes that were due to leave or join by now have done so, whether or not a transaction went out since, as
    // a kernel's registry shows them.
    registry->runDueEvents();
    std::vector<fwsim::EntryId> items;
    // Walks upwards, nearest parent first, without the entry itself. For a chain root, bus, node,
    // starting at node gives {bus, root} with the recursive flag and just {bus} without it.
    if (options & kIORegistryIterateParents) {
        for (fwsim::EntryId up = registry->parent(id, plane); up != fwsim::kNoEntry; up = registry->parent(up, plane)) {
            items.push_back(up);
            if (!(options & kIORegistryIterateRecursively)) break;
        }
    } else if (options & kIORegistryIterateRecursively) {
        items = registry->descendants(id, plane);
    } else {
        items = registry->children(id, plane);
    }
    *iterator = newIterator(std::move(items));
    return KERN_SUCCESS;
}

kern_return_t IORegistryCreateIterator(mach_port_t masterPort, const char* plane, IOOptionBits options,
                                       io_iterator_t* iterator) {
    const io_registry_entry_t root = IORegistryGetRootEntry(masterPort);
    // Without a network the registry counts as empty, not as broken: the caller gets an iterator
    // with no items and success, and the plane is not checked.
    if (root == IO_OBJECT_NULL) {
        if (iterator) *iterator = newIterator({});
        return iterator ? static_cast<kern_return_t>(KERN_SUCCESS) : static_cast<kern_return_t>(kIOReturnBadArgument);
    }
    const kern_return_t status = IORegistryEntryCreateIterator(root, plane, options, iterator);
    // The iterator keeps only ids, so the root's reference can go whether or not the call
    // succeeded.
    IOObjectRelease(root);
    return status;
}

// The caller owns the object returned and must release it. Null stands for a bad handle or key as
// well as for a property the entry lacks.
CFTypeRef IORegistryEntryCreateCFProperty(io_registry_entry_t entry, CFStringRef key, CFAllocatorRef, IOOptionBits) {
    const std::shared_ptr<Backend> registry = Backend::current();
    fwsim::EntryId id = registry->live(entry);
    // A terminated service still answers its last properties to whoever holds it.
    if (id == fwsim::kNoEntry) {
        const fwsim::EntryId gone = ObjectTable::instance().entryOf(entry);
        // The fallback is limited to entries the registry records as terminated, so a handle that
        // names no entry still gets null.
        if (gone != fwsim::kNoEntry && registry->wasTerminated(gone)) id = gone;
    }
    char name[256] = {};
    // A key that needs more than 255 bytes in UTF-8 does not fit the buffer and is answered with
    // null.
    if (id == fwsim::kNoEntry || key == nullptr || !CFStringGetCString(key, name, sizeof name, kCFStringEncodingUTF8))
        return nullptr;
    const std::optional<fwsim::Property> property = registry->property(id, name);
    if (!property) return nullptr;
    switch (property->kind) {
        case fwsim::Property::Kind::Number: {
            // A number keeps its width, as IOKit hands kernel numbers to CoreFoundation: a 16-bit node id such as
            // 0xFFC0 is an SInt16 (read back as 16 bits it is the same pattern), a GUID an SInt64.
            const UInt64 n = property->number;
            // Picks the narrowest signed type that holds the declared bits, whatever the value: 8
            // bits of 0xFF become an SInt8 of -1, a 24-bit number becomes an SInt32, and anything
            // over 32 bits an SInt64.
            if (property->bits <= 8) {
                const SInt8 v = static_cast<SInt8>(n);
                return CFNumberCreate(nullptr, kCFNumberSInt8Type, &v);
            }
            if (property->bits <= 16) {
                const SInt16 v = static_cast<SInt16>(n);
                return CFNumberCreate(nullptr, kCFNumberSInt16Type, &v);
            }
            if (property->bits <= 32) {
                const SInt32 v = static_cast<SInt32>(n);
                return CFNumberCreate(nullptr, kCFNumberSInt32Type, &v);
            }
            const SInt64 v = static_cast<SInt64>(n);
            return CFNumberCreate(nullptr, kCFNumberSInt64Type, &v);
        }
        case fwsim::Property::Kind::Data:
            return CFDataCreate(nullptr, property->data.data(), static_cast<CFIndex>(property->data.size()));
        case fwsim::Property::Kind::String:
            return CFStringCreateWithCString(nullptr, property->text.c_str(), kCFStringEncodingUTF8);
    }
    return nullptr;
}
