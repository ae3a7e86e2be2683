// The root object over a simulated network: which nodes it lists as asynchronous devices and what it reads of
// them, how it waits for a bus to settle, opening devices, and what its observers hear of bus resets.
#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "BusFixture.h"
#include "CTarnAsync.h"
#include "RootResetWork.h"
#include "fwsim/bus/SelfId.h"
#include "fwsim/devices/asyncport/AsyncPortLayout.h"

using namespace tarnasync;
using namespace tarnasync::test;
using fwsim::AsyncPortDevice;
using fwsim::TestNode;
namespace traffic = fwsim::traffic;

namespace {

constexpr UInt64 kDeviceGUID = 0x4C7E15000000A001ull;
constexpr UInt64 kROMStart = 0xFFFF'F000'0400ull;
constexpr UInt64 kROMEnd = 0xFFFF'F000'0800ull;
constexpr UInt64 kBase = fwsim::asyncport::kDescriptorBase;

// An observer as a host program would write it; events arrive on the root's worker.
class Observer : public ITarnAsyncObserver {
public:
    virtual ~Observer() = default;
    TAResult QueryInterface(CFUUIDBytes, void** out) override {
        *out = nullptr;
        return tarnasync::E_NOINTERFACE;
    }
    UInt32 AddRef() override { return ++m_refs; }
    UInt32 Release() override { return --m_refs; }
    TAResult Event(UInt32 event) override {
        std::lock_guard lock(m_mutex);
        m_events.push_back(event);
        m_changed.notify_all();
        return tarnasync::S_OK;
    }
    // The events once `count` have come (or what came within a generous real-time limit).
    std::vector<UInt32> eventsOnce(std::size_t count) {
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, std::chrono::seconds(20), [&] { return m_events.size() >= count; });
        return m_events;
    }
    UInt32 refs() const { return m_refs; }

private:
    std::atomic<UInt32> m_refs{1};
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<UInt32> m_events;
};

// A network of the computer, an asynchronous-port device (node 1) and a maker's device without the asynchronous
// unit (node 2), settled, and a root object that has not looked at it yet.
class RootObject : public ::testing::Test {
protected:
    explicit RootObject(AsyncPortDevice device = AsyncPortDevice{.guid = kDeviceGUID}) : m_device(device) {}
    void SetUp() override {
        net = std::make_unique<fwsim::SimNetwork>(fwsim::SimNetwork::withComputerAnd(m_device, TestNode{}));
        platform::Clock::advanceUs(1'000'000);
        root = new CTarnAsync(nullptr, V_GUID::FromBytes(kIUnknownID), false);
    }
    void TearDown() override {
        if (root != nullptr) {
            EXPECT_EQ(root->Release(), 0u);
        }
    }

    std::vector<TADevEntry> devices(TAResult expected = tarnasync::S_OK) {
        tagTADEVDATA data{};
        EXPECT_EQ(root->GetDevs(&data), expected);
        std::vector<TADevEntry> entries(data.entries, data.entries + data.count);
        std::free(data.entries);
        return entries;
    }
    // A reset of the simulated bus, with the time the bus needs to settle and tell its clients.
    void resetAndSettle() {
        net->resetBus();
        catchUp();
        for (int step = 0; step < 10; ++step) advanceMs(100);
        ASSERT_TRUE(CTarnAsyncTestAccess::WaitForResetWork(*root)) << "the root's reset work did not end";
    }
    // What the device answered outside its configuration ROM.
    fwsim::TransactionLog deviceReads() {
        fwsim::TransactionLog log = net->node(1).log();
        std::erase_if(log, [](const fwsim::LoggedTransaction& t) { return t.offset >= kROMStart && t.offset < kROMEnd; });
        return log;
    }
    std::size_t romScans() {
        const fwsim::TransactionLog& log = net->node(1).log();
        return static_cast<std::size_t>(std::count_if(log.begin(), log.end(), [](const fwsim::LoggedTransaction& t) {
            return t.offset == kROMStart && t.kind == fwsim::TxKind::ReadQuadlet;
        }));
    }
    UInt32 rootRefs() { return static_cast<UInt32>(dynamic_cast<CComRefCount*>(root)->ReferenceCount()); }

    platform::VirtualTimeScope time;
    AsyncPortDevice m_device;
    std::unique_ptr<fwsim::SimNetwork> net;
    CTarnAsync* root = nullptr;
};

std::string nicknameOf(const TADevEntry& entry) {
    return std::string(reinterpret_cast<const char*>(entry.nickname), entry.nicknameLength);
}

}  // namespace

