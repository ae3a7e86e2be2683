// The plug-in as a host meets it: loaded through CFPlugIn from the system root, its factory, reference counts and
// query-interface; and the COM frame's forwarding from a contained object to its outer object.
#include <gtest/gtest.h>

#include <cstdlib>

#include "CFPlugIn.h"
#include "CFString.h"
#include "CFURL.h"
#include "CTarnAsync.h"
#include "CTarnAsyncDev.h"
#include "ComSupport.h"

using namespace tarnasync;

namespace {

constexpr char kBundlePath[] = "/Library/Application Support/Tarn/TarnAsync.bundle";
// A6F5A3DD-... is the root's class constant; any id serves as a factory to register with.
constexpr CFUUIDBytes kSomeFactory = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88,
                                      0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0x00};

// CFUUIDGetConstantUUIDWithBytes takes the sixteen bytes as separate arguments, so the struct is
// spread out here. A constant UUID belongs to Core Foundation, so callers pass the result on and
// never release it.
CFUUIDRef constantUUID(const CFUUIDBytes& b) {
    return CFUUIDGetConstantUUIDWithBytes(nullptr, b.byte0, b.byte1, b.byte2, b.byte3, b.byte4, b.byte5, b.byte6,
                                          b.byte7, b.byte8, b.byte9, b.byte10, b.byte11, b.byte12, b.byte13,
                                          b.byte14, b.byte15);
}

class LoadedPlugIn : public ::testing::Test {
protected:
    void SetUp() override {
        // The path and the URL are released before the first assertion. An ASSERT returns from
        // SetUp on failure, so a release placed after it would be skipped.
        CFStringRef path = CFStringCreateWithCString(nullptr, kBundlePath, kCFStringEncodingUTF8);
        CFURLRef url = CFURLCreateWithFileSystemPath(nullptr, path, kCFURLPOSIXPathStyle, true);
        m_plugIn = CFPlugInCreate(nullptr, url);
        CFRelease(url);
        CFRelease(path);
        ASSERT_NE(m_plugIn, nullptr);
        CFArrayRef factories = CFPlugInFindFactoriesForPlugInTypeInPlugIn(constantUUID(kTarnAsyncTypeID), m_plugIn);
        ASSERT_NE(factories, nullptr);
        ASSERT_EQ(CFArrayGetCount(factories), 1);
        // The array only lends its elements. The factory id is retained before the array is
        // released, and that reference is what TearDown gives back.
        m_factory = static_cast<CFUUIDRef>(CFRetain(CFArrayGetValueAtIndex(factories, 0)));
        CFRelease(factories);
    }
    // GoogleTest runs this even when an assertion in SetUp failed, so either member may still be
    // null, and CFRelease must not be given null.
    void TearDown() override {
        if (m_factory != nullptr) CFRelease(m_factory);
        if (m_plugIn != nullptr) CFRelease(m_plugIn);
    }
    // The new root comes with one reference, which the caller owns and must release. The result is
    // null if the plug-in makes no instance, so tests assert on it before use.
    ITarnAsync* createRoot() {
        return static_cast<ITarnAsync*>(
            CFPlugInInstanceCreate(nullptr, m_factory, constantUUID(kTarnAsyncTypeID)));
    }

    CFPlugInRef m_plugIn = nullptr;
    CFUUIDRef m_factory = nullptr;
};

}  // namespace

TEST_F(LoadedPlugIn, TheFactoryMakesARootWhoseCountsAndInterfacesFollowCOM) {
    ITarnAsync* root = createRoot();
    ASSERT_NE(root, nullptr);

    // Each successful query adds a reference that the caller owes: the factory's 1 becomes 2 here
    // and 3 after the query for kITarnAsyncID. Both must hand out the root's own address.
    void* unknown = nullptr;
    EXPECT_EQ(root->QueryInterface(kIUnknownID, &unknown), S_OK);
    EXPECT_EQ(unknown, static_cast<void*>(root));
    void* same = nullptr;
    EXPECT_EQ(root->QueryInterface(kITarnAsyncID, &same), S_OK);
    EXPECT_EQ(same, static_cast<void*>(root));

    for (const CFUUIDBytes& other : {kITarnAsyncDevID, kITarnAsyncPortID}) {
        // Starts out non-null, so the null check below proves that a refused query clears the
        // pointer. A refusal adds no reference either, or the counts that follow would be off.
        void* none = root;
        EXPECT_EQ(root->QueryInterface(other, &none), E_NOINTERFACE);
        EXPECT_EQ(none, nullptr);
    }
    EXPECT_EQ(root->AddRef(), 4u);  // 1 from the factory, 2 from the queries
    EXPECT_EQ(root->Release(), 3u);
    EXPECT_EQ(root->Release(), 2u);
    EXPECT_EQ(root->Release(), 1u);
    // The fourth release pays back the last reference. From here on root must not be used.
    EXPECT_EQ(root->Release(), 0u);
}

// The factory function itself, compiled into this test as into the bundle.
extern "C" void* MyFactoryFunction(CFAllocatorRef allocator, CFUUIDRef typeID);

TEST(Factory, RefusesAnyOtherTypeAndMakesARootForItsOwn) {
    EXPECT_EQ(MyFactoryFunction(nullptr, constantUUID(kITarnAsyncDevID)), nullptr);
    // A null type id is refused in the same way as a wrong one.
    EXPECT_EQ(MyFactoryFunction(nullptr, nullptr), nullptr);
    auto* root = static_cast<ITarnAsync*>(MyFactoryFunction(nullptr, constantUUID(kTarnAsyncTypeID)));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->Release(), 0u);
}

