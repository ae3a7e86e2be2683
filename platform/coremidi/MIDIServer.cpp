// The MIDI server stand-in: driver device lists, the driver I/O thread, loading and driving the driver plug-ins,
// and the record of what drivers deliver.
#include <dirent.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "CFArray.h"
#include "CFPlugIn.h"
#include "CFString.h"
#include "CFURL.h"
#include "HostPath.h"
#include "MIDIRegistry.h"
#include "TarnMIDIServer.h"
#include "TarnRunLoopPost.h"
#include "TarnRunLoopClock.h"

using namespace coremidisim;

namespace {

// --- The driver I/O thread: its run loop holds a control source from the start, so it runs until the process
// ends, and follows the clock so that it never moves a virtual clock.
class DriverIOThread {
public:
    // Returns only once run() has published its loop, so loop() can read m_loop without the mutex.
    // The thread starts in the body rather than in the initializer list because m_thread is
    // declared first, and run() uses the mutex, the condition and both references declared after
    // it.
    DriverIOThread() {
        m_thread = std::thread([this] { run(); });
        std::unique_lock lock(m_mutex);
        m_ready.wait(lock, [this] { return m_loop != nullptr; });
    }
    ~DriverIOThread() {
        CFRunLoopStop(m_loop);
        m_thread.join();
    }
    DriverIOThread(const DriverIOThread&) = delete;
    DriverIOThread& operator=(const DriverIOThread&) = delete;

    CFRunLoopRef loop() const { return m_loop; }

    // Posts a block to the I/O thread through the control source and sleeps until it has run. The
    // block captures this frame by reference, which holds because the frame cannot end before done
    // is set.
    void flush() {
        std::mutex doneMutex;
        std::condition_variable doneCondition;
        bool done = false;
        TarnRunLoopSourcePost(m_control, [&] {
            // Runs what the loop holds now, and what that queues, before answering.
            while (CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, true) == kCFRunLoopRunHandledSource) {
            }
            // The notify happens with the lock held: the waiter cannot wake, return and destroy
            // the condition on its stack until this block has finished with it.
            std::lock_guard lock(doneMutex);
            done = true;
            doneCondition.notify_all();
        });
        std::unique_lock lock(doneMutex);
        doneCondition.wait(lock, [&] { return done; });
    }

private:
    void run() {
        CFRunLoopRef loop = CFRunLoopGetCurrent();
        TarnCFRunLoopSetFollowsClock(loop, true);
        m_control = TarnRunLoopPostSourceCreate();
        CFRunLoopAddSource(loop, m_control, kCFRunLoopDefaultMode);
        {
            // m_control is set before this point, so whoever sees m_loop also sees the source that
            // flush() posts to.
            std::lock_guard lock(m_mutex);
            m_loop = loop;
        }
        m_ready.notify_all();
        // Runs of a minute at a time, until the process ends and stops the loop.
        constexpr CFTimeInterval kRunSeconds = 60;
        // A run that merely times out starts the next one. The control source matters here too: a
        // run loop mode without sources or timers returns at once, and this loop would spin.
        while (CFRunLoopRunInMode(kCFRunLoopDefaultMode, kRunSeconds, false) != kCFRunLoopRunStopped) {
        }
        CFRunLoopRemoveSource(loop, m_control, kCFRunLoopDefaultMode);
        CFRelease(m_control);
    }

    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_ready;
    CFRunLoopRef m_loop = nullptr;
    CFRunLoopSourceRef m_control = nullptr;
};

DriverIOThread& ioThread() {
    static DriverIOThread thread;
    return thread;
}

// --- The loaded drivers.
struct LoadedDriver {
    MIDIDriverRef driver = nullptr;
    bool started = false;
};

struct Drivers {
    std::mutex lock;  // guards the list; driver calls run outside it
    std::vector<LoadedDriver> loaded;
};

Drivers& drivers() {
    static Drivers instance;
    return instance;
}

// The IUnknown words every plug-in instance starts with.
struct IUnknownTable {
    IUNKNOWN_C_GUTS;
};

