// The driver's CoreMIDI devices: factory, entities and their order, restarts, takeover of an offline device,
// change-of-entity notices, Send's statuses and the kernel traffic of a start.
#include "CFPlugIn.h"
#include "MIDIDriverFixture.h"
#include "Velmor1394MIDIDriver.h"

// The function has C linkage, so the linker matches it by name alone and would not notice if these
// parameters differed from the definition.
extern "C" void* NewVelmor1394MIDIDriver(CFAllocatorRef, CFUUIDRef requestedTypeID);

namespace {

using namespace miditest;
using namespace Velmor1394MIDIIF;

class MIDIDriver : public MIDIDriverFixture {};

TEST_F(MIDIDriver, TheFactoryMakesADriverOnlyForTheDriverType) {
    // Counts are compared with this starting value rather than with fixed numbers, so instances
    // made elsewhere don't matter. A rise of exactly one also shows that the refused request left
    // no instance registered.
    const CFIndex before = TarnCFPlugInGetInstanceCountForFactory(kVelmor1394MIDIDriverFactoryID);
    // An interface id is not a type id: the factory must refuse it although it belongs to the same
    // plug-in family.
    EXPECT_EQ(NewVelmor1394MIDIDriver(nullptr, kMIDIDriverInterface2ID), nullptr);
    auto driver = static_cast<MIDIDriverRef>(NewVelmor1394MIDIDriver(nullptr, kMIDIDriverTypeID));
    ASSERT_NE(driver, nullptr);
    EXPECT_EQ(TarnCFPlugInGetInstanceCountForFactory(kVelmor1394MIDIDriverFactoryID), before + 1);
    (*driver)->Release(driver);
    EXPECT_EQ(TarnCFPlugInGetInstanceCountForFactory(kVelmor1394MIDIDriverFactoryID), before);
}

// The count of loaded drivers must be exactly one. The fixture's destructor unloads it again.
TEST_F(MIDIDriver, TheServerLoadsTheStagedBundle) { EXPECT_EQ(TarnMIDIServerLoadDrivers(), 1u); }

TEST_F(MIDIDriver, ADeviceGetsAnEntityPerPlugOutputBeforeInput) {
    publish(twoOutThreeIn());
    start();
    ASSERT_EQ(MIDIGetNumberOfDevices(), 1u);
    const MIDIDeviceRef device = MIDIGetDevice(0);
    // Index 0 and index 1 each give an output and an input; index 2 has only an input, so "In C"
    // stands alone at the end.
    EXPECT_EQ(entities(device), (std::vector<std::string>{"out Out A 201", "in In A 101", "out Out B 202",
                                                          "in In B 102", "in In C 103"}));
    EXPECT_EQ(text(device, kMIDIPropertyName), "Velmor MIDI");
    EXPECT_EQ(text(device, kMIDIPropertyManufacturer), "Velmor");
    EXPECT_EQ(text(device, kMIDIPropertyModel), "VM-5");
    // The 64-bit GUID is stored as two 32-bit properties: 0x4C7E1500000A0001 splits into
    // 0x4C7E1500 and 0x000A0001.
    EXPECT_EQ(integer(device, "1394GUIDHighProperty"), 0x4C7E1500);
    EXPECT_EQ(integer(device, "1394GUIDLowProperty"), 0x000A0001);
    EXPECT_EQ(integer(device, "UserClientType"), 7);
    EXPECT_EQ(integer(device, "offline"), 0);
}

TEST_F(MIDIDriver, AStartOpensBuildsAndStartsTheKernelDeviceInThisOrder) {
    fwsim::MIDIDeviceDescription d;
    d.inputs = {{0x101, "In"}};
    d.outputs = {{0x201, "Out"}};
    // Two read buffers and one write buffer make the calls per buffer countable in the expected
    // list.
    d.readBuffers = 2;
    d.writeBuffers = 1;
    const fwsim::MIDIDeviceService& kernel = publish(d);
    start();
    // The I/O loop is run before the log is read, so calls made from that loop would show up in it
    // as well.
    flushIO();
    // Each name selector appears twice, once for the size and once for the text. Both reads are
    // queued and the change notice is registered before kStart, so input or plug changes that come
    // right after the start find the driver ready.
    EXPECT_EQ(selectors(kernel),
              (std::vector<UInt32>{kOpenUserClient, kGetGuid, kGetType,
                                   // the CoreMIDI device: names, plug counts, output 0 then input 0 with names
                                   kGetVendorName, kGetVendorName, kGetDeviceName, kGetDeviceName, kGetModelName,
                                   kGetModelName, kGetNumMIDIInputPlugs, kGetNumMIDIOutputPlugs, kGetMIDIOutputPlug,
                                   kGetMIDIPlugName, kGetMIDIPlugName, kGetMIDIInputPlug, kGetMIDIPlugName,
                                   kGetMIDIPlugName,
                                   // the device object
                                   kGetGuid, kGetType, kOpen, kGetMIDIOutputPlug, kGetMIDIInputPlug,
                                   kPrepareReadBuffer, kPrepareReadBuffer, kPrepareWriteBuffer, kReadMIDIDataAsync,
                                   kReadMIDIDataAsync, kRegisterChangeOfEntity, kStart}));
    EXPECT_TRUE(kernel.started());
    EXPECT_EQ(kernel.queuedReads(), 2u);
}

TEST_F(MIDIDriver, ARestartWithTheSamePlugCountsKeepsTheDeviceAndItsEntities) {
    fwsim::MIDIDeviceService& kernel = publish(twoOutThreeIn());
    start();
    const MIDIDeviceRef device = MIDIGetDevice(0);
    // Keeping this reference shows later whether the entity itself survived or was replaced by one
    // that looks the same.
    const MIDIEntityRef firstEntity = MIDIDeviceGetEntity(device, 0);
    stop();
    kernel.renamePlug(0x201, "Out A renamed");  // no driver listens while stopped
    start();
    ASSERT_EQ(MIDIGetNumberOfDevices(), 1u);
    EXPECT_EQ(MIDIGetDevice(0), device);
    EXPECT_EQ(MIDIDeviceGetEntity(device, 0), firstEntity);
    // The counts are unchanged, so the entity is refreshed in place: same reference, but with the
    // name read anew from the kernel.
    EXPECT_EQ(entities(device)[0], "out Out A renamed 201");
    EXPECT_EQ(integer(device, "offline"), 0);
}

TEST_F(MIDIDriver, ARestartWithOtherPlugCountsRebuildsTheEntitiesInOrder) {
    fwsim::MIDIDeviceService& kernel = publish(twoOutThreeIn());
    start();
    const MIDIDeviceRef device = MIDIGetDevice(0);
    const MIDIEntityRef firstEntity = MIDIDeviceGetEntity(device, 0);
    stop();
    EXPECT_EQ(integer(device, "offline"), 0);  // stopping leaves the marking to the next start
    // This leaves 2 inputs against 3 entities with a source. The mismatch makes the next start
    // remove and rebuild all entities, while the device itself stays.
    kernel.removePlug(true, 0x102);
    start();
    EXPECT_EQ(MIDIGetDevice(0), device);
    EXPECT_NE(MIDIDeviceGetEntity(device, 0), firstEntity);
    // "In C" has moved up to input index 1, so it now follows "Out B" directly.
    EXPECT_EQ(entities(device),
              (std::vector<std::string>{"out Out A 201", "in In A 101", "out Out B 202", "in In C 103"}));
}

TEST_F(MIDIDriver, AnOfflineDeviceOfTheSameTypeIsTakenOverByANewGuid) {
    fwsim::MIDIDeviceService& first = publish(twoOutThreeIn(0x4C7E1500000A0001ull));
    start();
    const MIDIDeviceRef device = MIDIGetDevice(0);
    // The driver is stopped before the first device goes and the second comes, so it sees neither
    // event and has to sort out the change at the next start.
    stop();
    net.terminateMIDIDevice(first);
    publish(twoOutThreeIn(0x4C7E1500000B0002ull));
    start();
    ASSERT_EQ(MIDIGetNumberOfDevices(), 1u);
    EXPECT_EQ(MIDIGetDevice(0), device);
    // Only the low half of the GUID differs between the two devices, so this shows that the device
    // kept its reference but took the new identity.
    EXPECT_EQ(integer(device, "1394GUIDLowProperty"), 0x000B0002);
    EXPECT_EQ(integer(device, "offline"), 0);
}

TEST_F(MIDIDriver, APublishedAndATerminatedServiceTurnTheDeviceOnAndOffline) {
    start();
    EXPECT_EQ(MIDIGetNumberOfDevices(), 0u);
    // The driver is already running with no device, so this one arrives through the publish
    // notification that publish() pumps.
    fwsim::MIDIDeviceService& kernel = publish(twoOutThreeIn());
    ASSERT_EQ(MIDIGetNumberOfDevices(), 1u);
    const MIDIDeviceRef device = MIDIGetDevice(0);
    EXPECT_EQ(integer(device, "offline"), 0);
    net.terminateMIDIDevice(kernel);
    // Unlike publish(), terminateMIDIDevice does not pump, so the driver hears of the loss only
    // here.
    pump();
    EXPECT_EQ(integer(device, "offline"), 1);
    // The device and its endpoints still exist while offline, so the lookup succeeds and it is the
    // driver that turns the send down. No buffer may stay prepared with the kernel.
    EXPECT_EQ(send(endpoint(device, "Out A"), {{0x90, 0x3C, 0x40}}), kMIDIUnknownEndpoint);
    EXPECT_EQ(kernel.preparedBuffers(), 0u);
}

TEST_F(MIDIDriver, SendWithoutARunningDeviceAnswersUnknownEndpoint) {
    // The driver was never started and knows no endpoint, and both reference arguments are null;
    // Send must answer with a status all the same. The object is reference-counted, so it is given
    // up with Release rather than delete.
    auto* driver = new Velmor1394MIDIDriver;
    MIDIPacketList list{};
    EXPECT_EQ(driver->Send(&list, nullptr, nullptr), kMIDIUnknownEndpoint);
    driver->Release();
}

TEST_F(MIDIDriver, ADeviceWhoseOpenFailsStaysOfflineAndTakesNoSends) {
    fwsim::MIDIDeviceService& kernel = net.publishMIDIDevice(twoOutThreeIn());
    // The failure is armed before the start, since kOpen is called during it. The entities are
    // built before that call, which is why the device exists below although opening failed.
    kernel.failSelector(kOpen, kIOReturnNoDevice);
    start();
    ASSERT_EQ(MIDIGetNumberOfDevices(), 1u);
    const MIDIDeviceRef device = MIDIGetDevice(0);
    EXPECT_NE(integer(device, "offline"), 0);  // never marked online
    EXPECT_EQ(send(endpoint(device, "Out A"), {{0x90, 0x3C, 0x40}}), kMIDIUnknownEndpoint);
    // A refused send must not reach the kernel either; the status alone would not show that.
    EXPECT_TRUE(kernel.writes().empty());
}

// One plug change and the entity list expected after it, in the text form of the fixture's
// entities(). The change is a plain function pointer, so only lambdas without captures fit.
struct NoticeCase {
    std::string name;
    void (*change)(fwsim::MIDIDeviceService&);
    std::vector<std::string> entities;
};

// The case's name is enough in a report (the default would dump the struct's bytes).
void PrintTo(const NoticeCase& c, std::ostream* os) { *os << c.name; }

class MIDIDriverNotices : public MIDIDriverFixture, public ::testing::WithParamInterface<NoticeCase> {};

TEST_P(MIDIDriverNotices, ChangeTheEntitiesAsThePlugsChanged) {
    fwsim::MIDIDeviceService& kernel = publish(twoOutThreeIn());
    start();
    GetParam().change(kernel);
    // The change is made while the driver runs, and its notice waits on this thread's run loop;
    // without the pump the old entities would be compared.
    pump();
    EXPECT_EQ(entities(MIDIGetDevice(0)), GetParam().entities);
}

// Notices alter single entities and don't reorder the rest. A removed plug just leaves its
// neighbours closing up, and an added one goes last even where a rebuild would pair it: "Out C"
// comes after "In C", not before it. The generator turns each name into part of the test's name,
// so it must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Notices, MIDIDriverNotices,
    ::testing::Values(
        NoticeCase{"NameChanged", [](fwsim::MIDIDeviceService& k) { k.renamePlug(0x102, "Synth"); },
                   {"out Out A 201", "in In A 101", "out Out B 202", "in Synth 102", "in In C 103"}},
        NoticeCase{"InputRemoved", [](fwsim::MIDIDeviceService& k) { k.removePlug(true, 0x102); },
                   {"out Out A 201", "in In A 101", "out Out B 202", "in In C 103"}},
        NoticeCase{"OutputRemoved", [](fwsim::MIDIDeviceService& k) { k.removePlug(false, 0x201); },
                   {"in In A 101", "out Out B 202", "in In B 102", "in In C 103"}},
        NoticeCase{"InputAddedComesLast", [](fwsim::MIDIDeviceService& k) { k.addPlug(true, {0x104, "In D"}); },
                   {"out Out A 201", "in In A 101", "out Out B 202", "in In B 102", "in In C 103", "in In D 104"}},
        NoticeCase{"OutputAddedComesLast", [](fwsim::MIDIDeviceService& k) { k.addPlug(false, {0x203, "Out C"}); },
                   {"out Out A 201", "in In A 101", "out Out B 202", "in In B 102", "in In C 103",
                    "out Out C 203"}}),
    [](const ::testing::TestParamInfo<NoticeCase>& caseInfo) { return caseInfo.param.name; });

}  // namespace
