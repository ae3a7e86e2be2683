// The user client as IOKit and its client see it: the factory, the interfaces and their shared reference count,
// the open and close protocol on the kernel stream device, and the factory instance registration.
#include <dlfcn.h>

#include "CFPlugIn.h"
#include "IVelmor1394StreamDeviceClass.h"
#include "StreamDeviceClientFixture.h"

using namespace streamdevicetest;

namespace {

// The bundle's path as the simulated system sees it. It has to be mapped to a host path before the
// host's loader can use it.
constexpr char kBundle[] =
    "/System/Library/Extensions/Velmor1394StreamDevice.kext/Contents/PlugIns/Velmor1394StreamDeviceLib.bundle";

// The object behind an interface: the second word of its interface map.
IVelmor1394IUnknown* objectOf(void* interface) { return IVelmor1394IUnknown::objectOf(interface); }

// An object of the test's own build of the plug-in code, for the operations no interface table offers.
class LocalObject {
public:
    // alloc hands back the plug-in interface with one reference, which this object owns and gives
    // up in its destructor. Don't copy a LocalObject, since each copy would release that same
    // reference.
    LocalObject() : m_plugIn(IVelmor1394StreamDeviceClass::alloc()) {}
    ~LocalObject() { (*m_plugIn)->Release(m_plugIn); }
    IOCFPlugInInterface** plugIn() const { return m_plugIn; }
    // Gets from the interface pointer back to the C++ object, for calling open and close directly.
    IVelmor1394StreamDeviceClass* object() const { return IVelmor1394StreamDeviceClass::fromInterface(m_plugIn); }

private:
    IOCFPlugInInterface** m_plugIn;
};

// Counts registrations, not objects: with two live objects from the bundle it still answers 1.
CFIndex liveFactoryInstances() { return TarnCFPlugInGetInstanceCountForFactory(kVelmor1394StreamDeviceFactoryID); }

using Factory = void* (*)(CFAllocatorRef, CFUUIDRef);

// The bundle's factory function, from the executable IOKit loaded.
Factory newDeviceInterface() {
    const std::string executable =
        platform::HostPath(std::string(kBundle) + "/Contents/MacOS/Velmor1394StreamDeviceLib");
    // RTLD_NOLOAD yields a handle only if the executable is already loaded, so the result is null
    // unless IOKit has loaded the bundle. That way the test gets the copy IOKit uses and doesn't
    // load one itself.
    void* handle = dlopen(executable.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr) return nullptr;
    auto factory = reinterpret_cast<Factory>(dlsym(handle, "NewDeviceInterface"));
    // Drops only the reference dlopen added. The function's address stays valid as long as IOKit
    // keeps the executable loaded.
    dlclose(handle);
    return factory;
}

}  // namespace

TEST_F(StreamDeviceClientTest, IOKitFindsTheBundleForTheUserClientTypeAndItsFactoryMakesNothingForOtherTypes) {
    Factory factory = newDeviceInterface();
    ASSERT_NE(factory, nullptr);
    // The one registration belongs to the plug-in the fixture created.
    EXPECT_EQ(liveFactoryInstances(), 1);
    // These are interface ids, not the plug-in type the factory serves. It answers null for them
    // and leaves the registration count alone.
    EXPECT_EQ(factory(nullptr, kIOCFPlugInInterfaceID), nullptr);
    EXPECT_EQ(factory(nullptr, kVelmor1394StreamDeviceInterfaceID), nullptr);
    EXPECT_EQ(liveFactoryInstances(), 1);

    auto** made = static_cast<IOCFPlugInInterface**>(factory(nullptr, kVelmor1394StreamDeviceUserClientTypeID));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ((*made)->version, 1);
    EXPECT_EQ((*made)->revision, 0);
    // The factory returns its object with a single reference, so the first Release already brings
    // the count to 0.
    EXPECT_EQ((*made)->Release(made), 0u);
}

TEST_F(StreamDeviceClientTest, IUnknownAndPlugInInterfaceQueriesAnswerTheSameMapWithOneMoreReferenceEach) {
    // The fixture holds two references: the plug-in's own and the device interface's.
    void* asIUnknown = nullptr;
    void* asPlugIn = nullptr;
    ASSERT_EQ((*plugIn)->QueryInterface(plugIn, kIOKitIUnknownUUIDBytes, &asIUnknown), S_OK);
    ASSERT_EQ((*plugIn)->QueryInterface(plugIn, kIOCFPlugInInterfaceUUIDBytes, &asPlugIn), S_OK);
    EXPECT_EQ(asIUnknown, static_cast<void*>(plugIn));
    EXPECT_EQ(asPlugIn, static_cast<void*>(plugIn));
    // The fixture's 2 plus one for each of the two queries makes 4, and this AddRef makes 5.
    EXPECT_EQ((*plugIn)->AddRef(plugIn), 5u);

    // The device and debug interfaces are other maps of the same object and share its count.
    void* debug = nullptr;
    // Raises the shared count to 6, which is why the Release below answers 5.
    ASSERT_EQ((*device)->QueryInterface(device, kVelmor1394StreamDebugInterfaceBytes, &debug), S_OK);
    EXPECT_NE(debug, static_cast<void*>(device));
    EXPECT_NE(debug, static_cast<void*>(plugIn));
    EXPECT_EQ(objectOf(debug), objectOf(plugIn));
    EXPECT_EQ(objectOf(device), objectOf(plugIn));
    EXPECT_EQ((*plugIn)->Release(plugIn), 5u);
    // Takes the count from 5 back to the fixture's 2. The AddRef through the other interface then
    // answers 3, which confirms that both work on one count.
    for (int i = 0; i < 3; ++i) (*plugIn)->Release(plugIn);
    EXPECT_EQ((*device)->AddRef(device), 3u);
    (*device)->Release(device);
}

