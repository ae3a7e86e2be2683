// The service's selected-channel item on a device: its bytes, its record, and the masks it carries back.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DeviceMetadataHelper.h"
#include "FakeNetwork.h"
#include "tCMS.h"

using namespace tarn_test;
using Info = VelmorTarn::ITarnOpaqueMetadata::MetadataInfo;

namespace {

// Drives DeviceMetadataHelper against a FakeDevice and compares the stored item byte for byte. A
// build carries the device's mask properties into the item, and populateFromDeviceMetadata carries
// the item back into a helper's two mask texts. The device holds the state between the steps, so
// most tests use a fresh helper per step and show that nothing rests on what an earlier one
// remembered. allItems asks with a default Info that names no creator, so its size checks would
// also notice a duplicate.
std::vector<VelmorTarn::ITarnOpaqueMetadata*> allItems(FakeDevice& device) {
    std::vector<VelmorTarn::ITarnOpaqueMetadata*> items;
    device.getMetadataContainer()->getData(items, Info{});
    return items;
}

// Built from the iterator range, so the length comes from the item and a zero byte would not cut
// the text short.
std::string bytesOf(const VelmorTarn::ITarnOpaqueMetadata* item) {
    std::vector<unsigned char> bytes;
    item->getData(bytes);
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace

TEST(DeviceMetadataHelper, ADeviceWithoutAnItemGetsOneWithBothMasksAndASecondBuildUpdatesIt) {
    FakeDevice device(0x10);
    device.properties["selInputChanMask"] = "1-4";
    device.properties["selOutputChanMask"] = "ff00";
    DeviceMetadataHelper(&device).buildMetadataForDevice();
    // Fatal on purpose: the next statement indexes the first item, which is undefined on an empty
    // list.
    ASSERT_EQ(allItems(device).size(), 1u);
    const VelmorTarn::ITarnOpaqueMetadata* item = allItems(device)[0];
    EXPECT_EQ(bytesOf(item),
              "<tCMS><Device><selInputChannels>1-4</selInputChannels><selOutputChannels>ff00</selOutputChannels>"
              "</Device></tCMS>");
    EXPECT_TRUE(item->isPersistent());
    EXPECT_EQ(item->getCreatorId(), tCMS::c_metadataCreatorID);
    // Pins the value itself. The comparison with the constant would still pass if the constant
    // changed, yet items stored under the former id would no longer be found.
    EXPECT_EQ(item->getCreatorId(), QUuid("{6e634d65-49c2-44a0-8538-846f873d7894}"));
    EXPECT_TRUE(item->getDataTypeId().isNull());
    EXPECT_TRUE(item->getClsId().isNull());

    // Only the output mask changes; the input mask must come through the second build as 1-4
    // again.
    device.properties["selOutputChanMask"] = "0f";
    DeviceMetadataHelper(&device).buildMetadataForDevice();
    ASSERT_EQ(allItems(device).size(), 1u);
    EXPECT_EQ(bytesOf(allItems(device)[0]),
              "<tCMS><Device><selInputChannels>1-4</selInputChannels><selOutputChannels>0f</selOutputChannels>"
              "</Device></tCMS>");
}

// A parser that trims or collapses white space would turn the second mask into "a b", so the
// leading blank, the line break and the trailing blank all have to come back.
TEST(DeviceMetadataHelper, MasksWithBlanksAndLineBreaksSurviveTheTripThroughTheItem) {
    FakeDevice device(0x10);
    device.properties["selInputChanMask"] = "1 - 4, 7 9";
    device.properties["selOutputChanMask"] = " a\nb ";
    DeviceMetadataHelper(&device).buildMetadataForDevice();
    DeviceMetadataHelper reader(&device);
    reader.populateFromDeviceMetadata();
    EXPECT_EQ(reader.getSelInputChannels(), "1 - 4, 7 9");
    EXPECT_EQ(reader.getSelOutputChannels(), " a\nb ");
}

TEST(DeviceMetadataHelper, TheStreamingDriverGetsTheEmptySkeletonWithoutAPropertyRead) {
    FakeDevice computer(0x1, true);
    DeviceMetadataHelper(&computer).buildMetadataForDevice();
    ASSERT_EQ(allItems(computer).size(), 1u);
    EXPECT_EQ(bytesOf(allItems(computer)[0]), "<tCMS><Device><selInputChannels/><selOutputChannels/></Device></tCMS>");
    // The fake records the property names it is asked for; an empty record shows that no read was
    // attempted, not merely that its result was dropped.
    EXPECT_TRUE(computer.propertyReads.empty());
}

TEST(DeviceMetadataHelper, OnlyTheMaskElementsPresentInTheItemAreRefreshed) {
    FakeDevice device(0x10);
    device.properties["selOutputChanMask"] = "3";
    // The item has no input element and one the helper does not know: the first must not be added,
    // the second must stay in its place.
    device.addMetadata("<tCMS><Device><other>x</other><selOutputChannels>old</selOutputChannels></Device></tCMS>",
                       DeviceMetadataHelper::metadataInfo());
    DeviceMetadataHelper(&device).buildMetadataForDevice();
    EXPECT_EQ(bytesOf(allItems(device)[0]),
              "<tCMS><Device><other>x</other><selOutputChannels>3</selOutputChannels></Device></tCMS>");
    EXPECT_EQ(device.propertyReads.count("selInputChanMask"), 0u);
}

// Populating tolerates the broken text, while building replaces it with zero bytes and keeps the
// item on the device. No skeleton is put in its place.
TEST(DeviceMetadataHelper, AnItemThatIsNotXMLIsEmptiedAndReadsAsEmptyMasks) {
    FakeDevice device(0x10);
    device.addMetadata("not < xml", DeviceMetadataHelper::metadataInfo());
    DeviceMetadataHelper reader(&device);
    reader.populateFromDeviceMetadata();
    EXPECT_EQ(reader.getSelInputChannels(), "");
    DeviceMetadataHelper(&device).buildMetadataForDevice();
    ASSERT_EQ(allItems(device).size(), 1u);
    EXPECT_EQ(bytesOf(allItems(device)[0]), "");
    EXPECT_TRUE(device.propertyReads.empty());
}

// The item starts with both masks filled, so a build that stored its result before every property
// was read would show up as changed bytes.
TEST(DeviceMetadataHelper, ARefusedPropertyPropagatesAndLeavesTheItemAsItWas) {
    const std::string before =
        "<tCMS><Device><selInputChannels>1</selInputChannels><selOutputChannels>2</selOutputChannels></Device></tCMS>";
    for (const bool thrown : {true, false}) {
        FakeDevice device(0x10);
        device.addMetadata(before, DeviceMetadataHelper::metadataInfo());
        if (thrown) {
            device.properties.erase("selOutputChanMask");  // the transporter throws 1016
        } else {
            // The second way to fail: a status set on the fake, which the caller must still
            // receive as a thrown ETarnCode.
            device.statuses["selOutputChanMask"] = unimpErr;
        }
        try {
            DeviceMetadataHelper(&device).buildMetadataForDevice();
            // Not fatal, so a build that wrongly succeeds is reported and the other kind of
            // failure still gets its turn.
            ADD_FAILURE() << "no failure";
        } catch (ETarnCode code) {
            EXPECT_EQ(code, thrown ? 1016 : unimpErr);
        }
        EXPECT_EQ(bytesOf(allItems(device)[0]), before);
    }
}

TEST(DeviceMetadataHelper, PopulateFindsOnlyTheServicesItemAndLeavesTextsWithoutOne) {
    FakeDevice device(0x10);
    Info foreign;
    foreign.m_creatorId = QUuid("{86e7bf21-8bcf-4021-a8b6-a45de36aded3}");
    device.addMetadata("<tCMS><Device><selInputChannels>9</selInputChannels></Device></tCMS>", foreign);
    DeviceMetadataHelper helper(&device);
    EXPECT_EQ(helper.getMetadataFromDevice(), nullptr);
    helper.populateFromDeviceMetadata();
    EXPECT_EQ(helper.getSelInputChannels(), "");

    device.addMetadata("<tCMS><Device><selOutputChannels>5-6</selOutputChannels></Device></tCMS>",
                       DeviceMetadataHelper::metadataInfo());
    // The same helper is asked again after the item was added, so the lookup has to happen at each
    // call and not once at construction.
    helper.populateFromDeviceMetadata();
    EXPECT_EQ(helper.getSelInputChannels(), "");  // missing element: empty
    EXPECT_EQ(helper.getSelOutputChannels(), "5-6");
}
