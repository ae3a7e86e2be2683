// Windows from interface files: the definitions a program names, controls by id, values and texts.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>
#include <string>
#include <vector>

#include "Answerer.h"
#include "CFBundle.h"
#include "CarbonNibs.h"
#include "TarnTestEnvironment.h"
#include "TestMainBundle.h"

namespace {

constexpr OSType Code(const char (&c)[5]) {
    return (OSType{static_cast<unsigned char>(c[0])} << 24) | (OSType{static_cast<unsigned char>(c[1])} << 16) |
           (OSType{static_cast<unsigned char>(c[2])} << 8) | OSType{static_cast<unsigned char>(c[3])};
}

constexpr const char* kBundle = "/Applications/Nib Test.app";

const char* const kInfoPlist = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>CFBundleName</key><string>Nib Test</string>
<key>CFBundleSignature</key><string>NibT</string><key>CFBundleIconFile</key><string>Nib</string></dict></plist>
)";

// The interface file "Dialogs": one Designer file per window in the folder "Dialogs.nib". Ids and commands are
// properties outside the widgets' own set, as Designer keeps them; every other property is the widget's.
const char* const kFirst = R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0">
 <class>First</class>
 <widget class="QWidget" name="First">
  <property name="geometry"><rect><x>0</x><y>0</y><width>300</width><height>80</height></rect></property>
  <property name="windowTitle"><string>First window</string></property>
  <widget class="QProgressBar" name="bar">
   <property name="maximum"><number>1000</number></property>
   <property name="value"><number>0</number></property>
   <property name="controlSignature" stdset="0"><string>prog</string></property>
  </widget>
  <widget class="QGroupBox" name="group">
   <property name="title"><string>Settings</string></property>
   <widget class="QLabel" name="label">
    <property name="text"><string>before</string></property>
    <property name="toolTip"><string>What the window is doing</string></property>
    <property name="controlSignature" stdset="0"><string>text</string></property>
   </widget>
   <widget class="QCheckBox" name="check">
    <property name="controlSignature" stdset="0"><string>chck</string></property>
    <property name="controlIDNumber" stdset="0"><number>2</number></property>
   </widget>
  </widget>
 </widget>
 <resources/>
 <connections/>
</ui>
)";

const char* const kSecond = R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0">
 <class>Second</class>
 <widget class="QWidget" name="Second">
  <widget class="QComboBox" name="popup">
   <property name="controlSignature" stdset="0"><string>ppbt</string></property>
   <property name="command" stdset="0"><string>ppbt</string></property>
   <item><property name="text"><string>a</string></property></item>
   <item><property name="text"><string>b</string></property></item>
  </widget>
  <widget class="QPushButton" name="ok">
   <property name="default"><bool>true</bool></property>
   <property name="controlSignature" stdset="0"><string>okbt</string></property>
   <property name="command" stdset="0"><string>ok  </string></property>
  </widget>
  <widget class="QRadioButton" name="radio">
   <property name="command" stdset="0"><string>rdi1</string></property>
  </widget>
  <widget class="QLabel" name="place">
   <property name="geometry"><rect><x>10</x><y>20</y><width>32</width><height>32</height></rect></property>
   <property name="controlSignature" stdset="0"><string>icon</string></property>
  </widget>
 </widget>
 <resources/>
 <connections/>
</ui>
)";

// A note of its own width in a scrolling area at most 100 pixels high, as a window shows a text that may be longer
// than it has room for.
const char* const kScrolling = R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0">
 <class>Scrolling</class>
 <widget class="QWidget" name="Scrolling">
  <layout class="QVBoxLayout" name="rows">
   <property name="sizeConstraint"><enum>QLayout::SetFixedSize</enum></property>
   <item>
    <widget class="QScrollArea" name="noteScroll">
     <property name="minimumSize"><size><width>200</width><height>20</height></size></property>
     <property name="maximumSize"><size><width>200</width><height>100</height></size></property>
     <property name="horizontalScrollBarPolicy"><enum>Qt::ScrollBarAlwaysOff</enum></property>
     <property name="widgetResizable"><bool>false</bool></property>
     <widget class="QWidget" name="noteContents">
      <property name="geometry"><rect><x>0</x><y>0</y><width>180</width><height>20</height></rect></property>
      <layout class="QVBoxLayout" name="noteRows">
       <property name="leftMargin"><number>0</number></property>
       <property name="topMargin"><number>0</number></property>
       <property name="rightMargin"><number>0</number></property>
       <property name="bottomMargin"><number>0</number></property>
       <item>
        <widget class="QLabel" name="note">
         <property name="minimumSize"><size><width>180</width><height>20</height></size></property>
         <property name="maximumSize"><size><width>180</width><height>16777215</height></size></property>
         <property name="alignment"><set>Qt::AlignLeading|Qt::AlignLeft|Qt::AlignTop</set></property>
         <property name="wordWrap"><bool>true</bool></property>
         <property name="controlSignature" stdset="0"><string>note</string></property>
        </widget>
       </item>
      </layout>
     </widget>
    </widget>
   </item>
  </layout>
 </widget>
