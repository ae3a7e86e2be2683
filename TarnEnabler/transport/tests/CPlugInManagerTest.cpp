/*
 * Checks how plug-in bundle names are formed, how bundles are loaded by name, and how the returned
 * references own what was loaded. The loading tests need the test bundles installed in the
 * Tarn/HAL folder. They compare the number of live factory instances while references are held and
 * after they are dropped, so a leak or an early release shows as a wrong count. The counts span
 * the process, so each test has to leave none alive for the next.
 */
#include "CPlugInManager.h"

#include <string>

#include <gtest/gtest.h>

#include "CFString.h"
#include "HALPlugInInterfaces.h"
#include "MacErrors.h"

namespace {

// The caller owns the returned id and must release it; the string is needed only for the
// conversion.
CFUUIDRef uuid(const char* text) {
    CFStringRef string = CFStringCreateWithCString(kCFAllocatorDefault, text, kCFStringEncodingASCII);
    CFUUIDRef result = CFUUIDCreateFromString(kCFAllocatorDefault, string);
    CFRelease(string);
    return result;
}

// Live instances made by a factory of the test bundles.
CFIndex liveInstances(const char* factory) {
    CFUUIDRef id = uuid(factory);
    const CFIndex count = TarnCFPlugInGetInstanceCountForFactory(id);
    CFRelease(id);
    return count;
}

// These must match the factory ids of the test bundles, or the counts below say nothing about
// them.
constexpr const char* kMyFactory = "5A1E0001-7E57-4B0D-8000-000000000001";
constexpr const char* kRefusingFactory = "5A1E0002-7E57-4B0D-8000-000000000002";

CPlugInManager halManager() { return CPlugInManager("Tarn/HAL", IID_IHALFactory); }

// Swallows the trace that loading prints. GoogleTest allows one stdout capture at a time, so do
// not call this while another is open.
IUnknownRef quietlyLoad(CPlugInManager& manager, const std::string& leaf) {
    testing::internal::CaptureStdout();
    IUnknownRef ref = manager.LoadPluginByLeafName(leaf);
    testing::internal::GetCapturedStdout();
    return ref;
}

}  // namespace

TEST(PlugInNames, SixLowerCaseHexDigitsOfThe24LowBits) {
    struct Case {
        UInt32 value;
        const char* text;
    };
    // The last two rows exceed 24 bits: 0x1000000 has only bit 24 set and becomes 000000, while
    // 0xFF4C7E15 loses its top byte.
    const Case cases[] = {
        {0, "000000"}, {7, "000007"}, {0x4C7E15, "4c7e15"}, {0xABCDEF, "abcdef"},
        {0xFFFFFF, "ffffff"}, {0x1000000, "000000"}, {0xFF4C7E15, "4c7e15"},
    };
    for (const Case& c : cases) EXPECT_EQ(create6DigitHexString(c.value), c.text) << c.value;
}

TEST(PlugInNames, LeafNameJoinsPrefixAndBothIds) {
    EXPECT_EQ(CPlugInManager::FormPlugInName("HAL", 0x4C7E15, 7), "HAL-4c7e15-000007.bundle");
    // Each id is cut to 24 bits on its own: 0xFFF00007 becomes f00007.
    EXPECT_EQ(CPlugInManager::FormPlugInName("HAL", 0x7F4C7E15, 0xFFF00007), "HAL-4c7e15-f00007.bundle");
    EXPECT_EQ(CPlugInManager::FormPlugInName("GUI", 0x00A02D, 0x10), "GUI-00a02d-000010.bundle");
}

TEST(PlugInManager, DirectoryIsTheSubfolderOfApplicationSupport) {
    CPlugInManager gui("Tarn/GUI", IID_IHALFactory);
    testing::internal::CaptureStdout();
    EXPECT_EQ(gui.GetPluginDirectory(), "/Library/Application Support/Tarn/GUI");
    // The whole output is compared, so the double space counts.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Plugin  folder URL /Library/Application Support/Tarn/GUI\n");
}

TEST(PlugInManager, FactoryTypeIsTheConstantUuid) {
    EXPECT_EQ(CFUUIDGetUUIDBytes(IID_IHALFactory), IID_IHALFactoryBytes);
    // An equal id built from text must match by value, which ties the constant to its written form
    // as well as its bytes.
    CFUUIDRef same = uuid("B0B75C3A-E599-4656-A93B-C8F2F65B521D");
    EXPECT_TRUE(CFUUIDEqual(IID_IHALFactory, same));
    CFRelease(same);
}

