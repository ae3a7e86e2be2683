// The exported interfaces can be implemented as declared, and their operations sit in the virtual-table slots
// that other deliverables are built against.
#include <cstddef>
#include <cstring>
#include <memory>
#include <sstream>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "CTransporter.h"
#include "InterfaceStubs.h"
#include "TransporterOperations.h"

namespace {

using namespace VelmorTarn;
using tarn_test::StubMetaTransporter;
using tarn_test::StubTarnBusManager;
using tarn_test::StubTarnDevice;
using tarn_test::StubTarnObject;
using tarn_test::StubTarnPlug;

// The operation list agrees with the interface: every operation has the listed signature, CTransporter
// declares exactly the ones listed as answered by the base, and a class that answers what the list leaves to
// it is complete (with the slot test below, the list also holds every operation, in order).
template <class Operation>
struct DeclaringClass;
// A pointer to an inherited member function has the type of the class that declares it, not of the
// class named in the expression. So &CTransporter::Name yields CMetaTransporter when CTransporter
// only inherits Name, and CTransporter when it declares an override. The primary template stays
// undefined, so a type that is not a member function pointer does not compile.
template <class Result, class Class, class... Parameters>
struct DeclaringClass<Result (Class::*)(Parameters...)> {
    using type = Class;
};
// Const is part of a member function's type, so const operations need their own match; without it
// they would select the undefined primary template.
template <class Result, class Class, class... Parameters>
struct DeclaringClass<Result (Class::*)(Parameters...) const> {
    using type = Class;
};

// Parameters brings its own parentheses and Qualifier is pasted behind them, so a missing or extra
// const also makes the types differ. Taking the address without a cast requires that the name is
// not overloaded.
#define TARN_CHECK_SIGNATURE(Result, Name, Parameters, Arguments, Qualifier)                                  \
    static_assert(std::is_same_v<decltype(&CMetaTransporter::Name),                                            \
                                 Result (CMetaTransporter::*) Parameters Qualifier>,                           \
                  #Name " has the signature the operation list gives");
// This looks at where the operation is declared, not at what it does: an override in CTransporter
// changes the type even if its body only calls the inherited one.
#define TARN_CHECK_LEFT_TO_PLUGINS(Result, Name, Parameters, Arguments, Qualifier)                            \
    static_assert(std::is_same_v<DeclaringClass<decltype(&CTransporter::Name)>::type, CMetaTransporter>,       \
                  #Name " is not answered by CTransporter");
// The opposite check: it fails once CTransporter drops its override, because the name then
// resolves to the declaration in CMetaTransporter.
#define TARN_CHECK_ANSWERED_BY_BASE(Result, Name, Parameters, Arguments, Qualifier)                           \
    static_assert(std::is_same_v<DeclaringClass<decltype(&CTransporter::Name)>::type, CTransporter>,           \
                  #Name " is answered by CTransporter");
// The list takes one macro for each group of operations: those a plug-in must answer, those
// CTransporter answers, and those CMetaTransporter already gives a body. Signatures are checked
// alike for the three groups; the next line differs by group.
TARN_TRANSPORTER_OPERATIONS(TARN_CHECK_SIGNATURE, TARN_CHECK_SIGNATURE, TARN_CHECK_SIGNATURE)
TARN_TRANSPORTER_OPERATIONS(TARN_CHECK_LEFT_TO_PLUGINS, TARN_CHECK_ANSWERED_BY_BASE, TARN_CHECK_LEFT_TO_PLUGINS)
#undef TARN_CHECK_SIGNATURE
#undef TARN_CHECK_LEFT_TO_PLUGINS
#undef TARN_CHECK_ANSWERED_BY_BASE

// The shape of every plug-in transporter: the operations the base leaves to it, and nothing else.
class AnswersWhatTheBaseLeaves : public CTransporter {
public:
// Arguments is a parenthesised list, so the body turns into a plain call: a status operation with
// arguments (a, b) returns stubAnswer<OSStatus>(a, b). The override keyword rejects an entry that
// matches no virtual function of the base.
#define TARN_STUB_OPERATION(Result, Name, Parameters, Arguments, Qualifier) \
    Result Name Parameters Qualifier override { return tarn_test::stubAnswer<Result> Arguments; }
    // Only the first group is expanded. Overriding the other two here would hide a missing answer
    // in the base classes from the assertion below.
    TARN_TRANSPORTER_OPERATIONS(TARN_STUB_OPERATION, TARN_TRANSPORTER_OMIT, TARN_TRANSPORTER_OMIT)
#undef TARN_STUB_OPERATION
};
// One unanswered pure virtual function keeps a class abstract, so this fails if CTransporter stops
// answering an operation of the second group.
static_assert(!std::is_abstract_v<AnswersWhatTheBaseLeaves>);
// The stub overrides the first two groups directly on CMetaTransporter, so this also shows that
// the third group has bodies there.
static_assert(!std::is_abstract_v<StubMetaTransporter>);

// The vector owns its elements as ITarnObject, so each stub is destroyed through that base when
// the test ends, which relies on a virtual destructor.
TEST(ExportedInterfaces, StubsOfEveryInterfaceCanBeMadeAndDeletedThroughTheirBase) {
    std::vector<std::unique_ptr<ITarnObject>> objects;
    objects.push_back(std::make_unique<StubTarnObject<ITarnObject>>());
    objects.push_back(std::make_unique<StubTarnPlug>());
    objects.push_back(std::make_unique<StubTarnDevice>());
    objects.push_back(std::make_unique<StubTarnBusManager>());
    for (auto& object : objects) EXPECT_EQ(object->getMetadataContainer(), nullptr);

    // The call goes through the interface's table to the stub; Start returns a status, hence
    // unimpErr and not zero.
    std::unique_ptr<CMetaTransporter> transporter = std::make_unique<StubMetaTransporter>();
    EXPECT_EQ(transporter->Start(false), unimpErr);
}

TEST(ITarnBusManager, KeepsNoOffendingDeviceUntilOneIsSet) {
    StubTarnBusManager busManager;
    // Calls through the reference use the interface's declarations, as a client holding only an
    // ITarnBusManager would.
    ITarnBusManager& asInterface = busManager;
    EXPECT_EQ(asInterface.getIDeviceObject(), nullptr);
    StubTarnDevice device;
    // Only the address is kept. The device is a local of this test, so the manager must not delete
    // it.
    asInterface.setIDeviceObject(&device);
    EXPECT_EQ(asInterface.getIDeviceObject(), &device);
    std::ostringstream out;
    EXPECT_EQ(&asInterface.debug(out), &out);
}

// The braces zero the structure, so the three words the test does not set are known to be 0.
TEST(TransporterPhaseInfo, IsEightWordsInTheOrderTheServiceFillsThem) {
    TransporterPhaseInfo info{};
    info.clockCase = kPhaseCaseNeitherIsMaster;
    info.period = 2;
    info.senderSytDelay = 3;
    info.transferDelay = 4;
    info.transferDelay2 = 5;
    UInt32 words[8];
    // Eight 32-bit words are 32 bytes; a field added, widened or padded would change the size and
    // stop the build here.
    static_assert(sizeof(words) == sizeof(info));
    std::memcpy(words, &info, sizeof(words));
    // The first 3 is the value of kPhaseCaseNeitherIsMaster and the second is senderSytDelay.
    // Swapping two of the assigned fields would change the sequence, except for that equal pair.
    EXPECT_EQ(std::vector<UInt32>(words, words + 8), (std::vector<UInt32>{3, 2, 3, 4, 5, 0, 0, 0}));
}

// The virtual-table slot of a pointer to a virtual member function, from its Itanium C++ ABI representation;
// -1 when the platform's representation is not known here.
template <class Pmf>
std::ptrdiff_t slotOf(Pmf pmf) {
    // In this ABI a member function pointer is two words: ptr identifies the function or its table
    // entry, and adj holds the adjustment of the object pointer.
    struct Representation {
        std::ptrdiff_t ptr;
        std::ptrdiff_t adj;
    };
    static_assert(sizeof(Pmf) == sizeof(Representation));
    Representation rep;
    // Copying the bytes is the defined way to look inside, as no cast converts a member pointer to
    // a structure.
    std::memcpy(&rep, &pmf, sizeof(rep));
#if defined(__arm__) || defined(__aarch64__)
    // ARM keeps the virtual flag in the low bit of adj, because the low bit of a function address
    // can carry meaning there. The byte offset in ptr is then unmodified: with 8-byte pointers, 24
    // is slot 3. A non-virtual function also gives -1.
    if ((rep.adj & 1) == 0) return -1;
    return rep.ptr / static_cast<std::ptrdiff_t>(sizeof(void*));
#elif defined(__x86_64__) || defined(__i386__)
    // On x86 the flag is the low bit of ptr, which holds the byte offset plus one: with 8-byte
    // pointers, 25 becomes 24 and then slot 3.
    if ((rep.ptr & 1) == 0) return -1;
    return (rep.ptr - 1) / static_cast<std::ptrdiff_t>(sizeof(void*));
#else
    return -1;
#endif
}

// getID is virtual, so a negative answer can only mean that the representation is not understood.
// The slot tests then skip instead of failing.
bool slotsKnown() {
    return slotOf(&ITarnObject::getID) >= 0;
}

// Checks that the operations, listed in their fixed order, occupy consecutive slots from the first one given.
void expectConsecutiveSlots(std::ptrdiff_t first, const std::vector<std::ptrdiff_t>& slots) {
    // A mismatch does not end the loop, so one run reports each misplaced operation by its index.
    // With first 7, operation 2 must be in slot 9.
    for (size_t i = 0; i < slots.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "operation " << i);
        EXPECT_EQ(slots[i], first + static_cast<std::ptrdiff_t>(i));
    }
}

// The two destructor entries (complete and deleting) come first in the device-model interfaces.
constexpr std::ptrdiff_t kFirstObjectSlot = 2;
// The five operations of ITarnObject take slots 2 to 6, and a derived interface continues the same
// table, so its own operations start at 7. A new virtual function in ITarnObject would shift them
// all.
constexpr std::ptrdiff_t kFirstInterfaceSlot = kFirstObjectSlot + 5;

TEST(InterfaceSlots, ITarnObjectFollowsItsDestructors) {
    if (!slotsKnown()) GTEST_SKIP() << "member pointer layout unknown on this platform";
    // getID must be in slot 2 and setMetadataContainer in slot 6, which is what
    // kFirstInterfaceSlot builds on.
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
    // The 33 operations run from isDestination in slot 7 to setPlugHALID in slot 39. Inserting one
    // in the middle moves those after it, so the order here must not be rearranged to suit a
    // changed header.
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
    // getPlug is overloaded, so its address needs a cast to choose a signature. The two overloads
    // are separate entries: the one with three parameters in slot 19, the one taking a single
    // UInt32 in slot 43.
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
    // The 18 operations run from debug in slot 7 to getIDeviceObject in slot 24.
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
    // It overrides nothing, so it gets a new entry behind the inherited table. StubMetaTransporter
    // only overrides, so it adds no entries that would move this one.
    virtual void firstAddedOperation() {}
};

TEST(InterfaceSlots, CMetaTransporterOperationsComeFirstInTheOrderOfTheOperationListAndItsDestructorsLast) {
    if (!slotsKnown()) GTEST_SKIP() << "member pointer layout unknown on this platform";
// The trailing comma makes each expansion one element of the initializer list below.
#define TARN_SLOT_OF(Result, Name, Parameters, Arguments, Qualifier) slotOf(&CMetaTransporter::Name),
    const std::vector<std::ptrdiff_t> slots = {
        TARN_TRANSPORTER_OPERATIONS(TARN_SLOT_OF, TARN_SLOT_OF, TARN_SLOT_OF)};
#undef TARN_SLOT_OF
    // The operations fill slots 0 to 58 and the destructors 59 and 60, so the first added
    // operation lands in 61. An operation missing at the end of the list would escape the
    // consecutive check but push that slot further.
    ASSERT_EQ(slots.size(), 59u);
    expectConsecutiveSlots(0, slots);
    // Then the complete and the deleting destructor; what a derived class adds starts after them, so the list
    // holds every virtual operation of the interface.
    EXPECT_EQ(slotOf(&Appended::firstAddedOperation), kTransporterOperationCount + 2);
}

}  // namespace