</ui>
)";

class NibWindows : public TarnTestEnvironment {
protected:
    NibWindows() {
        writeFile(std::string(kBundle) + "/Contents/Info.plist", kInfoPlist);
        const std::string resources = std::string(kBundle) + "/Contents/Resources";
        writeFile(resources + "/Dialogs.nib/First.ui", kFirst);
        writeFile(resources + "/Dialogs.nib/Second.ui", kSecond);
        writeFile(resources + "/Dialogs.nib/Scrolling.ui", kScrolling);
        writeFile(resources + "/Dialogs.nib/Cut.ui", "<ui><widget");
        writeFile(resources + "/Dialogs.nib/Empty.ui", "<ui version=\"4.0\"/>");
        writeFile(resources + "/Dialogs.ui", kFirst);  // a file, not an interface file's folder
        CFURLRef url = CFURLCreateFromFileSystemRepresentation(
            nullptr, reinterpret_cast<const UInt8*>(kBundle), static_cast<CFIndex>(strlen(kBundle)), true);
        m_bundle = CFBundleCreate(nullptr, url);
        CFRelease(url);
    }
    ~NibWindows() override {
        if (m_bundle != nullptr) CFRelease(m_bundle);
    }
    // A window of the interface file "Dialogs"; null (with a failure) when it cannot be made.
    WindowRef WindowOf(CFStringRef name) {
        IBNibRef nib = nullptr;
        WindowRef window = nullptr;
        EXPECT_EQ(CreateNibReferenceWithCFBundle(m_bundle, CFSTR("Dialogs"), &nib), noErr);
        if (nib == nullptr) return nullptr;
        EXPECT_EQ(CreateWindowFromNib(nib, name, &window), noErr);
        DisposeNibReference(nib);
        return window;
    }

    CFBundleRef m_bundle = nullptr;
};