// The Mac paths of the installed driver bundles (CFURLs name Mac paths; the platform maps them under the root).
std::vector<std::string> driverBundles() {
    const std::string folder = platform::HostPath(kTarnMIDIDriversFolder);
    std::vector<std::string> bundles;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return bundles;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        auto endsWith = [&name](const std::string& tail) {
            // The name must be longer than the ending: ".plugin" alone (7 against 7) is refused,
            // while "A.plugin" (8) is compared from position 1.
            return name.size() > tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
        };
        if (endsWith(".plugin") || endsWith(".bundle")) bundles.push_back(std::string(kTarnMIDIDriversFolder) + "/" + name);
    }
    closedir(dir);
    // readdir gives no particular order; sorting makes the load order, and so the start order,
    // repeatable.
    std::sort(bundles.begin(), bundles.end());
    return bundles;
}

// The driver interfaces that the bundle's factories of the driver type make.
std::vector<MIDIDriverRef> instantiate(const std::string& path) {
    std::vector<MIDIDriverRef> made;
    CFStringRef text = CFStringCreateWithCString(nullptr, path.c_str(), kCFStringEncodingUTF8);
    CFURLRef url = text ? CFURLCreateWithFileSystemPath(nullptr, text, kCFURLPOSIXPathStyle, true) : nullptr;
    if (text) CFRelease(text);
    CFPlugInRef plugIn = url ? CFPlugInCreate(nullptr, url) : nullptr;
    if (url) CFRelease(url);
    if (plugIn == nullptr) return made;
    CFArrayRef factories = CFPlugInFindFactoriesForPlugInTypeInPlugIn(kMIDIDriverTypeID, plugIn);
    for (CFIndex i = 0; factories != nullptr && i < CFArrayGetCount(factories); ++i) {
        auto factory = static_cast<CFUUIDRef>(CFArrayGetValueAtIndex(factories, i));
        auto** instance = static_cast<IUnknownTable**>(CFPlugInInstanceCreate(nullptr, factory, kMIDIDriverTypeID));
        if (instance == nullptr) continue;
        void* answered = nullptr;
        // The driver interface must be asked for before the factory's reference is released, or
        // the instance could go away between the two. The reference QueryInterface adds is the one
        // the list keeps, until TarnMIDIServerUnloadDrivers releases it.
        const HRESULT result =
            (*instance)->QueryInterface(instance, CFUUIDGetUUIDBytes(kMIDIDriverInterface2ID), &answered);
        (*instance)->Release(instance);
        if (result == 0 && answered != nullptr) made.push_back(static_cast<MIDIDriverRef>(answered));
    }
    if (factories != nullptr) CFRelease(factories);
    // A loaded plug-in stays loaded; its code serves the instances after this reference goes.
    CFRelease(plugIn);
    return made;
}

}  // namespace

CFRunLoopRef MIDIGetDriverIORunLoop() { return ioThread().loop(); }

void TarnMIDIServerFlushIO() { ioThread().flush(); }

// --- Device lists.
MIDIDeviceListRef MIDIGetDriverDeviceList(MIDIDriverRef driver) {
    Registry& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    const MIDIDeviceListRef list = make(r, ObjectKind::DeviceList, 0);
    std::vector<MIDIDeviceRef> owned;
    for (MIDIDeviceRef device : r.setup)
        if (const MIDIObject* object = find(r, device); object && object->owner == driver) owned.push_back(device);
    find(r, list)->listed = std::move(owned);
    return list;
}

ItemCount MIDIDeviceListGetNumberOfDevices(MIDIDeviceListRef devList) {
    Registry& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    const MIDIObject* list = find(r, devList);
    return list && list->kind == ObjectKind::DeviceList ? static_cast<ItemCount>(list->listed.size()) : 0;
}

MIDIDeviceRef MIDIDeviceListGetDevice(MIDIDeviceListRef devList, ItemCount index) {
    Registry& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    const MIDIObject* list = find(r, devList);
    // The last valid index is the size less one; with 2 devices, index 2 answers 0.
    return list && list->kind == ObjectKind::DeviceList && index < list->listed.size() ? list->listed[index] : 0;
}

OSStatus MIDIDeviceListDispose(MIDIDeviceListRef devList) {
    Registry& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    const MIDIObject* list = find(r, devList);
    if (!list || list->kind != ObjectKind::DeviceList) return kMIDIObjectNotFound;
    r.objects.erase(devList);
    return noErr;
}

