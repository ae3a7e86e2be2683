/*
 * Follows a plug-in factory object through its reference-counted life. It starts with one
 * reference, a successful interface query adds another, and the Release that reaches zero deletes
 * it. The test subclass reports its destruction through a flag, so each test can tell the last
 * Release from the ones before. An object built with an outer one passes queries and counting on
 * to that outer object, and its own count stays put.
 */
#include "HALFactoryWrapper.h"

#include <array>
#include <cstring>

#include <QByteArray>
#include <QUuid>
#include <gtest/gtest.h>

#include "MacErrors.h"

namespace {

// A plug-in's wrapper as the enabler sees it: MakeHAL hands out a transporter the test only compares.
class TestWrapper : public CHALFactoryWrapper {
public:
    // The flag is written from the destructor, so it must outlive the wrapper.
    explicit TestWrapper(bool* deleted, IUnknown* outer = nullptr) : CHALFactoryWrapper(outer), m_deleted(deleted) {}
    ~TestWrapper() override { *m_deleted = true; }

    HRESULT MakeHAL(CTransporter** out, C1394Bus*, IEEE1394DeviceObject*, TransporterModelID,
                    VelmorTarn::Subject*, VelmorTarn::IApplicationProperties*) override {
        if (out == nullptr) return E_NOTIMPL;
        *out = made();
        return S_OK;
    }
    // The address of a static int serves as a distinct pointer value. It points to no real
    // transporter and may be compared but not dereferenced.
    static CTransporter* made() { return reinterpret_cast<CTransporter*>(&s_transporter); }

private:
    static inline int s_transporter = 0;
    bool* m_deleted;
};

CFUUIDBytes bytesOf(const char* text) {
    // RFC 4122 form puts the bytes in the order they are written in the text, which is also the
    // order of byte0 to byte15, so a plain copy works on any host.
    const QByteArray raw = QUuid::fromString(QString::fromLatin1(text)).toRfc4122();
    CFUUIDBytes bytes{};
    std::memcpy(&bytes, raw.constData(), sizeof bytes);
    return bytes;
}

}  // namespace

TEST(HALPlugInInterfaces, InterfaceIdsAreTheTextualUuids) {
    EXPECT_EQ(IID_IHALFactoryBytes, bytesOf("B0B75C3A-E599-4656-A93B-C8F2F65B521D"));
    EXPECT_EQ(IID_IUnknown, bytesOf("00000000-0000-0000-C000-000000000046"));
}

TEST(HALFactoryWrapper, QueryForFactoryOrIdentityReturnsItselfWithOneMoreReference) {
    bool deleted = false;
    auto* wrapper = new TestWrapper(&deleted);
    EXPECT_EQ(usageCounter(wrapper), 1);

    void* out = nullptr;
    EXPECT_EQ(wrapper->QueryInterface(IID_IHALFactoryBytes, &out), S_OK);
    // The out parameter is a void pointer, so it has to hold the address of the IHALFactory part
    // itself; the caller casts it straight back to that type.
    EXPECT_EQ(out, static_cast<IHALFactory*>(wrapper));
    EXPECT_EQ(usageCounter(wrapper), 2);

    out = nullptr;
    EXPECT_EQ(wrapper->QueryInterface(IID_IUnknown, &out), S_OK);
    EXPECT_EQ(out, static_cast<IUnknown*>(wrapper));
    EXPECT_EQ(usageCounter(wrapper), 3);

    EXPECT_EQ(wrapper->Release(), 2u);
    EXPECT_EQ(wrapper->Release(), 1u);
    EXPECT_FALSE(deleted);
    EXPECT_EQ(wrapper->Release(), 0u);
    EXPECT_TRUE(deleted);
}