// The label drawn alone on a white ground.
QImage Ink(QLabel* label) {
    QImage image(label->size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    label->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// A window's text naming "Ре́жисер", Cyrillic with a combining acute on its "е", for which the font has no glyph of
// its own, after a line of other words: the acute stands over its "е", within the letter's columns on the name's
// line, not over a word of the line above; nothing else the text shows moves.
TEST_F(NibWindows, AStaticTextDrawsACombiningMarkOverItsLetter) {
    ASSERT_NE(m_bundle, nullptr);
    WindowRef window = WindowOf(CFSTR("First"));
    ASSERT_NE(window, nullptr);
    ControlID textID{Code("text"), 0};
    ControlRef text = nullptr;
    ASSERT_EQ(GetControlByID(window, &textID, &text), noErr);
    auto* label = qobject_cast<QLabel*>(TarnNibControlWidget(text));
    ASSERT_NE(label, nullptr);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setContentsMargins(0, 0, 0, 0);
    label->setIndent(0);
    label->resize(300, 60);
    const std::string above = "The preset was made\n";
    const std::string named = above + "\xD0\xA0\xD0\xB5\xCC\x81\xD0\xB6\xD0\xB8\xD1\x81\xD0\xB5\xD1\x80";
    ASSERT_EQ(SetControlData(text, kControlEntireControl, kControlStaticTextTextTag, static_cast<Size>(named.size()),
                             named.data()),
              noErr);
    const QImage marked = Ink(label);
    // The same words without the acute, in the font the window gave the text, so that only the acute differs.
    label->setText(QString::fromStdString(above + "\xD0\xA0\xD0\xB5\xD0\xB6\xD0\xB8\xD1\x81\xD0\xB5\xD1\x80"));
    const QImage plain = Ink(label);
    const QFontMetrics metrics(label->font());
    const int left = metrics.horizontalAdvance(QString::fromUtf8("\xD0\xA0"));
    const int right = metrics.horizontalAdvance(QString::fromUtf8("\xD0\xA0\xD0\xB5"));
    const int secondLine = metrics.lineSpacing();
    int markPixels = 0;
    for (int y = 0; y < marked.height(); ++y) {
        for (int x = 0; x < marked.width(); ++x) {
            if (marked.pixel(x, y) == plain.pixel(x, y)) continue;
            ++markPixels;
            EXPECT_GE(x, left - 1) << "left of its letter at " << x << "," << y;
            EXPECT_LE(x, right + 1) << "right of its letter at " << x << "," << y;
            EXPECT_GE(y, secondLine - 2) << "on the line above at " << x << "," << y;
        }
    }
    EXPECT_GT(markPixels, 0) << "no acute was drawn";
    DisposeWindow(window);
}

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
    // A definition keeps no position: the window first appears in the middle of the screen, and stays where it is
    // shown again.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE((widget->frameGeometry().center() - screen.center()).manhattanLength(), 20);  // frame margins
    widget->move(5, 5);
    HideWindow(window);
    ShowWindow(window);
    EXPECT_EQ(widget->pos(), QPoint(5, 5));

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
    // The text read back: as a new string, or as bytes with the whole size.
    CFStringRef shown = nullptr;
    Size size = 0;
    ASSERT_EQ(GetControlData(text, kControlEntireControl, kControlStaticTextCFStringTag, sizeof shown, &shown, &size),
              noErr);
    EXPECT_EQ(CFStringCompare(shown, newText, 0), kCFCompareEqualTo);
    EXPECT_EQ(size, static_cast<Size>(sizeof shown));
    CFRelease(shown);
    char bytes[3] = {};
    ASSERT_EQ(GetControlData(text, kControlEntireControl, kControlStaticTextTextTag, sizeof bytes, bytes, &size), noErr);
    EXPECT_EQ(std::string(bytes, sizeof bytes), "aft");
    EXPECT_EQ(size, 5);
    EXPECT_EQ(GetControlData(text, kControlEntireControl, kControlStaticTextCFStringTag, 1, &shown, nullptr), paramErr);
    EXPECT_EQ(GetControlData(bar, kControlEntireControl, kControlStaticTextTextTag, 3, bytes, nullptr),
              errDataNotSupported);

    // Every property of the definition counts, of any widget class.
    EXPECT_EQ(widget->findChild<QGroupBox*>("group")->title(), "Settings");
    EXPECT_EQ(TarnNibControlWidget(text)->toolTip(), "What the window is doing");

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

// A window keeps within the screen's available area: one that grows while it is shown (its text laid out again)
// moves up as far as it must, so that its bottom stays on the screen; one shown again where it was left stays there.
TEST_F(NibWindows, AWindowThatGrowsWhileShownStaysWithinTheScreen) {
    WindowRef window = WindowOf(CFSTR("First"));
    ASSERT_NE(window, nullptr);
    QWidget* widget = TarnNibWidget(window);
    ShowWindow(window);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const int left = widget->frameGeometry().left();
    widget->resize(widget->width(), screen.height() * 3 / 4);
    EXPECT_TRUE(screen.contains(widget->frameGeometry())) << widget->frameGeometry().bottom();
    EXPECT_EQ(widget->frameGeometry().left(), left) << "it moved sideways though its width fits";
    widget->resize(widget->width(), screen.height() * 2);  // taller than the screen: its top at the top
    EXPECT_EQ(widget->frameGeometry().top(), screen.top());
    widget->resize(widget->width(), 80);
    widget->move(screen.left() + 5, screen.top() + 5);
    HideWindow(window);
    ShowWindow(window);
    EXPECT_EQ(widget->pos(), QPoint(screen.left() + 5, screen.top() + 5));
    DisposeWindow(window);
}

// A static text in a scrolling area takes the height its new text needs, and the area scrolls to its end where that
// is more than the area has room for.
TEST_F(NibWindows, AStaticTextInAScrollingAreaTakesTheHeightItsTextNeeds) {
    WindowRef window = WindowOf(CFSTR("Scrolling"));
    ASSERT_NE(window, nullptr);
    ControlID noteID{Code("note"), 0};
    ControlRef note = nullptr;
    ASSERT_EQ(GetControlByID(window, &noteID, &note), noErr);
    const auto devices = [](int count) {
        std::string text;
        for (int i = 0; i < count; ++i) text += "the device " + std::to_string(i) + (i % 10 == 9 ? ".\n" : ", ");
        return text;
    };
    const auto give = [note](const std::string& text) {
        return SetControlData(note, kControlEntireControl, kControlStaticTextTextTag, static_cast<Size>(text.size()),
                              text.data());
    };
    // The first text is given before the window shows, as a window's owner fills it in: a long one.
    ASSERT_EQ(give(devices(40)), noErr);
    ShowWindow(window);
    QApplication::processEvents();  // shown and laid out with its first text
    auto* label = qobject_cast<QLabel*>(TarnNibControlWidget(note));
    auto* area = TarnNibWidget(window)->findChild<QScrollArea*>("noteScroll");
    ASSERT_NE(area, nullptr);
    const std::string shortText = "A short note.";
    const std::string longText = devices(60);
    for (const std::string& text : {shortText, longText, shortText}) {
        ASSERT_EQ(give(text), noErr);
        QApplication::processEvents();
        EXPECT_GE(label->height(), label->heightForWidth(label->width())) << text.size();
        // The area is as high as the note, up to its own most.
        EXPECT_GE(area->height(), std::min(area->widget()->height(), area->maximumHeight())) << text.size();
        const int beyond = std::max(0, area->widget()->height() - area->viewport()->height());
        EXPECT_EQ(area->verticalScrollBar()->maximum(), beyond) << text.size();
        EXPECT_EQ(beyond > 0, text == longText) << text.size();
    }
    DisposeWindow(window);
}

TEST_F(NibWindows, PopupValuesAreOneBasedItems) {
    WindowRef window = WindowOf(CFSTR("Second"));
    ASSERT_NE(window, nullptr);
    ControlID id{Code("ppbt"), 0};
    ControlRef popup = nullptr;
    ASSERT_EQ(GetControlByID(window, &id, &popup), noErr);
    EXPECT_EQ(GetControl32BitValue(popup), 1);
    SetControl32BitValue(popup, 2);
    EXPECT_EQ(GetControl32BitValue(popup), 2);
    DisposeWindow(window);
}

// What the handlers of a test saw, and how each answers.
struct Log {
    std::vector<std::string> calls;
    bool passOn = false;
    bool disposeOnClose = false;
};

std::string Text(UInt32 code) {
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) text += static_cast<char>((code >> shift) & 0xFF);
    return text;
}

OSStatus Record(const char* who, EventHandlerCallRef call, EventRef event, Log& log) {
    std::string entry = who;
    if (GetEventClass(event) == kEventClassCommand) {
        HICommand command{};
        EXPECT_EQ(GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr,
                                    &command),
                  noErr);
        entry += " " + Text(command.commandID);
    } else {
        WindowRef window = nullptr;
        EXPECT_EQ(GetEventParameter(event, kEventParamDirectObject, typeWindowRef, nullptr, sizeof window, nullptr,
                                    &window),
                  noErr);
        entry += " close";
        if (log.disposeOnClose) DisposeWindow(window);
    }
    log.calls.push_back(entry);
    return log.passOn ? CallNextEventHandler(call, event) : noErr;
}