TEST(PlugInManager, LoadsTheBundleAndReturnsItsFactoryInterface) {
    CPlugInManager manager = halManager();
    testing::internal::CaptureStdout();
    IUnknownRef ref = manager.LoadPluginByLeafName(CPlugInManager::FormPlugInName("HAL", 0x4C7E15, 7));
    const std::string trace = testing::internal::GetCapturedStdout();
    // Searched for rather than compared whole, so other trace lines may surround it.
    EXPECT_NE(trace.find("CPlugInManager::LoadPluginByLeafName Full pathname was /Library/Application "
                         "Support/Tarn/HAL/HAL-4c7e15-000007.bundle\n"),
              std::string::npos)
        << trace;
    // Stops the test here on failure, since the pointer is used below.
    ASSERT_TRUE(ref);
    EXPECT_EQ(liveInstances(kMyFactory), 1);

    // The factory interface: it answers the identity, and MakeHAL (no transporter yet) fails.
    auto* factory = static_cast<IHALFactory*>(ref.get());
    // Starts null so the check after the failed call shows that no transporter was handed out.
    CTransporter* transporter = nullptr;
    EXPECT_LT(factory->MakeHAL(&transporter, nullptr, nullptr, TransporterModelID{0x4C7E15, 7}, nullptr, nullptr), 0);
    EXPECT_EQ(transporter, nullptr);

    // The factory pointer was borrowed from this reference and must not be used from here on.
    ref.reset();
    EXPECT_EQ(liveInstances(kMyFactory), 0);
}

TEST(PlugInManager, LoadingTwiceGivesTwoInstances) {
    CPlugInManager manager = halManager();
    IUnknownRef first = quietlyLoad(manager, "HAL-4c7e15-000007.bundle");
    IUnknownRef second = quietlyLoad(manager, "HAL-4c7e15-000007.bundle");
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    // A second load makes a new instance instead of sharing the first, so the count goes 2, 1, 0
    // as the references are dropped one by one.
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(liveInstances(kMyFactory), 2);
    first.reset();
    EXPECT_EQ(liveInstances(kMyFactory), 1);
    second.reset();
    EXPECT_EQ(liveInstances(kMyFactory), 0);
}

TEST(PlugInManager, TheFirstFactoryThatAnswersWinsAndRefusersAreReleased) {
    CPlugInManager manager = halManager();
    IUnknownRef ref = quietlyLoad(manager, "HAL-4c7e15-000008.bundle");
    ASSERT_TRUE(ref);
    // Checked while the winner is still held: the refusing factory's instance must already be
    // gone, not merely released later with the reference.
    EXPECT_EQ(liveInstances(kRefusingFactory), 0);
    EXPECT_EQ(liveInstances(kMyFactory), 1);
}

TEST(PlugInManager, NothingAnswersGivesAnEmptyReference) {
    CPlugInManager manager = halManager();
    const char* leaves[] = {
        "HAL-4c7e15-000009.bundle",  // one factory makes nothing, the other's instance answers nothing
        "HAL-4c7e15-00000a.bundle",  // no factory for the type
        "HAL-000000-000000.bundle",  // no such bundle
        "../HAL/HAL-4c7e15-missing.bundle",
        "",
    };
    for (const char* leaf : leaves) {
        // The returned reference is a temporary that dies with this statement, so an instance
        // counted on the next line would be a leak.
        EXPECT_FALSE(quietlyLoad(manager, leaf)) << leaf;
        EXPECT_EQ(liveInstances(kRefusingFactory), 0) << leaf;
    }
}

TEST(PlugInManager, AManagerOfAnotherTypeFindsNoTransporterFactory) {
    CFUUIDRef guiType = uuid("0934DAF3-3892-11D8-9C43-000A95C4ADC2");
    CPlugInManager manager("Tarn/HAL", guiType);
    // The bundle's factory serves the property-dialog type, but its function refuses any type but the
    // transporter factory's, so no instance is made.
    EXPECT_FALSE(quietlyLoad(manager, "HAL-4c7e15-00000a.bundle"));
    // Kept until the load is over, because the manager looks up factories by this type.
    CFRelease(guiType);
}

TEST(InterfaceReference, CopiesHoldReferencesOfTheirOwn) {
    CPlugInManager manager = halManager();
    IUnknownRef ref = quietlyLoad(manager, "HAL-4c7e15-000007.bundle");
    ASSERT_TRUE(ref);
    IUnknownRef copy = ref;
    ref.reset();
    // The copy shares the one instance and keeps it alive after the first reference is reset.
    EXPECT_EQ(liveInstances(kMyFactory), 1);
    IUnknownRef moved = std::move(copy);
    // Moving hands the reference over; were the source not left empty, both would release it.
    EXPECT_FALSE(copy);
    // Assigning an empty reference gives up the last one held, which ends the instance.
    moved = IUnknownRef();
    EXPECT_EQ(liveInstances(kMyFactory), 0);
}