// --- Driving the drivers.
UInt32 TarnMIDIServerLoadDrivers() {
    Drivers& d = drivers();
    std::lock_guard hold(d.lock);
    // The lock stays held while the bundles load, so two callers cannot both find the list empty
    // and load everything twice. When no driver was found, the next call looks in the folder
    // again.
    if (d.loaded.empty())
        for (const std::string& bundle : driverBundles())
            for (MIDIDriverRef driver : instantiate(bundle)) d.loaded.push_back(LoadedDriver{driver, false});
    return static_cast<UInt32>(d.loaded.size());
}

OSStatus TarnMIDIServerStart() {
    TarnMIDIServerLoadDrivers();
    MIDIGetDriverIORunLoop();  // the I/O thread runs before any driver starts
    std::vector<MIDIDriverRef> toStart;
    {
        Drivers& d = drivers();
        std::lock_guard hold(d.lock);
        // Drivers are picked and marked in one locked step, so two concurrent starts cannot take
        // the same driver. The calls follow after the lock is dropped, because a driver may call
        // back into functions that take it.
        for (LoadedDriver& loaded : d.loaded)
            if (!loaded.started) {
                loaded.started = true;
                toStart.push_back(loaded.driver);
            }
    }
    OSStatus first = noErr;
    for (MIDIDriverRef driver : toStart) {
        const MIDIDeviceListRef list = MIDIGetDriverDeviceList(driver);
        // Start is skipped when FindDevices fails. Both get the same list, which is good only
        // until the dispose below.
        OSStatus status = (*driver)->FindDevices(driver, list);
        if (status == noErr) status = (*driver)->Start(driver, list);
        MIDIDeviceListDispose(list);
        // Keeps the first failure while the other drivers still get their turn: statuses 0, -5 and
        // -7 answer -5.
        if (first == noErr) first = status;
    }
    return first;
}

void TarnMIDIServerStop() {
    std::vector<MIDIDriverRef> toStop;
    {
        Drivers& d = drivers();
        std::lock_guard hold(d.lock);
        for (LoadedDriver& loaded : d.loaded)
            if (loaded.started) {
                loaded.started = false;
                toStop.push_back(loaded.driver);
            }
    }
    for (MIDIDriverRef driver : toStop) (*driver)->Stop(driver);
}

void TarnMIDIServerUnloadDrivers() {
    TarnMIDIServerStop();
    std::vector<LoadedDriver> loaded;
    {
        Drivers& d = drivers();
        std::lock_guard hold(d.lock);
        // Taking the whole list leaves it empty, so a later load makes new instances, and Release
        // runs outside the lock.
        loaded.swap(d.loaded);
    }
    for (const LoadedDriver& l : loaded) (*l.driver)->Release(l.driver);
}

// Climbs from endpoint to entity to device to find the owning driver. What the call needs is
// copied out under the registry's lock, then the driver list is searched under its own, so the two
// locks are not held together here and Send runs with neither.
OSStatus TarnMIDIServerSend(MIDIEndpointRef destination, const MIDIPacketList* list) {
    void* ref1 = nullptr;
    void* ref2 = nullptr;
    void* owner = nullptr;
    {
        Registry& r = registry();
        std::lock_guard<std::mutex> hold(r.lock);
        const MIDIObject* endpoint = find(r, destination);
        if (!endpoint || endpoint->kind != ObjectKind::Destination) return kMIDIUnknownEndpoint;
        const MIDIObject* entity = find(r, endpoint->parent);
        const MIDIObject* device = entity ? find(r, entity->parent) : nullptr;
        if (!device) return kMIDIUnknownEndpoint;
        ref1 = endpoint->refCon1;
        ref2 = endpoint->refCon2;
        owner = device->owner;
    }
    MIDIDriverRef driver = nullptr;
    {
        Drivers& d = drivers();
        std::lock_guard hold(d.lock);
        // The owner is only compared, not called through, so a device whose driver was unloaded,
        // or that has no owner, is refused instead of reaching a stale pointer.
        for (const LoadedDriver& loaded : d.loaded)
            if (static_cast<void*>(loaded.driver) == owner) driver = loaded.driver;
    }
    if (driver == nullptr) return kMIDIUnknownEndpoint;
    return (*driver)->Send(driver, list, ref1, ref2);
}

std::vector<TarnMIDIReceipt> TarnMIDIServerReceived() {
    Registry& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    // Copied under the lock, so the caller's records do not change while drivers deliver more.
    return r.received;
}

void TarnMIDIServerClearReceived() {
    Registry& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    r.received.clear();
}