OSStatus Older(EventHandlerCallRef call, EventRef event, void* data) {
    return Record("older", call, event, *static_cast<Log*>(data));
}

OSStatus Newer(EventHandlerCallRef call, EventRef event, void* data) {
    return Record("newer", call, event, *static_cast<Log*>(data));
}

constexpr EventTypeSpec kCommandAndClose[] = {{kEventClassCommand, kEventCommandProcess},
                                              {kEventClassWindow, kEventWindowClose}};

class NibEvents : public NibWindows {
protected:
    NibEvents() {
        IBNibRef nib = nullptr;
        EXPECT_EQ(CreateNibReferenceWithCFBundle(m_bundle, CFSTR("Dialogs"), &nib), noErr);
        EXPECT_EQ(CreateWindowFromNib(nib, CFSTR("Second"), &window), noErr);
        DisposeNibReference(nib);
    }
    ~NibEvents() override { DisposeWindow(window); }

    template <class T>
    T* child(const char* name) {
        return TarnNibWidget(window)->findChild<T*>(name);
    }

    WindowRef window = nullptr;
};

TEST_F(NibEvents, ControlsSendTheirCommandsNewestHandlerFirst) {
    Log older;
    Log newer;
    newer.passOn = true;
    EventHandlerRef olderRef = nullptr;
    EventHandlerRef newerRef = nullptr;
    ASSERT_EQ(InstallWindowEventHandler(window, NewEventHandlerUPP(Older), 2, kCommandAndClose, &older, &olderRef),
              noErr);
    ASSERT_EQ(InstallWindowEventHandler(window, NewEventHandlerUPP(Newer), 1, kCommandAndClose, &newer, &newerRef),
              noErr);

    child<QPushButton>("ok")->click();
    child<QRadioButton>("radio")->click();
    QComboBox* popup = child<QComboBox>("popup");
    popup->setCurrentIndex(1);  // a program's change sends nothing
    emit popup->activated(1);   // a person's choice does
    EXPECT_EQ(newer.calls, (std::vector<std::string>{"newer ok  ", "newer rdi1", "newer ppbt"}));
    EXPECT_EQ(older.calls, (std::vector<std::string>{"older ok  ", "older rdi1", "older ppbt"}));

    // The newer handler takes no close events; a disabled button sends nothing.
    TarnNibWidget(window)->show();
    TarnNibWidget(window)->close();
    EXPECT_EQ(newer.calls.size(), 3u);
    EXPECT_EQ(older.calls.back(), "older close");
    EXPECT_TRUE(IsWindowVisible(window));  // handled: the window stays
    ControlID okID{Code("okbt"), 0};
    ControlRef ok = nullptr;
    ASSERT_EQ(GetControlByID(window, &okID, &ok), noErr);
    DisableControl(ok);
    EXPECT_FALSE(IsControlEnabled(ok));
    child<QPushButton>("ok")->click();
    EXPECT_EQ(older.calls.size(), 4u);
    EnableControl(ok);
    EXPECT_TRUE(IsControlEnabled(ok));

    // Removed handlers hear nothing; the end of the chain leaves commands unhandled and hides a closed window.
    EXPECT_EQ(RemoveEventHandler(newerRef), noErr);
    EXPECT_EQ(RemoveEventHandler(newerRef), paramErr);
    EXPECT_EQ(RemoveEventHandler(olderRef), noErr);
    EXPECT_EQ(TarnNibSendCommand(window, Code("ok  ")), eventNotHandledErr);
    TarnNibWidget(window)->close();
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_EQ(TarnNibWindowCount(), 1);
}

