// Windows from interface files: the definitions a program names, controls by id, values and texts.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QWidget>

#include "CFBundle.h"
#include "CarbonNibs.h"
#include "TarnTestEnvironment.h"

namespace {

constexpr OSType Code(const char (&c)[5]) {
    return (OSType{static_cast<unsigned char>(c[0])} << 24) | (OSType{static_cast<unsigned char>(c[1])} << 16) |
           (OSType{static_cast<unsigned char>(c[2])} << 8) | OSType{static_cast<unsigned char>(c[3])};
}

constexpr const char* kBundle = "/Applications/Nib Test.app";

const char* const kInfoPlist = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>CFBundleName</key><string>Nib Test</string></dict></plist>
)";

const char* const kDialogs = R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0">
 <widget class="QDialog" name="First">
  <property name="windowTitle"><string>First window</string></property>
  <property name="geometry"><rect><x>0</x><y>0</y><width>300</width><height>80</height></rect></property>
  <widget class="QProgressBar" name="bar">
   <property name="controlSignature"><string>prog</string></property>
   <property name="minimum"><number>0</number></property>
   <property name="maximum"><number>1000</number></property>
  </widget>
  <widget class="QWidget" name="group">
   <widget class="QLabel" name="label">
    <property name="controlSignature"><string>text</string></property>
    <property name="text"><string>before</string></property>
   </widget>
   <widget class="QCheckBox" name="check">
    <property name="controlSignature"><string>chck</string></property>
    <property name="controlIDNumber"><number>2</number></property>
   </widget>
  </widget>
 </widget>
 <widget class="QDialog" name="Second">
  <widget class="QComboBox" name="popup">
   <property name="controlSignature"><string>ppbt</string></property>
   <item><property name="text"><string>a</string></property></item>
   <item><property name="text"><string>b</string></property></item>
  </widget>
 </widget>
</ui>
)";

class NibWindows : public TarnTestEnvironment {
protected:
    NibWindows() {
        writeFile(std::string(kBundle) + "/Contents/Info.plist", kInfoPlist);
        writeFile(std::string(kBundle) + "/Contents/Resources/Dialogs.ui", kDialogs);
        writeFile(std::string(kBundle) + "/Contents/Resources/Broken.ui", "<ui><widget");
        CFURLRef url = CFURLCreateFromFileSystemRepresentation(
            nullptr, reinterpret_cast<const UInt8*>(kBundle), static_cast<CFIndex>(strlen(kBundle)), true);
        m_bundle = CFBundleCreate(nullptr, url);
        CFRelease(url);
    }
    ~NibWindows() override {
        if (m_bundle != nullptr) CFRelease(m_bundle);
    }

    CFBundleRef m_bundle = nullptr;
};

TEST_F(NibWindows, WindowsComeFromTheirDefinitionWithControlsFoundById) {
    ASSERT_NE(m_bundle, nullptr);
    IBNibRef nib = nullptr;
    ASSERT_EQ(CreateNibReferenceWithCFBundle(m_bundle, CFSTR("Dialogs"), &nib), noErr);
    WindowRef window = nullptr;
    ASSERT_EQ(CreateWindowFromNib(nib, CFSTR("First"), &window), noErr);
    WindowRef none = nullptr;
    EXPECT_EQ(CreateWindowFromNib(nib, CFSTR("Third"), &none), fnfErr);
    EXPECT_EQ(none, nullptr);
    DisposeNibReference(nib);  // the window outlives the reference

    QWidget* widget = TarnNibWidget(window);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->windowTitle(), "First window");
    EXPECT_FALSE(IsWindowVisible(window));
    ShowWindow(window);
    EXPECT_TRUE(IsWindowVisible(window));

    ControlID barID{Code("prog"), 0};
    ControlRef bar = nullptr;
    ASSERT_EQ(GetControlByID(window, &barID, &bar), noErr);
    SetControl32BitValue(bar, 640);
    EXPECT_EQ(GetControl32BitValue(bar), 640);
    EXPECT_EQ(qobject_cast<QProgressBar*>(TarnNibControlWidget(bar))->value(), 640);
    SetControl32BitValue(bar, 1200);  // a bar shows at most its maximum
    EXPECT_EQ(GetControl32BitValue(bar), 1000);

    // Nested controls are found; the id's number counts.
    ControlID textID{Code("text"), 0};
    ControlRef text = nullptr;
    ASSERT_EQ(GetControlByID(window, &textID, &text), noErr);
    CFStringRef newText = CFSTR("after");
    EXPECT_EQ(SetControlData(text, kControlEntireControl, kControlStaticTextCFStringTag, sizeof newText, &newText),
              noErr);
    EXPECT_EQ(qobject_cast<QLabel*>(TarnNibControlWidget(text))->text(), "after");
    EXPECT_EQ(SetControlData(text, kControlEntireControl, Code("xxxx"), 0, &newText), errDataNotSupported);
    EXPECT_EQ(SetControlData(bar, kControlEntireControl, kControlStaticTextTextTag, 3, "abc"), errDataNotSupported);

    ControlID checkWrongNumber{Code("chck"), 0};
    ControlID checkID{Code("chck"), 2};
    ControlRef check = nullptr;
    EXPECT_EQ(GetControlByID(window, &checkWrongNumber, &check), errUnknownControl);
    ASSERT_EQ(GetControlByID(window, &checkID, &check), noErr);
    SetControl32BitValue(check, 1);
    EXPECT_EQ(GetControl32BitValue(check), 1);

    EXPECT_EQ(TarnNibWindowCount(), 1);
    DisposeWindow(window);
    EXPECT_EQ(TarnNibWindowCount(), 0);
    // Handles of a disposed window are inert.
    EXPECT_EQ(GetControl32BitValue(bar), 0);
    EXPECT_EQ(GetControlByID(window, &barID, &bar), paramErr);
    EXPECT_FALSE(IsWindowVisible(window));
}

TEST_F(NibWindows, PopupValuesAreOneBasedItems) {
    IBNibRef nib = nullptr;
    ASSERT_EQ(CreateNibReferenceWithCFBundle(m_bundle, CFSTR("Dialogs"), &nib), noErr);
    WindowRef window = nullptr;
    ASSERT_EQ(CreateWindowFromNib(nib, CFSTR("Second"), &window), noErr);
    DisposeNibReference(nib);
    ControlID id{Code("ppbt"), 0};
    ControlRef popup = nullptr;
    ASSERT_EQ(GetControlByID(window, &id, &popup), noErr);
    EXPECT_EQ(GetControl32BitValue(popup), 1);
    SetControl32BitValue(popup, 2);
    EXPECT_EQ(GetControl32BitValue(popup), 2);
    DisposeWindow(window);
}

TEST_F(NibWindows, MissingOrUnreadableFilesGiveNoReference) {
    IBNibRef nib = reinterpret_cast<IBNibRef>(this);
    EXPECT_EQ(CreateNibReferenceWithCFBundle(m_bundle, CFSTR("Absent"), &nib), fnfErr);
    EXPECT_EQ(nib, nullptr);
    EXPECT_EQ(CreateNibReferenceWithCFBundle(m_bundle, CFSTR("Broken"), &nib), fnfErr);
    EXPECT_EQ(nib, nullptr);
    EXPECT_EQ(CreateNibReferenceWithCFBundle(nullptr, CFSTR("Dialogs"), &nib), paramErr);
    // A name that leaves the resources finds nothing.
    EXPECT_EQ(CreateNibReferenceWithCFBundle(m_bundle, CFSTR("../Info"), &nib), fnfErr);
}

}  // namespace