TEST_F(StreamDeviceClientTest, AnInterfaceIdNotListedAnswersNullAndNoInterfaceWithoutAReference) {
    // Starts as a non-null pointer, so the null expected below must have been stored by the failed
    // query.
    void* out = plugIn;
    // This id names the plug-in type, which is no interface of the object.
    EXPECT_EQ((*plugIn)->QueryInterface(plugIn, kVelmor1394StreamDeviceUserClientTypeBytes, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    // 2 + 1 = 3 shows that the failed query added no reference. The Release after it restores the
    // count for the fixture.
    EXPECT_EQ((*plugIn)->AddRef(plugIn), 3u);
    (*plugIn)->Release(plugIn);
}

TEST_F(StreamDeviceClientTest, StartOpensTheUserClientOnceAndStopClosesIt) {
    // A separate object, needed because open and close are in no interface table. The fixture's
    // own plug-in is not started here, so the log holds only what this one sends.
    LocalObject local;
    kernel().clearCallLog();
    ASSERT_EQ((*local.plugIn())->Start(local.plugIn(), nullptr, service), kIOReturnSuccess);
    EXPECT_EQ(selectorsCalled(), (std::vector<UInt32>{0}));
    EXPECT_TRUE(kernel().isOpen());

    // Opening an opened object sends nothing.
    EXPECT_EQ(local.object()->open(), kIOReturnSuccess);
    EXPECT_EQ(calls().size(), 1u);

    // Method 1 is the close. The log keeps growing through this test, so each later list repeats
    // the earlier entries.
    EXPECT_EQ((*local.plugIn())->Stop(local.plugIn()), kIOReturnSuccess);
    EXPECT_EQ(selectorsCalled(), (std::vector<UInt32>{0, 1}));
    EXPECT_FALSE(kernel().isOpen());
    // Stopping a closed object sends nothing; closing it answers kIOReturnNotOpen.
    EXPECT_EQ((*local.plugIn())->Stop(local.plugIn()), kIOReturnSuccess);
    EXPECT_EQ(local.object()->close(), kIOReturnNotOpen);
    EXPECT_EQ(selectorsCalled(), (std::vector<UInt32>{0, 1}));

    // A new open after a close sends method 0 again.
    EXPECT_EQ(local.object()->open(), kIOReturnSuccess);
    EXPECT_EQ(selectorsCalled(), (std::vector<UInt32>{0, 1, 0}));
}

TEST_F(StreamDeviceClientTest, AStartWhoseOpenWasRefusedLeavesNothingToStop) {
    // Makes the kernel refuse the open, and Start passes that status on unchanged.
    kernel().failSelector(fwsim::streamdevice::kOpen, kIOReturnExclusiveAccess);
    EXPECT_EQ(start(), kIOReturnExclusiveAccess);
    kernel().clearCallLog();
    // Success, where a plug-in that was never started answers kIOReturnNoDevice. The refused Start
    // therefore left a connection behind, but no open device that would need a close.
    EXPECT_EQ((*plugIn)->Stop(plugIn), kIOReturnSuccess);
    EXPECT_TRUE(calls().empty());
}

TEST_F(StreamDeviceClientTest, WithoutAConnectionStopOpenAndCloseAnswerNoDevice) {
    // The fixture's plug-in has not been started, so there is no connection to act on. This
    // differs from the closed device above, where Stop succeeds.
    EXPECT_EQ((*plugIn)->Stop(plugIn), kIOReturnNoDevice);
    LocalObject local;
    EXPECT_EQ(local.object()->open(), kIOReturnNoDevice);
    EXPECT_EQ(local.object()->close(), kIOReturnNoDevice);
    // A device call without a connection answers the user-client layer's own status.
    UInt64 guid = 7;
    EXPECT_NE((*device)->getMacGuid(device, &guid), kIOReturnSuccess);
    // A failed call leaves the caller's variable alone, as with the scalar getters.
    EXPECT_EQ(guid, 7u);
    EXPECT_TRUE(calls().empty());
}

TEST_F(StreamDeviceClientTest, StartOnAServiceWithoutAStreamDeviceAnswersTheOpenFailure) {
    io_iterator_t iterator = IO_OBJECT_NULL;
    // The call consumes the matching dictionary, so only the iterator has to be released.
    ASSERT_EQ(IOServiceGetMatchingServices(kIOMasterPortDefault, IOServiceMatching("IOFireWireController"), &iterator),
              KERN_SUCCESS);
    // The returned service carries its own reference. It stays usable after the iterator is
    // released and needs a release of its own at the end.
    const io_service_t controller = IOIteratorNext(iterator);
    IOObjectRelease(iterator);
    EXPECT_EQ((*plugIn)->Start(plugIn, nullptr, controller), kIOReturnUnsupported);
    IOObjectRelease(controller);
}

// A null service and a service of another class get the same kIOReturnBadArgument, so a caller
// can't tell the two apart by the status.
TEST_F(StreamDeviceClientTest, ProbeAcceptsOnlyAStreamDeviceService) {
    SInt32 order = 0;
    EXPECT_EQ((*plugIn)->Probe(plugIn, nullptr, IO_OBJECT_NULL, &order), kIOReturnBadArgument);
    io_iterator_t iterator = IO_OBJECT_NULL;
    ASSERT_EQ(IOServiceGetMatchingServices(kIOMasterPortDefault, IOServiceMatching("IOFireWireController"), &iterator),
              KERN_SUCCESS);
    const io_service_t controller = IOIteratorNext(iterator);
    IOObjectRelease(iterator);
    EXPECT_EQ((*plugIn)->Probe(plugIn, nullptr, controller, &order), kIOReturnBadArgument);
    EXPECT_EQ((*plugIn)->Probe(plugIn, nullptr, service, &order), kIOReturnSuccess);
    IOObjectRelease(controller);
}

TEST_F(StreamDeviceClientTest, TheLastReleaseClosesTheConnectionAndReleasesTheService) {
    // Taken before the start, because the count is compared as a difference and not as a fixed
    // number.
    const UInt32 retainsBefore = IOObjectGetRetainCount(service);
    ASSERT_EQ(start(), kIOReturnSuccess);
    // Start keeps its own reference to the service, which the last Release has to give back.
    EXPECT_EQ(IOObjectGetRetainCount(service), retainsBefore + 1);
    (*device)->Release(device);
    // Cleared so that the fixture's cleanup doesn't release the interface a second time. The same
    // goes for the plug-in pointer below.
    device = nullptr;
    // The plug-in's reference is still held, so giving up the device interface alone closes
    // nothing.
    EXPECT_TRUE(kernel().isOpen());
    (*plugIn)->Release(plugIn);
    plugIn = nullptr;
    // The kernel saw no close method: the connection itself went away.
    EXPECT_FALSE(kernel().isOpen());
    // Only the open is logged. Compare Stop, which sends method 1.
    EXPECT_EQ(selectorsCalled(), (std::vector<UInt32>{0}));
    EXPECT_EQ(IOObjectGetRetainCount(service), retainsBefore);
    EXPECT_EQ(liveFactoryInstances(), 0);
}

TEST_F(StreamDeviceClientTest, TwoLiveObjectsRegisterTheFactoryInstanceOnceAndTheLastRemovesIt) {
    IOCFPlugInInterface** second = nullptr;
    SInt32 score = 0;
    // Goes through IOKit and not through a LocalObject, so that the second object comes from the
    // same loaded bundle as the fixture's.
    ASSERT_EQ(IOCreatePlugInInterfaceForService(service, kVelmor1394StreamDeviceUserClientTypeID,
                                                kIOCFPlugInInterfaceID, &second, &score),
              KERN_SUCCESS);
    EXPECT_EQ(liveFactoryInstances(), 1);
    (*second)->Release(second);
    // The fixture's object is still alive, so the registration has to survive the end of the
    // second one.
    EXPECT_EQ(liveFactoryInstances(), 1);
    (*device)->Release(device);
    (*plugIn)->Release(plugIn);
    // Both references were given up by hand above, and the cleanup must not repeat that.
    device = nullptr;
    plugIn = nullptr;
    // The last object took the registration with it.
    EXPECT_EQ(liveFactoryInstances(), 0);
}

TEST_F(StreamDeviceClientTest, TheDebugInterfaceAsksTheKernelForAStatusReport) {
    startAndForget();
    IVelmor1394StreamDebugInterface** debug = nullptr;
    ASSERT_EQ((*device)->QueryInterface(device, kVelmor1394StreamDebugInterfaceBytes,
                                        reinterpret_cast<LPVOID*>(&debug)),
              S_OK);
    EXPECT_EQ((*debug)->reportStatus(debug), kIOReturnSuccess);
    // The counter in the simulated kernel shows that the request arrived and was carried out once,
    // which the status alone would not prove.
    EXPECT_EQ(kernel().statusReports(), 1u);
    EXPECT_EQ(selectorsCalled(), (std::vector<UInt32>{58}));
    (*debug)->Release(debug);
}
