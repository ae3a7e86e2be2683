#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>

#include "Answerer.h"
#include "AppleEvents.h"
#include "CFRunLoop.h"
#include "ColorPicker.h"
#include "LaunchedStandardError.h"
#include "PascalText.h"
#include "Processes.h"
#include "TarnTestRoot.h"

// QuickDraw's colour record as the picker reads and writes it.
struct RGBColor {
    UInt16 red;
    UInt16 green;
    UInt16 blue;
};

namespace {

// A file in a temporary HOME, named by an FSSpec as the programs name documents.
class DesktopServices : public testing::Test {
protected:
    void SetUp() override {
        platform::answerer::reset();
        TarnForgetSentAppleEvents();
        TarnForgetLaunchedApplications();
        ASSERT_EQ(FindFolder(kUserDomain, kCurrentUserFolderType, kCreateFolder, &m_volume, &m_home), noErr);
    }
    void TearDown() override {
        TarnSetDesktopOpenerProgram("");
        platform::answerer::reset();
    }
    // The FSSpec record of a program in the control panels folder, as the patchbay names a device's set-up program.
    static OSErr controlPanel(const char* name, FSSpec* record) {
        FSVolumeRefNum volume = 0;
        SInt32 panels = 0;
        if (OSErr err = FindFolder(kOnSystemDisk, kControlPanelFolderType, kDontCreateFolder, &volume, &panels);
            err != noErr)
            return err;
        return FSMakeFSSpec(volume, panels, Pascal(name).bytes, record);
    }

    FSSpec makeFile(const std::string& name) {
        FSSpec fileSpec{};
        FSMakeFSSpec(m_volume, m_home, Pascal(name).bytes, &fileSpec);
        EXPECT_EQ(FSpCreate(&fileSpec, 0, 0, -1), noErr);
        return fileSpec;
    }

    // An "open documents" event for the file, addressed to the Finder, as the programs send it.
    void makeOpenDocuments(const FSSpec& file, AEDesc& target, AppleEvent& event) {
        const OSType finder = 0x4D414353;  // 'MACS'
        ASSERT_EQ(AECreateDesc(typeApplSignature, &finder, sizeof finder, &target), noErr);
        ASSERT_EQ(AECreateAppleEvent(kCoreEventClass, kAEOpenDocuments, &target, kAutoGenerateReturnID,
                                     kAnyTransactionID, &event),
                  noErr);
        ASSERT_EQ(AEPutParamPtr(&event, keyDirectObject, typeFSS, &file, sizeof file), noErr);
    }
    static OSErr send(const AppleEvent& event) {
        return AESend(&event, nullptr, kAENoReply | kAENeverInteract, kAENormalPriority, kAEDefaultTimeout, nullptr,
                      nullptr);
    }

    TarnTestRoot m_root;
    FSVolumeRefNum m_volume = 0;
    SInt32 m_home = 0;
};

TEST_F(DesktopServices, OpenDocumentsToTheFinderIsRecordedWithItsFile) {
    const FSSpec manual = makeFile("Manual");
    AEDesc target{typeNull, nullptr};
    AppleEvent event{typeNull, nullptr};
    makeOpenDocuments(manual, target, event);
    EXPECT_EQ(send(event), noErr);

    FSSpec back{};
    Size size = 0;
    DescType type = 0;
    EXPECT_EQ(AEGetParamPtr(&event, keyDirectObject, typeWildCard, &type, &back, sizeof back, &size), noErr);
    EXPECT_EQ(type, typeFSS);
    EXPECT_EQ(size, 70);
    EXPECT_EQ(AEGetParamPtr(&event, keyDirectObject, typeFSRef, &type, &back, sizeof back, &size), errAECoercionFail);
    AEDisposeDesc(&event);
    AEDisposeDesc(&target);
    EXPECT_EQ(event.descriptorType, typeNull);
    EXPECT_EQ(AEDisposeDesc(&event), noErr);  // a null descriptor disposes quietly

    const auto sent = TarnSentAppleEvents();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].eventID, kAEOpenDocuments);
    EXPECT_EQ(sent[0].targetType, typeApplSignature);
    EXPECT_EQ(sent[0].target.size(), 4u);
    EXPECT_EQ(sent[0].sendMode, kAENoReply | kAENeverInteract);
    EXPECT_EQ(sent[0].files, std::vector<std::string>{m_root.home() + "/Manual"});
    EXPECT_EQ(AEInteractWithUser(kAEDefaultTimeout, nullptr, nullptr), noErr);
}

