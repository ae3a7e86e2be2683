// The exported interfaces can be implemented as declared, and their operations sit in the virtual-table slots
// that other deliverables are built against.
#include <cstddef>
#include <cstring>
#include <memory>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

#include "InterfaceStubs.h"

namespace {

using namespace VelmorTarn;
using tarn_test::StubMetaTransporter;
using tarn_test::StubTarnBusManager;
using tarn_test::StubTarnDevice;
using tarn_test::StubTarnObject;
using tarn_test::StubTarnPlug;

TEST(ExportedInterfaces, StubsOfEveryInterfaceCanBeMadeAndDeletedThroughTheirBase) {
    std::vector<std::unique_ptr<ITarnObject>> objects;
    objects.push_back(std::make_unique<StubTarnObject<ITarnObject>>());
    objects.push_back(std::make_unique<StubTarnPlug>());
    objects.push_back(std::make_unique<StubTarnDevice>());
    objects.push_back(std::make_unique<StubTarnBusManager>());
    for (auto& object : objects) EXPECT_EQ(object->getMetadataContainer(), nullptr);

    std::unique_ptr<CMetaTransporter> transporter = std::make_unique<StubMetaTransporter>();
    EXPECT_EQ(transporter->Start(false), unimpErr);
}

TEST(ITarnBusManager, KeepsNoOffendingDeviceUntilOneIsSet) {
    StubTarnBusManager busManager;
    ITarnBusManager& asInterface = busManager;
    EXPECT_EQ(asInterface.getIDeviceObject(), nullptr);
    StubTarnDevice device;
    asInterface.setIDeviceObject(&device);
    EXPECT_EQ(asInterface.getIDeviceObject(), &device);
    std::ostringstream out;
    EXPECT_EQ(&asInterface.debug(out), &out);
}

TEST(TransporterPhaseInfo, IsEightWordsInTheOrderTheServiceFillsThem) {
    TransporterPhaseInfo info{};
    info.clockCase = kPhaseCaseNeitherIsMaster;
    info.period = 2;
    info.senderSytDelay = 3;
    info.transferDelay = 4;
    info.transferDelay2 = 5;
    UInt32 words[8];
    static_assert(sizeof(words) == sizeof(info));
    std::memcpy(words, &info, sizeof(words));
    EXPECT_EQ(std::vector<UInt32>(words, words + 8), (std::vector<UInt32>{3, 2, 3, 4, 5, 0, 0, 0}));
}

// The virtual-table slot of a pointer to a virtual member function, from its Itanium C++ ABI representation;
// -1 when the platform's representation is not known here.
template <class Pmf>
std::ptrdiff_t slotOf(Pmf pmf) {
    struct Representation {
        std::ptrdiff_t ptr;
        std::ptrdiff_t adj;
    };
    static_assert(sizeof(Pmf) == sizeof(Representation));
    Representation rep;
    std::memcpy(&rep, &pmf, sizeof(rep));
#if defined(__arm__) || defined(__aarch64__)
    if ((rep.adj & 1) == 0) return -1;
    return rep.ptr / static_cast<std::ptrdiff_t>(sizeof(void*));
#elif defined(__x86_64__) || defined(__i386__)
    if ((rep.ptr & 1) == 0) return -1;
    return (rep.ptr - 1) / static_cast<std::ptrdiff_t>(sizeof(void*));
#else
    return -1;
#endif
}

bool slotsKnown() {
    return slotOf(&ITarnObject::getID) >= 0;
}

// Checks that the operations, listed in their fixed order, occupy consecutive slots from the first one given.
void expectConsecutiveSlots(std::ptrdiff_t first, const std::vector<std::ptrdiff_t>& slots) {
    for (size_t i = 0; i < slots.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "operation " << i);
        EXPECT_EQ(slots[i], first + static_cast<std::ptrdiff_t>(i));
    }
}

// The two destructor entries (complete and deleting) come first in the device-model interfaces.
constexpr std::ptrdiff_t kFirstObjectSlot = 2;
constexpr std::ptrdiff_t kFirstInterfaceSlot = kFirstObjectSlot + 5;