TEST(HALFactoryWrapper, UnknownInterfaceGivesNoInterfaceAndNullAndKeepsTheCount) {
    CFUUIDBytes almostFactory = IID_IHALFactoryBytes;
    // Differs from the factory id in one bit of the last byte, so a comparison that stops short of
    // all sixteen bytes would accept it.
    almostFactory.byte15 ^= 0x01;
    const std::array<CFUUIDBytes, 3> unknownIds = {
        bytesOf("FFC1AF3E-D305-4457-8150-2DFA2A684261"), almostFactory, CFUUIDBytes{}};
    bool deleted = false;
    auto* wrapper = new TestWrapper(&deleted);
    for (const CFUUIDBytes& iid : unknownIds) {
        // Starts as a non-null value, so the null seen afterwards must have been written by the
        // failed query.
        void* out = wrapper;
        EXPECT_EQ(wrapper->QueryInterface(iid, &out), static_cast<HRESULT>(0x80000004));
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(usageCounter(wrapper), 1);
    }
    // Even a known id is refused when there is nowhere to put the result, and no reference is
    // taken that nobody could release.
    EXPECT_EQ(wrapper->QueryInterface(IID_IHALFactoryBytes, nullptr), E_NOINTERFACE);
    EXPECT_EQ(usageCounter(wrapper), 1);
    wrapper->Release();
    EXPECT_TRUE(deleted);
}

TEST(HALFactoryWrapper, EnablerLoadingSequenceEndsWithTheLastReleaseDeleting) {
    bool deleted = false;
    IUnknown* instance = new TestWrapper(&deleted);  // what the bundle's factory function returns
    void* out = nullptr;
    ASSERT_EQ(instance->QueryInterface(IID_IHALFactoryBytes, &out), S_OK);
    auto* factory = static_cast<IHALFactory*>(out);
    // The query took a second reference, so giving back the first leaves the factory alive with
    // the one held through the interface pointer.
    EXPECT_EQ(instance->Release(), 1u);

    CTransporter* transporter = nullptr;
    EXPECT_EQ(factory->MakeHAL(&transporter, nullptr, nullptr, TransporterModelID{0x4c7e15, 0xf00007}, nullptr,
                               nullptr),
              S_OK);
    EXPECT_EQ(transporter, TestWrapper::made());
    EXPECT_EQ(factory->AddRef(), 2u);
    EXPECT_EQ(factory->Release(), 1u);
    EXPECT_FALSE(deleted);
    EXPECT_EQ(factory->Release(), 0u);
    EXPECT_TRUE(deleted);
}

TEST(HALFactoryWrapper, AnAggregatedWrapperCountsAndAnswersThroughItsOuterObject) {
    bool outerDeleted = false;
    bool innerDeleted = false;
    auto* outer = new TestWrapper(&outerDeleted);
    auto* inner = new TestWrapper(&innerDeleted, outer);

    void* out = nullptr;
    EXPECT_EQ(inner->QueryInterface(IID_IHALFactoryBytes, &out), S_OK);
    // The query made on the inner object returns the outer one and raises the outer count from 1
    // to 2. The AddRef and Release calls on the inner object below move that same count.
    EXPECT_EQ(out, static_cast<IHALFactory*>(outer));
    EXPECT_EQ(usageCounter(outer), 2);
    EXPECT_EQ(usageCounter(inner), 1);
    EXPECT_EQ(inner->AddRef(), 3u);
    EXPECT_EQ(inner->Release(), 2u);
    EXPECT_EQ(inner->Release(), 1u);
    EXPECT_EQ(usageCounter(inner), 1);

    // Release on the inner object would lower the outer count, so the inner one has to be deleted
    // directly, and while the outer object still exists.
    delete static_cast<IHALFactory*>(inner);  // the outer object owns its inner one
    EXPECT_TRUE(innerDeleted);
    EXPECT_EQ(outer->Release(), 0u);
    EXPECT_TRUE(outerDeleted);
}

TEST(HALFactoryWrapper, UsageCounterOfNullIsZero) { EXPECT_EQ(usageCounter(nullptr), 0); }