namespace {

// An outer object whose count a test sets, and which never deletes itself.
class Outer final : public IUnknown, public CComRefCount {
public:
    virtual ~Outer() = default;
    TAResult QueryInterface(CFUUIDBytes iid, void** out) override {
        // Counts refused queries too, so a test can tell that a query arrived here even when the
        // answer is E_NOINTERFACE.
        ++queries;
        if (SameUUID(iid, kIUnknownID) || SameUUID(iid, kITarnAsyncID)) {
            AddRef();
            *out = this;
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    UInt32 AddRef() override { return static_cast<UInt32>(++m_refCount); }
    // Only counts down, even to 0, because the test keeps this object on its stack.
    UInt32 Release() override { return static_cast<UInt32>(--m_refCount); }
    void setCount(SInt32 count) { m_refCount = count; }
    int queries = 0;
};

// Reports its own destruction through a counter that lives in the test, since the object itself
// can't be asked afterwards. The counter has to outlive the object.
class CountedDev : public CTarnAsyncDev {
public:
    CountedDev(IUnknown* outer, int& destroyed)
        : CTarnAsyncDev(outer, V_GUID::FromBytes(kIUnknownID), false), m_destroyed(destroyed) {}

protected:
    void Destroy() override {
        // Counted first, because the base's Destroy ends the object and m_destroyed can't be
        // reached after it.
        ++m_destroyed;
        CTarnAsyncDev::Destroy();
    }

private:
    int& m_destroyed;
};

}  // namespace

TEST(ContainedObject, ReferencesAndQueriesGoToTheOuterObjectWhileItCounts) {
    Outer outer;
    int destroyed = 0;
    auto* dev = new CountedDev(&outer, destroyed);

    // The 2 is the outer object's count, which went from 1 to 2. The contained object's own count
    // stays at 1, as the next two checks show.
    EXPECT_EQ(dev->AddRef(), 2u);
    EXPECT_EQ(outer.ReferenceCount(), 2);
    EXPECT_EQ(dev->ReferenceCount(), 1);
    void* out = nullptr;
    EXPECT_EQ(dev->QueryInterface(kITarnAsyncDevID, &out), E_NOINTERFACE);  // the outer object answers
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(dev->QueryInterface(kITarnAsyncID, &out), S_OK);
    // Outer stores its own address, which equals that of its IUnknown part because IUnknown is its
    // first base.
    EXPECT_EQ(out, static_cast<void*>(static_cast<IUnknown*>(&outer)));
    EXPECT_EQ(outer.queries, 2);
    // The outer count had reached 3: 1 at the start, one from AddRef and one from the successful
    // query. Two releases bring it back to 1 and leave the contained object alone.
    EXPECT_EQ(dev->Release(), 2u);
    EXPECT_EQ(dev->Release(), 1u);
    EXPECT_EQ(destroyed, 0);

    // Once the outer object counts nothing, the contained object's own count ends it.
    outer.setCount(0);
    // The contained object's own count was still 1, so this one release takes it to 0 and runs
    // Destroy once. dev is dangling afterwards.
    EXPECT_EQ(dev->Release(), 0u);
    EXPECT_EQ(destroyed, 1);
}

TEST(ComObject, ARegisteredObjectCountsAsAnInstanceOfItsFactoryUntilItsLastRelease) {
    CFUUIDRef factory = constantUUID(kSomeFactory);
    // The checks are relative to this number, so instances of the same factory that already exist
    // don't disturb them.
    const CFIndex before = TarnCFPlugInGetInstanceCountForFactory(factory);
    auto* root = new CTarnAsync(nullptr, V_GUID::FromBytes(kSomeFactory), true);
    EXPECT_EQ(TarnCFPlugInGetInstanceCountForFactory(factory), before + 1);
    EXPECT_EQ(root->Release(), 0u);
    EXPECT_EQ(TarnCFPlugInGetInstanceCountForFactory(factory), before);
}

TEST(ComSupport, WideStringsAreCountedAndCopiedWithTheirTerminator) {
    const unsigned short text[] = {'T', 'a', 'r', 'n', 0};
    const unsigned short empty[] = {0};
    EXPECT_EQ(wideStrLen(nullptr), 0);
    EXPECT_EQ(wideStrLen(text), 4);

    // The length counts characters without the terminator: 2 of the 4 are copied and a zero is
    // added as the third element. The caller owns the copy and frees it with std::free.
    unsigned short* copy = CreateOLEString(text, 2);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy[0], 'T');
    EXPECT_EQ(copy[1], 'a');
    EXPECT_EQ(copy[2], 0);
    std::free(copy);

    // With no length given, the whole string is copied. An empty one still yields a buffer holding
    // just the terminator, so null is not the answer for empty text.
    unsigned short* none = CreateOLEString(empty);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none[0], 0);
    std::free(none);
}

TEST(ComSupport, AGuidKeepsItsPartsAndItsBytes) {
    EXPECT_EQ(CTarnAsync::guid.data1, 0xA6F5A3DDu);
    EXPECT_EQ(CTarnAsync::guid.data2, 0x6897u);
    EXPECT_EQ(CTarnAsync::guid.data4[7], 0x04u);
    // A round trip through V_GUID must give back the same bytes, whatever way the numeric parts
    // are stored.
    EXPECT_TRUE(SameUUID(V_GUID::FromBytes(kTarnAsyncTypeID).Bytes(), kTarnAsyncTypeID));
}
