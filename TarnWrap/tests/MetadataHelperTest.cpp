// The preset metadata helper over a bus manager whose metadata items and devices a test sets: what it reads from
// the item, which devices it remembers, and what it writes back when the preset no longer holds.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "InterfaceStubs.h"
#include "MetadataHelper.h"
#include "PresetMetadataFakes.h"

namespace {

using Item = tarn_test::MetadataItem;

// Copyable, so a test can assign a whole list of devices, with public fields so that it can alter
// one after the helper has read it.
class Device : public tarn_test::StubTarnDevice {
public:
    Device(UInt64 id, bool isConnectedNow) : guid(id), connected(isConnectedNow) {}
    UInt64 getGUID() const override { return guid; }
    bool isConnected() override { return connected; }
    UInt64 guid;
    bool connected;
};

class BusManager : public tarn_test::StubTarnBusManager {
public:
    VelmorTarn::ITarnOpaqueMetadataContainer* getMetadataContainer() override { return &container; }
    // Hands out pointers into the devices vector, so they hold only until a test assigns to or
    // erases from it. The flag argument makes no difference here.
    void getDeviceList(std::vector<VelmorTarn::ITarnDevice*>& list, bool) override {
        for (auto& device : devices) list.push_back(&device);
    }
    // Attaches a preset item with that document to the bus.
    Item& preset(const std::string& document, QUuid creator = c_applicationID) {
        // The default creator is the one the helper accepts; passing another makes an item it has
        // to ignore.
        return container.add(document, creator);
    }
    tarn_test::MetadataContainer container;
    std::vector<Device> devices;
};

struct ReadCase {
    const char* document;
    bool multidevice;
    const char* name;
};

TEST(MetadataHelper, ReadsTheFlagOnlyFromExactlyOneAndTheNameAtAnyDepth) {
    const ReadCase cases[] = {
        {"<Preset><Multidevice>1</Multidevice><PresetName>Drums</PresetName></Preset>", true, "Drums"},
        {"<a><b><c><Multidevice>1</Multidevice></c></b><PresetName>Deep</PresetName></a>", true, "Deep"},
        {"<Preset><Multidevice>true</Multidevice><PresetName>Drums</PresetName></Preset>", false, "Drums"},
        {"<Preset><Multidevice> 1</Multidevice></Preset>", false, ""},
        {"<Preset><Multidevice>0</Multidevice></Preset>", false, ""},
        {"<Preset/>", false, ""},
        {"not a document", false, ""},
    };
    // A new bus and helper for each case, so that no flag or name from an earlier document can
    // pass for a result.
    for (const ReadCase& c : cases) {
        BusManager bus;
        bus.preset(c.document);
        MetadataHelper helper;
        helper.setMetadata(&bus);
        EXPECT_EQ(helper.isMultidevice(), c.multidevice) << c.document;
        EXPECT_EQ(helper.presetName().toStdString(), c.name) << c.document;
    }
}

TEST(MetadataHelper, AnItemOfAnotherCreatorIsNotThePreset) {
    BusManager bus;
    bus.preset("<Preset><Multidevice>1</Multidevice></Preset>", QUuid("{00000000-0000-0000-0000-000000000001}"));
    MetadataHelper helper;
    helper.setMetadata(&bus);
    EXPECT_FALSE(helper.isMultidevice());
}

TEST(MetadataHelper, ThePresetsDevicesArePresentWhileEachIsConnected) {
    BusManager bus;
    bus.preset("<Preset><Multidevice>1</Multidevice></Preset>");
    // Device 3 is offline while the preset is read and must not be recorded: the checks below
    // expect true although it never connects.
    bus.devices = {Device(1, true), Device(2, true), Device(3, false)};
    MetadataHelper helper;
    EXPECT_TRUE(helper.presetDevicesPresent(&bus));  // nothing recorded yet

    helper.setMetadata(&bus);
    EXPECT_TRUE(helper.presetDevicesPresent(&bus));
    // Reading the same preset again records its devices once, not twice.
    helper.setMetadata(&bus);
    EXPECT_TRUE(helper.presetDevicesPresent(&bus));

    // The helper has to ask for the connection at the time of the call, not rely on what it saw
    // when reading the preset.
    bus.devices[1].connected = false;
    EXPECT_FALSE(helper.presetDevicesPresent(&bus));
    // Takes device 2 off the bus entirely, leaving 1 and 3; a recorded device that is missing
    // counts like a disconnected one.
    bus.devices.erase(bus.devices.begin() + 1);
    EXPECT_FALSE(helper.presetDevicesPresent(&bus));
}

TEST(MetadataHelper, AnInvalidPresetIsWrittenBackWithoutFlagOrNameAndKeepsOtherTexts) {
    BusManager bus;
    Item& item = bus.preset(
        "<Preset>\n  <Multidevice>1</Multidevice>\n  <PresetName>Live Set</PresetName>\n"
        "  <Note kind=\"user text\">two words</Note>\n</Preset>\n");
    MetadataHelper helper;
    helper.setMetadata(&bus);
    // An assertion that ends the test, since a flag that was never set would make the checks after
    // the invalidation pass for nothing.
    ASSERT_TRUE(helper.isMultidevice());

    // No bus is passed, so the write goes to the item found by the preceding setMetadata.
    helper.setPresetInvalid();
    EXPECT_FALSE(helper.isMultidevice());
    EXPECT_TRUE(helper.presetName().isEmpty());
    // Whitespace between elements goes; texts and attributes keep their blanks.
    EXPECT_EQ(item.text,
              "<Preset><Multidevice>0</Multidevice><PresetName></PresetName><Note kind=\"user text\">two "
              "words</Note></Preset>");

    // A second helper reads the stored document, which shows that the change is in the item and
    // not just in the first helper's memory.
    MetadataHelper reread;
    reread.setMetadata(&bus);
    EXPECT_FALSE(reread.isMultidevice());
    EXPECT_TRUE(reread.presetName().isEmpty());
}

TEST(MetadataHelper, WithoutAnItemNothingIsReadOrWritten) {
    BusManager bus;
    MetadataHelper helper;
    helper.setMetadata(&bus);
    helper.setPresetInvalid();
    EXPECT_FALSE(helper.isMultidevice());
    // Invalidating without a preset must not create an item either.
    EXPECT_TRUE(bus.container.items.empty());
}

}  // namespace