// An opener that ends failed, as xdg-open does when no program opens HTML (3: a tool it needs is missing, 4: the
// action failed), has the desktop tell the person which document could not be opened and where it is, as the Finder
// does; the sender asked for no reply and hears nothing. The sender is not held while the opener runs: xdg-open may
// run a browser in the foreground as long as the person reads.
TEST_F(DesktopServices, TheDesktopTellsWhenNoProgramOpenedADocument) {
    int argc = 1;
    char name[] = "desktop";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    const std::string document = m_root.home() + "/TarnRouta Manual.html";
    const std::string gate = m_root.home() + "/gate";
    const std::string opener = m_root.home() + "/opener";
    const std::string arguments = opener + ".args";
    ASSERT_EQ(mkfifo(gate.c_str(), 0600), 0);
    // It notes its arguments, then ends with the status the test writes into its gate.
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"" << arguments << "\"\nread code < \""
                          << gate << "\"\nexit \"$code\"\n";
    ASSERT_EQ(chmod(opener.c_str(), 0700), 0);
    TarnSetDesktopOpenerProgram(opener);
    AEDesc target{typeNull, nullptr};
    AppleEvent event{typeNull, nullptr};
    makeOpenDocuments(makeFile("TarnRouta Manual.html"), target, event);

    struct Case {
        int status;
        bool told;
    };
    for (const Case& c : {Case{3, true}, Case{4, true}, Case{0, false}}) {
        platform::answerer::reset();
        ASSERT_EQ(send(event), noErr) << c.status;
        EXPECT_FALSE(TarnWaitForDesktopOpeners(0)) << "the opener runs on after the event was sent";
        std::ofstream(gate) << c.status << "\n";  // opens once the opener reads its gate
        ASSERT_TRUE(TarnWaitForDesktopOpeners(60000));
        CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false);

        std::ifstream given(arguments);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(given), {}), "1\n" + document + "\n") << c.status;
        const auto& asked = platform::answerer::asked();
        if (!c.told) {
            EXPECT_TRUE(asked.empty()) << asked.front().text;
            continue;
        }
        ASSERT_EQ(asked.size(), 1u) << c.status;
        EXPECT_EQ(asked[0].kind, platform::QuestionKind::Alert);
        EXPECT_EQ(asked[0].caption, "Desktop");
        EXPECT_EQ(asked[0].text,
                  "The document \"TarnRouta Manual.html\" could not be opened: no program on this computer opened it.");
        EXPECT_EQ(asked[0].detail, document);
        EXPECT_EQ(asked[0].icon, platform::AlertIcon::Caution);
        ASSERT_EQ(asked[0].choices.size(), 1u);
        EXPECT_EQ(asked[0].choices[0].text, "OK");
    }
    EXPECT_EQ(TarnSentAppleEvents().size(), 3u);
    AEDisposeDesc(&event);
    AEDisposeDesc(&target);
}

// Where no program opens documents, sending them is refused as on a Mac with no Finder to receive the event, and
// nothing is recorded as sent: a person's run whose opener cannot be started, or a test that says so.
TEST_F(DesktopServices, OpenDocumentsWithoutAnOpenerIsRefused) {
    AEDesc target{typeNull, nullptr};
    AppleEvent event{typeNull, nullptr};
    makeOpenDocuments(makeFile("Manual"), target, event);

    TarnSetDesktopOpenerPresent(false);
    EXPECT_EQ(send(event), procNotFound);
    TarnSetDesktopOpenerPresent(true);
    EXPECT_TRUE(TarnSentAppleEvents().empty());

    // A person's desktop on which the opener cannot be found.
    const std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    setenv("PATH", m_root.home().c_str(), 1);
    platform::answerer::setMode(platform::answerer::Mode::Person);
    const OSErr refused = send(event);
    platform::answerer::setMode(platform::answerer::Mode::Scripted);
    setenv("PATH", path.c_str(), 1);
    EXPECT_EQ(refused, procNotFound);
    EXPECT_TRUE(TarnSentAppleEvents().empty());

    EXPECT_EQ(send(event), noErr);
    EXPECT_EQ(TarnSentAppleEvents().size(), 1u);
    AEDisposeDesc(&event);
    AEDisposeDesc(&target);
}

TEST_F(DesktopServices, ListsKeepTheirItemsInOrder) {
    AEDescList list{typeNull, nullptr};
    ASSERT_EQ(AECreateList(nullptr, 0, false, &list), noErr);
    const UInt32 a = 1;
    const char text[] = "two";
    ASSERT_EQ(AEPutPtr(&list, 0, typeChar, text, 3), noErr);
    ASSERT_EQ(AEPutPtr(&list, 1, typeApplSignature, &a, sizeof a), noErr);  // replaces item 1
    ASSERT_EQ(AEPutPtr(&list, 0, typeChar, text, 3), noErr);
    SInt32 count = 0;
    ASSERT_EQ(AECountItems(&list, &count), noErr);
    EXPECT_EQ(count, 2);
    AEDesc item{typeNull, nullptr};
    ASSERT_EQ(AEGetNthDesc(&list, 2, typeWildCard, nullptr, &item), noErr);
    EXPECT_EQ(item.descriptorType, typeChar);
    EXPECT_EQ(AEGetDescDataSize(&item), 3);
    AEDisposeDesc(&item);
    EXPECT_EQ(AEGetNthDesc(&list, 3, typeWildCard, nullptr, &item), errAEBadListItem);
    AEDisposeDesc(&list);

    AppleEvent other{typeNull, nullptr};
    AECreateAppleEvent(kCoreEventClass, 0x71756974 /* 'quit' */, nullptr, kAutoGenerateReturnID, kAnyTransactionID,
                       &other);
    EXPECT_EQ(AESend(&other, nullptr, kAENoReply, kAENormalPriority, kAEDefaultTimeout, nullptr, nullptr),
              errAEEventNotHandled);
    AEDisposeDesc(&other);
}

