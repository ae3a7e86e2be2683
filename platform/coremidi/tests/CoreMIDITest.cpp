// The MIDI setup as a driver publishes it and an application reads and renames it.
#include <string>

#include <gtest/gtest.h>

#include "CFDictionary.h"
#include "CFString.h"
#include "CoreMIDI.h"
#include "TarnCoreMIDI.h"

namespace {

class CoreMIDI : public ::testing::Test {
protected:
    // The registry is shared by the whole process, so each test starts from an empty one and
    // leaves none of its objects behind.
    CoreMIDI() { TarnMIDIReset(); }
    ~CoreMIDI() override { TarnMIDIReset(); }

    // The caller owns the string and must release it.
    static CFStringRef text(const char* value) {
        return CFStringCreateWithCString(nullptr, value, kCFStringEncodingUTF8);
    }
    // The property as text, or "(none)".
    static std::string property(MIDIObjectRef object, CFStringRef key) {
        // The getter hands over a reference, so the value is released here once its text is
        // copied; on an error there is nothing to release.
        CFStringRef value = nullptr;
        if (MIDIObjectGetStringProperty(object, key, &value) != noErr) return "(none)";
        char buffer[256] = {};
        CFStringGetCString(value, buffer, sizeof buffer, kCFStringEncodingUTF8);
        CFRelease(value);
        return buffer;
    }
    // Makes a device the way a driver does: create it, add its entities, then add it to the setup.
    // Entity names count from 1 while indexes count from 0, so index 1 is Port 2.
    static MIDIDeviceRef publish(const char* model, int entities) {
        CFStringRef name = text("Network");
        CFStringRef maker = text("Velmor");
        CFStringRef modelText = text(model);
        MIDIDeviceRef device = 0;
        EXPECT_EQ(MIDIDeviceCreate(nullptr, name, maker, modelText, &device), noErr);
        for (int i = 0; i < entities; ++i) {
            CFStringRef entityName = text(("Port " + std::to_string(i + 1)).c_str());
            MIDIEntityRef entity = 0;
            EXPECT_EQ(MIDIDeviceAddEntity(device, entityName, false, 1, 1, &entity), noErr);
            CFRelease(entityName);
        }
        EXPECT_EQ(MIDISetupAddDevice(device), noErr);
        // The tests read these names after this release, so the device must hold them on its own.
        for (CFStringRef s : {name, maker, modelText}) CFRelease(s);
        return device;
    }
};

TEST_F(CoreMIDI, APublishedDeviceIsListedWithItsEntitiesAndProperties) {
    EXPECT_EQ(MIDIGetNumberOfDevices(), 0u);
    const MIDIDeviceRef device = publish("Tarn Network", 2);
    ASSERT_EQ(MIDIGetNumberOfDevices(), 1u);
    EXPECT_EQ(MIDIGetDevice(0), device);
    // An index equal to the count is already past the end and answers 0, not an error.
    EXPECT_EQ(MIDIGetDevice(1), 0u);
    EXPECT_EQ(property(device, kMIDIPropertyModel), "Tarn Network");
    ASSERT_EQ(MIDIDeviceGetNumberOfEntities(device), 2u);
    EXPECT_EQ(property(MIDIDeviceGetEntity(device, 1), kMIDIPropertyName), "Port 2");
    EXPECT_EQ(MIDIDeviceGetEntity(device, 2), 0u);

    EXPECT_EQ(MIDISetupRemoveDevice(device), noErr);
    EXPECT_EQ(MIDIGetNumberOfDevices(), 0u);
}

TEST_F(CoreMIDI, AnEntityIsRenamedByRemovingAndSettingItsName) {
    const MIDIEntityRef entity = MIDIDeviceGetEntity(publish("Tarn Network", 1), 0);
    CFPropertyListRef properties = nullptr;
    ASSERT_EQ(MIDIObjectGetProperties(entity, &properties, true), noErr);
    auto dictionary = static_cast<CFDictionaryRef>(properties);
    // The name is the entity's one property here: the maker and model were given to the device.
    EXPECT_EQ(CFDictionaryGetCount(dictionary), 1);
    EXPECT_TRUE(CFDictionaryContainsKey(dictionary, kMIDIPropertyName));
    CFRelease(properties);

    EXPECT_EQ(MIDIObjectRemoveProperty(entity, kMIDIPropertyName), noErr);
    EXPECT_EQ(property(entity, kMIDIPropertyName), "(none)");
    // Removing is not repeatable: the second call finds no property and says so.
    EXPECT_EQ(MIDIObjectRemoveProperty(entity, kMIDIPropertyName), kMIDIUnknownProperty);
    CFStringRef name = text("Synth In");
    EXPECT_EQ(MIDIObjectSetStringProperty(entity, kMIDIPropertyName, name), noErr);
    CFRelease(name);
    EXPECT_EQ(property(entity, kMIDIPropertyName), "Synth In");
}

TEST_F(CoreMIDI, UnknownObjectsAreRefusedAndRestartsAreCounted) {
    CFStringRef value = nullptr;
    // The fixture has just reset the registry and this test makes nothing, so 42 names no object.
    EXPECT_EQ(MIDIObjectGetStringProperty(42, kMIDIPropertyName, &value), kMIDIObjectNotFound);
    EXPECT_EQ(MIDIObjectRemoveProperty(42, kMIDIPropertyName), kMIDIObjectNotFound);
    EXPECT_EQ(MIDIDeviceGetNumberOfEntities(42), 0u);
    EXPECT_EQ(TarnMIDIRestartCount(), 0u);
    MIDIRestart();
    MIDIRestart();
    EXPECT_EQ(TarnMIDIRestartCount(), 2u);
}

}  // namespace