TEST(InterfaceSlots, ITarnObjectFollowsItsDestructors) {
    if (!slotsKnown()) GTEST_SKIP() << "member pointer layout unknown on this platform";
    expectConsecutiveSlots(kFirstObjectSlot, {
        slotOf(&ITarnObject::getID),
        slotOf(&ITarnObject::getSubject),
        slotOf(&ITarnObject::getMetadataContainer),
        slotOf(&ITarnObject::detachMetadataContainer),
        slotOf(&ITarnObject::setMetadataContainer),
    });
}

TEST(InterfaceSlots, ITarnPlugAppendsItsOperationsInOrder) {
    if (!slotsKnown()) GTEST_SKIP() << "member pointer layout unknown on this platform";
    using P = ITarnPlug;
    expectConsecutiveSlots(kFirstInterfaceSlot, {
        slotOf(&P::isDestination), slotOf(&P::getPlugType), slotOf(&P::getPlugID), slotOf(&P::getPlugName),
        slotOf(&P::setPlugName), slotOf(&P::getSampleRateList), slotOf(&P::getDataTypeList),
        slotOf(&P::getDataType), slotOf(&P::getSampleRate), slotOf(&P::getConnections),
        slotOf(&P::getIsochChannel), slotOf(&P::setIsochChannel), slotOf(&P::getSequenceNumber),
        slotOf(&P::getSubsequenceNumber), slotOf(&P::connect), slotOf(&P::disconnect),
        slotOf(&P::getParentDevice), slotOf(&P::getIsochID), slotOf(&P::getSeqID), slotOf(&P::getSubSeqID),
        slotOf(&P::getPlugDataTypeString), slotOf(&P::setSampleRate), slotOf(&P::setDataType),
        slotOf(&P::getOSChannelIdentifier), slotOf(&P::getName), slotOf(&P::getNickName),
        slotOf(&P::setNickName), slotOf(&P::getUniqueStreamEndpointId), slotOf(&P::setUniqueStreamEndpointId),
        slotOf(&P::isPlaceholder), slotOf(&P::setIsPlaceholder), slotOf(&P::getPlugHALID),
        slotOf(&P::setPlugHALID),
    });
}

TEST(InterfaceSlots, ITarnDeviceAppendsItsOperationsInOrder) {
    if (!slotsKnown()) GTEST_SKIP() << "member pointer layout unknown on this platform";
    using D = ITarnDevice;
    using GetPlugByType = ITarnPlug* (D::*)(bool, UInt32, UInt32);
    using GetPlugById = ITarnPlug* (D::*)(UInt32);
    expectConsecutiveSlots(kFirstInterfaceSlot, {
        slotOf(&D::isOpen), slotOf(&D::open), slotOf(&D::close), slotOf(&D::getConnectionGeneration),
        slotOf(&D::enumerateNameStrings), slotOf(&D::getNameString), slotOf(&D::setNameString),
        slotOf(&D::identify), slotOf(&D::getPlugTypeList), slotOf(&D::getPlugTypeName), slotOf(&D::getPlugIds),
        slotOf(&D::getNumPlugs), slotOf(static_cast<GetPlugByType>(&D::getPlug)), slotOf(&D::disconnect),
        slotOf(&D::getGUID), slotOf(&D::isOnline), slotOf(&D::getNodeID), slotOf(&D::canCreatePlugsOnDemand),
        slotOf(&D::isStreamingDriver), slotOf(&D::addDynamicPlug), slotOf(&D::deleteDynamicPlug),
        slotOf(&D::start), slotOf(&D::stop), slotOf(&D::isConnected), slotOf(&D::getHALPropertyList),
        slotOf(&D::getHALProperty), slotOf(&D::setHALProperty), slotOf(&D::getHALID),
        slotOf(&D::getMaxBusSpeed), slotOf(&D::getBusSpeed), slotOf(&D::setBusSpeed),
        slotOf(&D::getSampleRates), slotOf(&D::setSampleRate), slotOf(&D::getSampleRate),
        slotOf(&D::getStateChageSubject), slotOf(&D::getBusManager), slotOf(static_cast<GetPlugById>(&D::getPlug)),
        slotOf(&D::getPlugs), slotOf(&D::getType), slotOf(&D::isPlaceholder), slotOf(&D::setIsPlaceholder),
        slotOf(&D::getStreamingDriverIsochIDs), slotOf(&D::restoreInitialSelChannels),
        slotOf(&D::GetMaxBusSpeedToDevice),
    });
}