TEST_F(DesktopServices, LaunchIsRecordedAndAMissingApplicationRefused) {
    m_root.makeFolder("/Library/Control Panels/Tarn Driver Setup");
    FSSpec app{};
    ASSERT_EQ(controlPanel("Tarn Driver Setup", &app), noErr);
    LaunchParamBlockRec launch{};
    launch.launchBlockID = extendedBlock;
    launch.launchEPBLength = extendedBlockLen;
    launch.launchFileFlags = 0;
    launch.launchControlFlags = launchContinue | launchNoFileFlags;
    launch.launchAppSpec = &app;
    EXPECT_EQ(LaunchApplication(&launch), noErr);
    const auto launches = TarnLaunchedApplications();
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].path, m_root.hostPath("/Library/Control Panels/Tarn Driver Setup"));
    EXPECT_EQ(launches[0].flags, launchContinue | launchNoFileFlags);

    FSSpec missing{};
    EXPECT_EQ(controlPanel("Other", &missing), fnfErr);
    launch.launchAppSpec = &missing;
    EXPECT_EQ(LaunchApplication(&launch), fnfErr);
    EXPECT_EQ(TarnLaunchedApplications().size(), 1u);
}

// For a person, the application starts, and what it writes on standard error goes where the launcher's went when
// it started, though the launcher's own goes to /dev/null by now (as the enabler's service leaves it).
TEST_F(DesktopServices, AnApplicationLaunchedForAPersonWritesWhereTheLaunchersStandardErrorWentAtStart) {
    const std::string line = "Tarn Driver Setup: said on standard error";
    m_root.writeFile("/Library/Control Panels/Tarn Driver Setup", "#!/bin/sh\necho '" + line + "' >&2\n");
    ASSERT_EQ(chmod(m_root.hostPath("/Library/Control Panels/Tarn Driver Setup").c_str(), 0755), 0);
    FSSpec app{};
    ASSERT_EQ(controlPanel("Tarn Driver Setup", &app), noErr);
    LaunchParamBlockRec launch{};
    launch.launchControlFlags = launchContinue | launchNoFileFlags;
    launch.launchAppSpec = &app;
    platform::answerer::setMode(platform::answerer::Mode::Person);
    const LaunchedSaid setUp = SaidByLaunchedPrograms([&launch] { return LaunchApplication(&launch) == noErr; });
    platform::answerer::setMode(platform::answerer::Mode::Scripted);
    EXPECT_TRUE(setUp.launched);
    EXPECT_EQ(setUp.said, line + "\n");
}

TEST_F(DesktopServices, FrontProcessFollowsTheWindowingLayer) {
    ProcessSerialNumber front{};
    ProcessSerialNumber current{};
    const ProcessSerialNumber self{0, kCurrentProcess};
    Boolean same = false;
    GetCurrentProcess(&current);
    for (bool isFront : {true, false}) {
        TarnSetFrontProcessIsCurrent(isFront);
        GetFrontProcess(&front);
        ASSERT_EQ(SameProcess(&front, &current, &same), noErr);
        EXPECT_EQ(same != 0, isFront);
        SameProcess(&self, &current, &same);
        EXPECT_TRUE(same);
    }
    TarnSetFrontProcessIsCurrent(true);
}

TEST_F(DesktopServices, ColorPickerAnswersTheQueuedColourOrKeepsTheOldOne) {
    const RGBColor start{0x1111, 0x2222, 0x3333};
    RGBColor picked = start;
    platform::answerer::queue(platform::Answer::colourOf(platform::RGB16{0xFFFF, 0x8000, 0}));
    EXPECT_TRUE(GetColor(Point{-1, -1}, Pascal("Choose a color:").bytes, &start, &picked));
    EXPECT_EQ(picked.red, 0xFFFF);
    EXPECT_EQ(picked.green, 0x8000);
    EXPECT_EQ(picked.blue, 0);
    ASSERT_EQ(platform::answerer::asked().size(), 1u);
    const platform::Question& q = platform::answerer::asked()[0];
    EXPECT_EQ(q.kind, platform::QuestionKind::Color);
    EXPECT_EQ(q.text, "Choose a color:");
    EXPECT_EQ(q.colour, (platform::RGB16{0x1111, 0x2222, 0x3333}));

    picked = start;
    EXPECT_FALSE(GetColor(Point{-1, -1}, Pascal("Choose a color:").bytes, &start, &picked));  // nothing queued
    EXPECT_EQ(picked.red, 0x1111);
}

}  // namespace
