// The plug-in object: its factory, the interface ids it answers, its references and its bindings.
#include <memory>
#include <string>

#include <QComboBox>
#include <QPointer>

#include <gtest/gtest.h>

#include "GuiFakes.h"
#include "TestPlugin.h"

using tarn_test::CallLog;
using tarn_test::entriesStartingWith;

namespace {

// Follows the Create rule of Core Foundation: the caller owns the result and has to release it.
CFUUIDRef uuidOf(const CFUUIDBytes& bytes) { return CFUUIDCreateFromUUIDBytes(kCFAllocatorDefault, bytes); }

// The factory returns a void pointer to the object's IUnknown part, so the cast goes through
// IUnknown before it goes down to the class. The caller owns the one reference the new object
// starts with.
testgui::Plugin* makePlugin() {
    CFUUIDRef type = uuidOf(IID_HALGUIPlugInBytes);
    auto* made = static_cast<testgui::Plugin*>(static_cast<IUnknown*>(testgui::Plugin::factory(nullptr, type)));
    CFRelease(type);
    return made;
}

TEST(GuiPluginObjectTest, TheFactoryMakesObjectsOfTheGuiTypeOnly) {
    CFUUIDRef other = uuidOf(IID_IHALFactoryBytes);
    testing::internal::CaptureStdout();
    // A type other than the GUI one gives null and two trace lines, the call and the missing
    // match, with no object created.
    EXPECT_EQ(testgui::Plugin::factory(nullptr, other), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "MyFactory Function (CHALGUIPlugin (test)) called\nMyFactory Function (TestTransporter No match found\n");
    CFRelease(other);

    testgui::Plugin* plugin = makePlugin();
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(plugin->referenceCount(), 1);
    // A new object has its form, still hidden, but no implementation; that comes with
    // setITarnDevice.
    EXPECT_EQ(plugin->implementation(), nullptr);
    EXPECT_FALSE(plugin->form().isVisible());
    plugin->Release();
}

TEST(GuiPluginObjectTest, QueryInterfaceAnswersTheTwoIdsWithTheSameObject) {
    testgui::Plugin* plugin = makePlugin();
    void* first = nullptr;
    void* second = nullptr;
    EXPECT_EQ(plugin->QueryInterface(IID_IUnknown, &first), 0);
    EXPECT_EQ(plugin->referenceCount(), 2);
    EXPECT_EQ(plugin->QueryInterface(IID_HALGUIPlugInBytes, &second), 0);
    EXPECT_EQ(plugin->referenceCount(), 3);
    EXPECT_EQ(first, static_cast<IUnknown*>(plugin));
    EXPECT_EQ(second, first);

    // Starts out non-null on purpose, to show that a query for an unknown id clears the result and
    // adds no reference.
    void* none = &first;
    EXPECT_EQ(plugin->QueryInterface(IID_IHALFactoryBytes, &none), static_cast<HRESULT>(0x80000004));
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(plugin->referenceCount(), 3);
    // Release returns the references that remain. One from the factory and two from the successful
    // queries make three, so the count goes 2, 1 and then 0 with the last call, which deletes the
    // object.
    EXPECT_EQ(plugin->Release(), 2u);
    EXPECT_EQ(plugin->Release(), 1u);
    plugin->Release();
}

TEST(GuiPluginObjectTest, TheLastReleaseDeletesTheObjectAndItsForm) {
    tarn_test::GuiStudio studio;
    testgui::Plugin* plugin = makePlugin();
    plugin->setITarnDevice(&studio.device, &studio.properties);
    // Turns null once the form is deleted, which the last Release must do along with the object.
    QPointer<QObject> form = &plugin->form();
    std::string caption = "Desk Properties";
    plugin->setCaption(caption);
    plugin->show();
    EXPECT_TRUE(plugin->form().isVisible());
    EXPECT_EQ(plugin->form().windowTitle(), "Desk Properties");
    std::string empty;
    plugin->setCaption(empty);
    EXPECT_EQ(plugin->form().windowTitle(), "");
    EXPECT_EQ(plugin->Release(), 0u);
    EXPECT_TRUE(form.isNull());
    // The device's subject no longer knows the dialog.
    studio.device.stateChange.raiseEvent();
}

TEST(GuiPluginObjectTest, ANewBindingReplacesTheOldOne) {
    tarn_test::GuiStudio studio;
    testgui::Plugin* plugin = makePlugin();
    plugin->setITarnDevice(&studio.device, &studio.properties);
    // Watches the first implementation, so that its deletion by the second binding can be seen.
    QPointer<QObject> first = plugin->implementation();
    plugin->setITarnDevice(&studio.other, &studio.properties);
    EXPECT_TRUE(first.isNull());
    ASSERT_NE(plugin->implementation(), nullptr);
    EXPECT_EQ(plugin->form().nameLineEdit->text(), "Rack");

    // One choice must give one write, and to the new device only. Index 1 is four channels, hence
    // "XXXX----"; a connection left over from the first binding would add an entry for Desk.
    emit plugin->form().inputComboBox->activated(1);
    EXPECT_EQ(entriesStartingWith(studio.log, {"Desk", "Rack"}), CallLog({"Rack selInputChanMask=XXXX----"}));
    plugin->Release();
}

// An implementation that fails to bind, as a dialog over a device it cannot read does.
struct RefusingImplementation {
    // Throws from the constructor, so no implementation ever comes into being for the plug-in to
    // hold.
    RefusingImplementation(testgui::PropertiesDialog*, VelmorTarn::ITarnDevice*, VelmorTarn::IApplicationProperties*) {
        throw ETarnCode{1006};
    }
};
using RefusingPlugin = guiplugins::CHALGUIPlugin<testgui::PropertiesDialog, RefusingImplementation, testgui::Traces>;

TEST(GuiPluginObjectTest, AFailedBindingLeavesNoImplementation) {
    tarn_test::GuiStudio studio;
    auto* plugin = new RefusingPlugin(nullptr, IID_IUnknown, false);
    EXPECT_THROW(plugin->setITarnDevice(&studio.device, &studio.properties), ETarnCode);
    EXPECT_EQ(plugin->implementation(), nullptr);

    // The real dialog: a binding that throws after an earlier one has gone leaves none either.
    testgui::Plugin* real = makePlugin();
    // This first binding succeeds, so there is something to lose. The next one removes it before
    // it throws, and the plug-in must not be left with a pointer to the deleted implementation.
    real->setITarnDevice(&studio.device, &studio.properties);
    studio.other.failBinding = true;
    EXPECT_THROW(real->setITarnDevice(&studio.other, &studio.properties), ETarnCode);
    EXPECT_EQ(real->implementation(), nullptr);
    // With no implementation left, the choice reaches neither device, while the form itself
    // survives and can still be shown.
    emit real->form().inputComboBox->activated(1);
    EXPECT_TRUE(entriesStartingWith(studio.log, {"Desk", "Rack"}).empty());
    real->show();
    EXPECT_TRUE(real->form().isVisible());
    real->Release();
    plugin->Release();
}

}  // namespace