// The form's default button is the window's: Return and Enter that no control takes press it, wherever the keyboard
// is in the window; other keys, and a disabled default button, send nothing. A window selected has the keyboard.
TEST_F(NibEvents, ReturnAndEnterPressTheDefaultButtonAndASelectedWindowHasTheKeyboard) {
    Log log;
    ASSERT_EQ(InstallWindowEventHandler(window, Older, 2, kCommandAndClose, &log, nullptr), noErr);
    ShowWindow(window);
    const auto press = [](QWidget* target, int key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    };
    press(child<QRadioButton>("radio"), Qt::Key_Return);
    press(child<QComboBox>("popup"), Qt::Key_Enter);
    press(TarnNibWidget(window), Qt::Key_Return);
    press(child<QRadioButton>("radio"), Qt::Key_A);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"older ok  ", "older ok  ", "older ok  "}));
    ControlID okID{Code("okbt"), 0};
    ControlRef ok = nullptr;
    ASSERT_EQ(GetControlByID(window, &okID, &ok), noErr);
    DisableControl(ok);
    press(TarnNibWidget(window), Qt::Key_Return);
    EXPECT_EQ(log.calls.size(), 3u);

    SelectWindow(window);
    EXPECT_EQ(platform::WindowWithTheKeyboard(), TarnNibWidget(window));
    DisposeWindow(window);
    SelectWindow(window);  // gone: nothing happens
    window = nullptr;
}