TEST(InterfaceSlots, ITarnBusManagerAppendsItsOperationsInOrder) {
    if (!slotsKnown()) GTEST_SKIP() << "member pointer layout unknown on this platform";
    using B = ITarnBusManager;
    expectConsecutiveSlots(kFirstInterfaceSlot, {
        slotOf(&B::debug), slotOf(&B::getConnectionManagerDevice), slotOf(&B::getDeviceList),
        slotOf(&B::getBusChangeSubject), slotOf(&B::forceRecache), slotOf(&B::getAvailableSampleRates),
        slotOf(&B::setSampleRate), slotOf(&B::setBusManagerSampleRate), slotOf(&B::getSampleRate),
        slotOf(&B::setNickname), slotOf(&B::getNickname), slotOf(&B::addPlaceholderDevices),
        slotOf(&B::destroyAllPlaceholderDevices), slotOf(&B::getClockMaster), slotOf(&B::getItCMS),
        slotOf(&B::clearUnconnectedDevices), slotOf(&B::setIDeviceObject), slotOf(&B::getIDeviceObject),
    });
}

// A class derived from the transporter interface: its first own virtual operation shows where the interface's
// table ends.
struct Appended : StubMetaTransporter {
    virtual void firstAddedOperation() {}
};

TEST(InterfaceSlots, CMetaTransporterOperationsComeFirstAndItsDestructorsLast) {
    if (!slotsKnown()) GTEST_SKIP() << "member pointer layout unknown on this platform";
    using T = CMetaTransporter;
    const std::vector<std::ptrdiff_t> slots = {
        slotOf(&T::GetModelID), slotOf(&T::EnumerateNameStrings), slotOf(&T::GetNameString),
        slotOf(&T::SetNameString), slotOf(&T::GetMaxSpeed), slotOf(&T::GetMaxBusSpeedToDevice),
        slotOf(&T::GetMaxIsochChannels), slotOf(&T::IsRunning), slotOf(&T::Start), slotOf(&T::Stop),
        slotOf(&T::GetSYTSynchChannel), slotOf(&T::SetSYTSynchChannel), slotOf(&T::GetOutputSpeed),
        slotOf(&T::SetOutputSpeed), slotOf(&T::GetOutputMaxDataBlocks), slotOf(&T::SetOutputMaxDataBlocks),
        slotOf(&T::GetOutputOverhead), slotOf(&T::SetOutputOverhead), slotOf(&T::GetOutputTransferDelay),
        slotOf(&T::SetOutputTransferDelay), slotOf(&T::GetOutputSamplePeriod), slotOf(&T::GetSYTDelay),
        slotOf(&T::AdjustInputPhase), slotOf(&T::GetIsochChannel), slotOf(&T::SetIsochChannel),
        slotOf(&T::GetEventTypeList), slotOf(&T::GetSFCList), slotOf(&T::GetEventType), slotOf(&T::SetEventType),
        slotOf(&T::GetSFC), slotOf(&T::SetSFC), slotOf(&T::GetSequenceTypeList), slotOf(&T::GetMaxSequences),
        slotOf(&T::GetNumSequences), slotOf(&T::SetNumSequences), slotOf(&T::GetSequenceDataTypeList),
        slotOf(&T::GetSequenceDataType), slotOf(&T::SetSequenceDataType), slotOf(&T::GetSequenceNumber),
        slotOf(&T::SetSequenceNumber), slotOf(&T::GetMaxSubsequences), slotOf(&T::GetNumSubsequences),
        slotOf(&T::SetNumSubsequences), slotOf(&T::GetSubsequenceNumber), slotOf(&T::SetSubsequenceNumber),
        slotOf(&T::GetSequenceInfo), slotOf(&T::SetSequenceInfo), slotOf(&T::getPlugHALID), slotOf(&T::GetGUID),
        slotOf(&T::GetOutputBandwidth), slotOf(&T::GetOutputNumSequences), slotOf(&T::IsOpen), slotOf(&T::Open),
        slotOf(&T::Close), slotOf(&T::IsOnline), slotOf(&T::GetNodeID), slotOf(&T::GetHALPropertyList),
        slotOf(&T::GetHALPropertyValue), slotOf(&T::SetHALProperty),
    };
    ASSERT_EQ(slots.size(), 59u);
    expectConsecutiveSlots(0, slots);
    // Then the complete and the deleting destructor; what a derived class adds starts after them.
    EXPECT_EQ(slotOf(&Appended::firstAddedOperation), 61);
}

}  // namespace