TEST_F(RootObject, ListsTheAsynchronousDeviceWithWhatItsDescriptorSays) {
    const std::vector<TADevEntry> listed = devices();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].guid, kDeviceGUID);
    EXPECT_EQ(listed[0].moduleVendorId, 0x4C7E15u);  // from the module directory
    EXPECT_EQ(listed[0].moduleModelId, 0x00A102u);
    EXPECT_EQ(nicknameOf(listed[0]), "Async Box");
    EXPECT_EQ(listed[0].nickname[9], 0);

    // Descriptor, feature table (the port entry is the second), then the nickname for GetDevs.
    const UInt64 feature = kBase + 0x80;
    const UInt64 leaf = kBase + 0x200;
    EXPECT_EQ(deviceReads(), (fwsim::TransactionLog{
                                 traffic::readQuadlet(kBase + 16), traffic::readQuadlet(kBase + 24),
                                 traffic::readQuadlet(feature), traffic::readQuadlet(feature + 4),
                                 traffic::readQuadlet(feature + 8), traffic::readQuadlet(feature + 24),
                                 traffic::readQuadlet(feature + 28), traffic::readQuadlet(feature + 32),
                                 traffic::readQuadlet(feature + 36), traffic::readQuadlet(feature + 40),
                                 traffic::readQuadlet(kBase + 0x40 + 20), traffic::readQuadlet(leaf),
                                 traffic::readQuadlet(leaf + 4), traffic::readBlock(leaf + 4, 12)}));
}

struct NicknameCase {
    const char* what;
    std::string nickname;
    UInt16 width, characterSet, language;
    UInt16 expectedCharacterSet;  // the quadlet's upper half, width bits included
};

class RootNicknames : public RootObject, public ::testing::WithParamInterface<NicknameCase> {
protected:
    RootNicknames()
        : RootObject(AsyncPortDevice{.guid = kDeviceGUID,
                                     .nickname = GetParam().nickname,
                                     .nicknameWidth = GetParam().width,
                                     .nicknameCharacterSet = GetParam().characterSet,
                                     .nicknameLanguage = GetParam().language}) {}
};

TEST_P(RootNicknames, TheNicknameIsReportedAsTheLeafHoldsIt) {
    const NicknameCase& c = GetParam();
    const std::vector<TADevEntry> listed = devices();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(nicknameOf(listed[0]), c.nickname);
    EXPECT_EQ(listed[0].nickname[255], 0);
    EXPECT_EQ(listed[0].nicknameWidth, c.nickname.empty() ? 0 : c.width);
    EXPECT_EQ(listed[0].nicknameCharacterSet, c.nickname.empty() ? 0 : c.expectedCharacterSet);
    EXPECT_EQ(listed[0].nicknameLanguage, c.nickname.empty() ? 0 : c.language);
}