TEST_F(NibEvents, AHandlerMayDisposeOfItsWindowAndPassTheCloseOn) {
    Log log;
    log.passOn = true;
    log.disposeOnClose = true;
    ASSERT_EQ(InstallWindowEventHandler(window, Older, 2, kCommandAndClose, &log, nullptr), noErr);
    EventHandlerRef second = nullptr;
    ASSERT_EQ(InstallWindowEventHandler(window, Newer, 2, kCommandAndClose, &log, &second), noErr);
    ShowWindow(window);
    TarnNibWidget(window)->close();
    // The newer one disposed of the window; its handlers went with it, so the older one heard nothing.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"newer close"}));
    EXPECT_EQ(TarnNibWindowCount(), 0);
    EXPECT_EQ(RemoveEventHandler(second), paramErr);
    EXPECT_EQ(InstallWindowEventHandler(window, Older, 2, kCommandAndClose, &log, nullptr), paramErr);
    EXPECT_EQ(TarnNibSendCommand(window, Code("ok  ")), paramErr);
}

TEST_F(NibEvents, EventParametersAnswerOnlyTheirOwnType) {
    Log log;
    static EventRef seen = nullptr;
    static OSStatus wrongType = noErr;
    static OSStatus wrongName = noErr;
    static OSStatus shortBuffer = noErr;
    auto probe = [](EventHandlerCallRef, EventRef event, void*) -> OSStatus {
        seen = event;
        WindowRef target = nullptr;
        HICommand command{};
        wrongType = GetEventParameter(event, kEventParamDirectObject, typeWindowRef, nullptr, sizeof target, nullptr,
                                      &target);
        wrongName = GetEventParameter(event, Code("xxxx"), typeHICommand, nullptr, sizeof command, nullptr, &command);
        shortBuffer = GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, 2, nullptr, &command);
        return noErr;
    };
    ASSERT_EQ(InstallWindowEventHandler(window, probe, 2, kCommandAndClose, &log, nullptr), noErr);
    EXPECT_EQ(TarnNibSendCommand(window, Code("appy")), noErr);
    EXPECT_NE(seen, nullptr);
    EXPECT_EQ(wrongType, eventParameterTypeErr);
    EXPECT_EQ(wrongName, eventParameterNotFoundErr);
    EXPECT_EQ(shortBuffer, paramErr);
}

TEST_F(NibEvents, TitleClassAndTheApplicationIconInPlaceOfAControl) {
    EXPECT_EQ(SetWindowTitleWithCFString(window, CFSTR("Notice")), noErr);
    EXPECT_EQ(TarnNibWidget(window)->windowTitle(), "Notice");
    CFStringRef title = nullptr;
    ASSERT_EQ(CopyWindowTitleAsCFString(window, &title), noErr);
    EXPECT_EQ(CFStringCompare(title, CFSTR("Notice"), 0), kCFCompareEqualTo);
    CFRelease(title);
    WindowClass windowClass = 0;
    EXPECT_EQ(GetWindowClass(window, &windowClass), noErr);
    EXPECT_EQ(windowClass, kDocumentWindowClass);
    EXPECT_EQ(HIWindowChangeClass(window, kUtilityWindowClass), noErr);
    EXPECT_EQ(GetWindowClass(window, &windowClass), noErr);
    EXPECT_EQ(windowClass, kUtilityWindowClass);
    EXPECT_TRUE(TarnNibWidget(window)->windowFlags().testFlag(Qt::Tool));

    // Only the application's own icon is known.
    TestMainBundle running(kBundle);
    IconRef other = nullptr;
    EXPECT_EQ(GetIconRef(kOnSystemDisk, Code("xxxx"), kGenericApplicationIcon, &other), noSuchIconErr);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(GetIconRef(kOnSystemDisk, Code("NibT"), kGenericApplicationIcon, &other), noSuchIconErr);  // no file
    QImage picture(16, 16, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(QString::fromStdString(hostPath(std::string(kBundle) + "/Contents/Resources/Nib.png"))));
    IconRef icon = nullptr;
    ASSERT_EQ(GetIconRef(kOnSystemDisk, Code("NibT"), kGenericApplicationIcon, &icon), noErr);

    ControlID placeID{Code("icon"), 0};
    ControlRef place = nullptr;
    ASSERT_EQ(GetControlByID(window, &placeID, &place), noErr);
    Rect bounds{};
    GetControlBounds(place, &bounds);
    EXPECT_EQ(bounds.top, 20);
    EXPECT_EQ(bounds.left, 10);
    EXPECT_EQ(bounds.bottom, 52);
    EXPECT_EQ(bounds.right, 42);
    DisposeControl(place);
    EXPECT_EQ(GetControlByID(window, &placeID, &place), errUnknownControl);
    ControlButtonContentInfo content{};
    content.contentType = kControlContentIconRef;
    content.u.iconRef = icon;
    ControlRef iconControl = nullptr;
    ASSERT_EQ(CreateIconControl(window, &bounds, &content, true, &iconControl), noErr);
    ReleaseIconRef(icon);
    EXPECT_EQ(SetControlID(iconControl, &placeID), noErr);
    ControlRef found = nullptr;
    ASSERT_EQ(GetControlByID(window, &placeID, &found), noErr);
    EXPECT_EQ(found, iconControl);
    auto* label = qobject_cast<QLabel*>(TarnNibControlWidget(found));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->geometry(), QRect(10, 20, 32, 32));
    EXPECT_EQ(label->pixmap().toImage().pixelColor(16, 16), QColor(Qt::red));
    content.contentType = kControlContentTextOnly;
    EXPECT_EQ(CreateIconControl(window, &bounds, &content, true, &iconControl), paramErr);
}