INSTANTIATE_TEST_SUITE_P(
    Leaves, RootNicknames,
    ::testing::Values(NicknameCase{"none", "", 1, 2, 3, 0}, NicknameCase{"short", "Left", 0, 0, 0, 0},
                      NicknameCase{"255 bytes", std::string(255, 'n'), 0, 0, 0, 0},
                      NicknameCase{"width and language", "Dev", 1, 0x123, 0x0409, 0x1123}),
    [](const ::testing::TestParamInfo<NicknameCase>& param) {
        std::string name = param.param.what;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

class SlowDevice : public RootObject {
protected:
    // The firmware publishes its descriptor 1.5 s after power-on; the root first looks at 1 s.
    SlowDevice() : RootObject(AsyncPortDevice{.guid = kDeviceGUID, .bootMs = 1500}) {}
};

TEST_F(SlowDevice, ADeviceThatIsNotReadyIsLookedAtAgainEvery200Ms) {
    const std::vector<TADevEntry> listed = devices();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(romScans(), 4u);  // at 1.0, 1.2, 1.4 and 1.6 s
}

class VerySlowDevice : public RootObject {
protected:
    VerySlowDevice() : RootObject(AsyncPortDevice{.guid = kDeviceGUID, .bootMs = 3000}) {}
};

TEST_F(VerySlowDevice, ADeviceNotReadyAfterFiveLooksIsDroppedAndLookedAtAfterTheNextReset) {
    Observer observer;
    ASSERT_EQ(root->RegisterObserver(TAE_DEVICECHANGE, &observer), tarnasync::S_OK);
    EXPECT_TRUE(devices().empty());
    EXPECT_EQ(romScans(), 5u);
    platform::Clock::advanceUs(2'000'000);
    resetAndSettle();
    EXPECT_EQ(observer.eventsOnce(1), std::vector<UInt32>{TAE_DEVICECHANGE});
    EXPECT_EQ(devices().size(), 1u);
    ASSERT_EQ(root->RegisterObserver(0, &observer), tarnasync::S_OK);
}

TEST_F(RootObject, TheFirstListComesOnlyOnceTheBusHasSettledAfterAReset) {
    net->resetBus();
    const UInt64 resetAt = platform::Clock::nowMs();
    EXPECT_EQ(devices().size(), 1u);
    EXPECT_GE(platform::Clock::nowMs(), resetAt + 512);
}

TEST_F(RootObject, ABusThatNeverSettlesFailsAfterTheLimitAndLeavesNothingOpen) {
    // Self-IDs of three nodes on a bus of three are fine; of four they never agree with the bus.
    using fwsim::PortState;
    std::vector<UInt8> bytes;
    for (UInt8 id = 0; id < 4; ++id) {
        fwsim::SelfId selfId;
        selfId.physicalId = id;
        selfId.ports[0] = id == 0 ? PortState::Parent : PortState::Child;
        selfId.ports[1] = id == 3 ? PortState::NotConnected : PortState::Parent;
        const UInt32 packet = selfId.packet();
        const auto* raw = reinterpret_cast<const UInt8*>(&packet);
        bytes.insert(bytes.end(), raw, raw + 4);
    }
    net->controller().overrideSelfIds(bytes);
    net->resetBus();
    const UInt64 start = platform::Clock::nowMs();
    devices(tarnasync::E_FAIL);
    EXPECT_GE(platform::Clock::nowMs(), start + CTarnAsync::kBusResetWaitLimitMs);
    EXPECT_LT(platform::Clock::nowMs(), start + 2 * CTarnAsync::kBusResetWaitLimitMs);

    // Nothing stayed open, so the next call starts afresh and succeeds on a sound bus.
    net->controller().overrideSelfIds(std::nullopt);
    net->resetBus();
    EXPECT_EQ(devices().size(), 1u);
}

TEST_F(RootObject, OpeningADeviceTwiceGivesOneObjectCountedOnTheRoot) {
    ITarnAsyncDev* first = nullptr;
    ITarnAsyncDev* second = nullptr;
    ASSERT_EQ(root->OpenDev(kDeviceGUID, &first), tarnasync::S_OK);
    EXPECT_EQ(rootRefs(), 2u);
    ASSERT_EQ(root->OpenDev(kDeviceGUID, &second), tarnasync::S_OK);
    EXPECT_EQ(second, first);
    EXPECT_EQ(rootRefs(), 3u);
    ITarnAsyncDev* none = first;
    EXPECT_EQ(root->OpenDev(net->node(2).guid(), &none), tarnasync::E_FAIL);  // the maker's device without the unit
    EXPECT_EQ(none, nullptr);
    first->Release();
    second->Release();
    EXPECT_EQ(rootRefs(), 1u);

    // A device that left is only in the offline list.
    net->bus().setPresent(kDeviceGUID, false);
    resetAndSettle();
    EXPECT_EQ(root->OpenDev(kDeviceGUID, &none), tarnasync::E_FAIL);
    EXPECT_TRUE(devices().empty());
}

TEST_F(RootObject, ObserversAreRegisteredByMaskWithOneReference) {
    Observer observer;
    EXPECT_EQ(root->RegisterObserver(4, &observer), tarnasync::E_INVALIDARG);
    EXPECT_EQ(root->RegisterObserver(1, nullptr), tarnasync::E_INVALIDARG);
    EXPECT_EQ(root->RegisterObserver(0, &observer), tarnasync::S_OK);  // not registered: nothing changes
    EXPECT_EQ(observer.refs(), 1u);
    EXPECT_EQ(root->RegisterObserver(TAE_DEVICECHANGE | TAE_BUSRESET, &observer), tarnasync::S_OK);
    EXPECT_EQ(observer.refs(), 2u);
    EXPECT_EQ(root->RegisterObserver(TAE_BUSRESET, &observer), tarnasync::S_OK);
    EXPECT_EQ(observer.refs(), 2u);
    EXPECT_EQ(root->RegisterObserver(0, &observer), tarnasync::S_OK);
    EXPECT_EQ(observer.refs(), 1u);
}

TEST_F(RootObject, AResetWithoutChangeIsReportedAloneAndADepartureAlsoAsAChange) {
    EXPECT_EQ(devices().size(), 1u);
    Observer both;
    Observer changes;
    ASSERT_EQ(root->RegisterObserver(TAE_DEVICECHANGE | TAE_BUSRESET, &both), tarnasync::S_OK);
    ASSERT_EQ(root->RegisterObserver(TAE_DEVICECHANGE, &changes), tarnasync::S_OK);
    const std::size_t scans = romScans();

    resetAndSettle();
    EXPECT_EQ(both.eventsOnce(1), (std::vector<UInt32>{TAE_BUSRESET}));
    EXPECT_EQ(romScans(), scans);  // the device's record is kept, its ROM not read again

    net->bus().setPresent(kDeviceGUID, false);
    resetAndSettle();
    EXPECT_EQ(both.eventsOnce(3), (std::vector<UInt32>{TAE_BUSRESET, TAE_BUSRESET, TAE_DEVICECHANGE}));
    EXPECT_EQ(changes.eventsOnce(1), std::vector<UInt32>{TAE_DEVICECHANGE});

    // Back again: the record moves online with it, without a new look at the ROM.
    net->bus().setPresent(kDeviceGUID, true);
    resetAndSettle();
    EXPECT_EQ(changes.eventsOnce(2), (std::vector<UInt32>{TAE_DEVICECHANGE, TAE_DEVICECHANGE}));
    EXPECT_EQ(romScans(), scans);
    EXPECT_EQ(devices().size(), 1u);
    ASSERT_EQ(root->RegisterObserver(0, &both), tarnasync::S_OK);
    ASSERT_EQ(root->RegisterObserver(0, &changes), tarnasync::S_OK);
}