TEST_F(NibWindows, MissingOrUnreadableFilesGiveNoReference) {
    IBNibRef nib = reinterpret_cast<IBNibRef>(this);
    EXPECT_EQ(CreateNibReferenceWithCFBundle(m_bundle, CFSTR("Absent"), &nib), fnfErr);
    EXPECT_EQ(nib, nullptr);
    EXPECT_EQ(CreateNibReferenceWithCFBundle(nullptr, CFSTR("Dialogs"), &nib), paramErr);
    // A name that leaves the resources finds nothing.
    EXPECT_EQ(CreateNibReferenceWithCFBundle(m_bundle, CFSTR("../Info"), &nib), fnfErr);
    EXPECT_EQ(CreateNibReferenceWithCFBundle(m_bundle, CFSTR(".."), &nib), fnfErr);

    ASSERT_EQ(CreateNibReferenceWithCFBundle(m_bundle, CFSTR("Dialogs"), &nib), noErr);
    EXPECT_STREQ(TarnNibLastError(), "");
    // A window whose file is missing or lies outside the interface file.
    for (CFStringRef name : {CFSTR("Third"), CFSTR("../Dialogs.nib/First"), CFSTR("../Dialogs")}) {
        WindowRef window = reinterpret_cast<WindowRef>(this);
        EXPECT_EQ(CreateWindowFromNib(nib, name, &window), fnfErr);
        EXPECT_EQ(window, nullptr);
    }
    EXPECT_EQ(TarnNibWindowCount(), 0);
    DisposeNibReference(nib);
}

// A definition that is there but makes no window is no missing file: the status says the window could not be
// made of it, and the form loader's reason stays for the caller to show.
TEST_F(NibWindows, ADefinitionTheLoaderCannotReadGivesItsReason) {
    IBNibRef nib = nullptr;
    ASSERT_EQ(CreateNibReferenceWithCFBundle(m_bundle, CFSTR("Dialogs"), &nib), noErr);
    const struct {
        CFStringRef name;
        const char* file;
        const char* reason;  // part of what the loader says
    } cases[] = {
        {CFSTR("Cut"), "Dialogs.nib/Cut.ui", "Premature end of document"},
        {CFSTR("Empty"), "Dialogs.nib/Empty.ui", "Invalid UI file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        WindowRef window = reinterpret_cast<WindowRef>(this);
        EXPECT_EQ(CreateWindowFromNib(nib, c.name, &window), kIBCarbonRuntimeObjectNotOfRequestedType);
        EXPECT_EQ(window, nullptr);
        const std::string reason = TarnNibLastError();
        EXPECT_NE(reason.find(c.file), std::string::npos) << reason;
        EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    }
    WindowRef window = nullptr;
    ASSERT_EQ(CreateWindowFromNib(nib, CFSTR("First"), &window), noErr);
    EXPECT_STREQ(TarnNibLastError(), "") << "a success leaves no reason";
    DisposeWindow(window);
    DisposeNibReference(nib);
}

}  // namespace
