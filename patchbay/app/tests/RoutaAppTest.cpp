// TarnRouta's application object on a simulated studio: the splash on virtual ticks, the start-up checks (speed
// and bandwidth), the first document, the document commands and the manual. The document is the recording
// stand-in, so the tests see which documents the application made and how.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QAction>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <sys/stat.h>

#include "Answerer.h"
#include "AppleEvents.h"
#include "BidiIsolation.h"
#include "CFRunLoop.h"
#include "CRoutaApp.h"
#include "CRoutaGUI.h"
#include "CSplashDlg.h"
#include "FileText.h"
#include "LMenu.h"
#include "LWindow.h"
#include "ItCMS.h"
#include "Menus.h"
#include "NetworkHeldElsewhere.h"
#include "NetworksFiles.h"
#include "PPTestSupport.h"
#include "PatchbayDialogs.h"
#include "PatchbayMessages.h"
#include "PatchbayPictures.h"
#include "PatchbayResourceIds.h"
#include "RecordingRoutaDoc.h"
#include "RoutaAppStage.h"
#include "RoutaCommandRecords.h"
#include "RoutaMenus.h"
#include "Script.h"
#include "SimulatedStudioFixture.h"
#include "StudioVariants.h"
#include "TarnCarbonTesting.h"
#include "TarnMessageBox.h"
#include "TarnQuickDrawQt.h"
#include "TarnResources.h"
#include "TarnWrap.h"
#include "TestMainBundle.h"
#include "fwsim/kernel/StreamDeviceRecords.h"

namespace {

using routa_test::MadeDocument;
using routa_test::MadeDocuments;

constexpr UInt64 kGuidA = 0x4C7E150000000001ull;
constexpr UInt64 kGuidB = 0x4C7E150000000002ull;
constexpr UInt64 kGuidC = 0x4C7E150000000003ull;

// A name as the patchbay's messages put it into a line.
std::string Isolated(const std::string& name) { return platform::IsolatedName(name); }

constexpr std::uint64_t kTickUs = 1000000 / 60 + 1;
constexpr UInt64 kBandwidthAvailable = 0xFFFFF0000220ull;
const char* const kToolsFolder = "/Applications/Tarn Tools";
const char* const kAppBundle = "/Applications/Tarn Tools/TarnRouta.app";

// The smallest file that reads as a configuration: the root element and nothing in it.
constexpr const char* kEmptyConfiguration =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TarnConfiguration schemaVersion=\"1\"/>\n";

// The trial's studio (the scenario beside the patchbay's tests) with its S200 VTR08 moved to that place.
std::string TrialStudioWithItsVTR08At(qsizetype place) {
    return tarn_test::studioWithItsVTR08At(TARN_TRIAL_STUDIO_SCENARIO, place, 200);
}

class RoutaApp : public tarn_test::SimulatedStudioFixture {
protected:
    void SetUp() override { routa_test::StageRoutaApp(); }
    void TearDown() override {
        routa_test::ForgetDocuments();
        delete app;
        app = nullptr;
        VelmorTarn::releaseCMS();
        TarnSetSystemScriptLanguage(langEnglish);
        platform::answerer::reset();
    }

    // The application, making recording documents.
    static CRoutaApp* NewApp() {
        auto* made = new CRoutaApp;
        made->SetDocumentMaker(&routa_test::MakeRecordingDocument);
        return made;
    }
    // The application on a studio of devices that all run at the computer's speed.
    // A start refused with a cautionary alert: the program quits with the status that says it did not run, and
    // no splash screen or document was made, nor will a later idle time make one.
    void ExpectQuitWithoutADocument() {
        ASSERT_FALSE(platform::answerer::asked().empty());
        EXPECT_EQ(platform::answerer::asked()[0].icon, platform::AlertIcon::Caution);
        EXPECT_EQ(app->GetState(), programState_Quitting);
        EXPECT_EQ(app->ExitStatus(), kRoutaRefusedExitStatus);
        EXPECT_EQ(app->GetSplash(), nullptr);
        EXPECT_FALSE(app->IsIdling()) << "no later idle time makes a document";
        EXPECT_TRUE(MadeDocuments().empty());
    }

    void StartOnEvenStudio() {
        startNetwork(fwsim::SimNetwork::withComputerAnd(fwsim::TestNode{.guid = kGuidA},
                                                        fwsim::TestNode{.guid = kGuidB}));
        app = NewApp();
    }
    void Idle() { app->SpendTime(EventRecord{}); }
    static void Ticks(std::uint64_t n) { platform::Clock::advanceUs(n * kTickUs); }
    // Ends the splash with a click on it, then gives the application its idle time.
    void EndSplashAndIdle() {
        if (CSplashDlg* splash = app->GetSplash()) pptest::ClickAt(splash, 20, 20);
        Idle();
    }
    UInt32 Bandwidth() {
        UInt32 units = 0;
        app->ObeyCommand(cmd_GetBandwidth, &units);
        return units;
    }
    // As a person reads them (the isolation of names shows nothing).
    static std::vector<std::string> Alerts() {
        std::vector<std::string> texts;
        for (const platform::Question& q : platform::answerer::asked())
            texts.push_back(platform::WithoutIsolation(q.text));
        return texts;
    }
    // The explanations under the alerts' messages, as a person reads them.
    static std::vector<std::string> Details() {
        std::vector<std::string> texts;
        for (const platform::Question& q : platform::answerer::asked()) {
            texts.push_back(platform::WithoutIsolation(q.detail));
        }
        return texts;
    }
    static std::string Message(short n) { return PatchbayMessageTexts()[static_cast<std::size_t>(n - 1)]; }
    // A file of the system root with that text, and its record.
    FSSpec FileNamed(const char* name, const std::string& text = kEmptyConfiguration) {
        writeFile(std::string("/") + name, text);
        FSRef ref;
        FSSpec record{};
        const std::string path = root() + "/" + name;
        EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr), noErr);
        EXPECT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, &record, nullptr), noErr);
        return record;
    }

    CRoutaApp* app = nullptr;
};

// --- the splash ---

TEST_F(RoutaApp, TheSplashFadesStepByStepFromTheFirstPictureToTheLast) {
    StartOnEvenStudio();
    CSplashDlg* splash = app->GetSplash();
    ASSERT_NE(splash, nullptr);
    EXPECT_TRUE(app->IsStartingUp());
    const UInt32 start = TickCount();
    SInt16 step = 0;
    UInt32 previousLevel = 0;
    UInt32 elapsedAtLastStep = 0;
    while (app->GetSplash() != nullptr) {
        Ticks(1);
        splash->SpendTime(EventRecord{});
        if (app->GetSplash() == nullptr) break;
        const UInt32 level = splash->GetLevel();
        EXPECT_GE(level, previousLevel);
        if (splash->GetStep() != step) {
            step = splash->GetStep();
            // A new step starts from the level the previous one ended at.
            EXPECT_EQ(level, gTransLevel[step - 1]) << step;
            elapsedAtLastStep = (TickCount() - start) * 2;
        }
        EXPECT_LE(level, gTransLevel[step]) << step;
        previousLevel = level;
    }
    EXPECT_EQ(step, 11);
    EXPECT_GE(elapsedAtLastStep, 451u - gOpeningAnimTimeTbl[11]) << "the steps last their table's units";
    EXPECT_LE(elapsedAtLastStep, 451u + 2 * 12);
    const UInt32 end = (TickCount() - start) * 2;
    EXPECT_GE(end - elapsedAtLastStep, 60u) << "30 ticks' pause after the last step";
    EXPECT_FALSE(app->IsStartingUp());
}

TEST_F(RoutaApp, ALateCallAdvancesOneStepFromThePreviousLevel) {
    StartOnEvenStudio();
    CSplashDlg* splash = app->GetSplash();
    for (SInt16 expected = 1; expected <= 3; ++expected) {
        Ticks(10000);
        splash->SpendTime(EventRecord{});
        EXPECT_EQ(splash->GetStep(), expected);
        EXPECT_EQ(splash->GetLevel(), gTransLevel[expected - 1]);
    }
    splash->SpendTime(EventRecord{});
    EXPECT_EQ(splash->GetStep(), 3) << "no time passed, no step";
}

TEST_F(RoutaApp, TheLastFrameIsTheLastPictureUnblended) {
    StartOnEvenStudio();
    CSplashDlg* splash = app->GetSplash();
    QImage halfway;
    while (splash->GetStep() < 11) {
        Ticks(60);
        splash->SpendTime(EventRecord{});
        if (splash->GetStep() == 5 && halfway.isNull()) {
            halfway = TarnQDPortImage(splash->GetMacPort()).convertToFormat(QImage::Format_RGB32);
        }
    }
    ASSERT_EQ(splash->GetLevel(), 65535u);
    const QImage last(":/patchbay/pict131.png");
    const QImage first(":/patchbay/pict130.png");
    const QImage shown = TarnQDPortImage(splash->GetMacPort()).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), last.size());
    EXPECT_EQ(shown, last.convertToFormat(QImage::Format_RGB32));
    EXPECT_NE(halfway, last.convertToFormat(QImage::Format_RGB32));
    EXPECT_NE(halfway, first.convertToFormat(QImage::Format_RGB32));
}

// Nothing waits for the splash: the first idle time runs the checks and makes the first document while the
// splash fades on in front of it. The document's window has the keyboard and the commands meanwhile (the splash,
// a floating window, keeps no key from it: File > Open works at once, a note given as the document read the
// network closed or not); once the splash ends (here at a click), the document's window takes the front again at
// the next idle time.
TEST_F(RoutaApp, TheFirstDocumentFollowsTheChecksWhileTheSplashFadesInFront) {
    StartOnEvenStudio();
    Idle();
    EXPECT_EQ(MadeDocuments(), (std::vector<MadeDocument>{{"", false, false}}));
    EXPECT_FALSE(app->IsStartingUp());
    EXPECT_FALSE(app->IsIdling());
    ASSERT_NE(app->GetSplash(), nullptr);
    EXPECT_TRUE(app->GetSplash()->IsFront());
    auto* document = dynamic_cast<LSingleDoc*>(routa_test::FindDocument());
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(LCommander::GetTarget(), document->GetWindow());
    EXPECT_EQ(QGuiApplication::modalWindow(), nullptr) << "a modal splash would keep the window system's keys";
    bool enabled = false;
    bool usesMark = false;
    UInt16 mark = 0;
    Str255 name = {0};
    LCommander::GetTarget()->FindCommandStatus(cmd_Open, enabled, usesMark, mark, name);
    EXPECT_TRUE(enabled) << "File > Open, and its key, work while the splash fades";
    Ticks(60);
    app->GetSplash()->SpendTime(EventRecord{});
    EXPECT_EQ(app->GetSplash()->GetStep(), 1) << "the splash fades on";
    pptest::ClickAt(app->GetSplash(), 20, 20);
    EXPECT_EQ(app->GetSplash(), nullptr);
    EXPECT_TRUE(app->IsIdling());
    Idle();
    EXPECT_FALSE(app->IsIdling());
    EXPECT_EQ(MadeDocuments().size(), 1u);
}

// A message that shows while the splash still fades in front of the first document (an Apply within seconds of the
// start) is not covered by it: the splash goes before the alert shows, as at a click, and the start-up ends.
TEST_F(RoutaApp, AMessageWhileTheSplashFadesIsNotCoveredByIt) {
    StartOnEvenStudio();
    Idle();
    ASSERT_EQ(MadeDocuments().size(), 1u);
    ASSERT_NE(app->GetSplash(), nullptr);
    platform::answerer::reset();
    TarnMessageBox("The network was not changed.", 0);
    EXPECT_EQ(app->GetSplash(), nullptr);
    EXPECT_EQ(Alerts(), std::vector<std::string>{"The network was not changed."});
    EXPECT_FALSE(app->IsStartingUp());
}

TEST_F(RoutaApp, OKOrCancelFromTheSplashCloseItLikeAClick) {
    for (MessageT message : {msg_OK, msg_Cancel}) {
        routa_test::ForgetDocuments();
        delete app;
        app = nullptr;
        VelmorTarn::releaseCMS();
        StartOnEvenStudio();
        app->GetSplash()->ListenToMessage(message, nullptr);
        EXPECT_EQ(app->GetSplash(), nullptr) << message;
        EXPECT_FALSE(app->IsStartingUp()) << message;
    }
}

TEST_F(RoutaApp, TheSplashDisablesEveryCommandTheApplicationEnablesItsOwn) {
    StartOnEvenStudio();
    struct Case {
        LCommander* target;
        CommandT command;
        bool enabled;
    };
    for (const Case& c : {Case{app->GetSplash(), cmd_Quit, false}, Case{app->GetSplash(), cmd_Manual, false},
                          Case{app, cmd_Manual, true}, Case{app, cmd_OpenAsTemplate, true},
                          Case{app, cmd_New, true}}) {
        bool enabled = !c.enabled;
        bool usesMark = false;
        UInt16 mark = 0;
        Str255 name = {0};
        c.target->FindCommandStatus(c.command, enabled, usesMark, mark, name);
        EXPECT_EQ(enabled, c.enabled) << c.command;
    }
}

TEST_F(RoutaApp, AFrameworkExceptionShowsTheOSErrorAlert) {
    StartOnEvenStudio();
    app->CatchException(LException(-43));
    EXPECT_EQ(Alerts(), (std::vector<std::string>{"Routa Error.(OS Error)"}));
    EXPECT_EQ(platform::answerer::asked()[0].icon, platform::AlertIcon::Stop);
}

// --- the first document ---

TEST_F(RoutaApp, AFileOpenedDuringTheSplashBecomesTheFirstDocumentTheLastOneWins) {
    StartOnEvenStudio();
    FSSpec first = FileNamed("first.tnc");
    FSSpec second = FileNamed("second.tnc");
    app->OpenDocument(&first);
    app->OpenDocument(&second);
    EXPECT_TRUE(MadeDocuments().empty());
    EndSplashAndIdle();
    EXPECT_EQ(MadeDocuments(), (std::vector<MadeDocument>{{"second.tnc", false, false}}));
}

TEST_F(RoutaApp, OpenAsTemplatePassesTheFlagOnlyWhileItsChooserRuns) {
    StartOnEvenStudio();
    EndSplashAndIdle();
    const std::string file = root() + "/studio.tnc";
    writeFile("/studio.tnc", kEmptyConfiguration);
    struct Case {
        const char* name;
        bool chosen;
        std::vector<MadeDocument> made;
    };
    for (const Case& c : {Case{"cancelled", false, {}}, Case{"chosen", true, {{"studio.tnc", true, false}}}}) {
        routa_test::ForgetDocuments();
        if (c.chosen) platform::answerer::queue(platform::Answer::file(file));
        EXPECT_TRUE(app->ObeyCommand(cmd_OpenAsTemplate, nullptr)) << c.name;
        EXPECT_EQ(MadeDocuments(), c.made) << c.name;
        FSSpec later = FileNamed("later.tnc");
        app->OpenDocument(&later);
        EXPECT_FALSE(MadeDocuments().back().openAsTemplate) << c.name << ": the flag is cleared afterwards";
    }
}

TEST_F(RoutaApp, AFileThatCannotBeTheDocumentIsRefusedByNameAndTheOpenDocumentStays) {
    StartOnEvenStudio();
    EndSplashAndIdle();
    LDocument* open = routa_test::FindDocument();
    ASSERT_NE(open, nullptr);
    struct Case {
        const char* name;
        const char* text;
        const char* alert;
    };
    const Case cases[] = {
        {"notes.txt", "one line of text\n",
         "The file \"notes.txt\" could not be opened: it is not well-formed XML: Start tag expected. (line 1, "
         "column 1)."},
        {"empty.tnc", "", "The file \"empty.tnc\" could not be opened: it is empty."},
        {"other.xml", "<?xml version=\"1.0\"?><plist version=\"1.0\"/>",
         "The file \"other.xml\" could not be opened: it is not a configuration: the root element is plist, not "
         "TarnConfiguration."},
    };
    for (const Case& c : cases) {
        platform::answerer::reset();
        FileNamed(c.name, c.text);
        // As a person opens it: File > Open, then the file in the chooser.
        platform::answerer::queue(platform::Answer::file(root() + "/" + c.name));
        EXPECT_TRUE(app->ObeyCommand(cmd_Open, nullptr)) << c.name;
        EXPECT_EQ(Alerts().back(), c.alert) << c.name;
        EXPECT_EQ(platform::answerer::asked().back().icon, platform::AlertIcon::Caution) << c.name;
        EXPECT_EQ(routa_test::FindDocument(), open) << c.name;
        EXPECT_EQ(MadeDocuments().size(), 1u) << c.name;
    }
    // Nothing chosen: the document stays as well.
    platform::answerer::reset();
    EXPECT_TRUE(app->ObeyCommand(cmd_Open, nullptr));
    EXPECT_EQ(routa_test::FindDocument(), open);
    // A configuration takes its place.
    FSSpec good = FileNamed("good.tnc");
    app->OpenDocument(&good);
    EXPECT_EQ(MadeDocuments().back(), (MadeDocument{"good.tnc", false, false}));
    EXPECT_EQ(LDocument::sDocumentList.GetCount(), 1u);
}

// Every value of an attribute replaced by another.
std::string WithEvery(std::string text, const std::string& attribute, const std::string& value) {
    const std::string opening = attribute + "=\"";
    for (std::size_t at = text.find(opening); at != std::string::npos; at = text.find(opening, at + 1)) {
        const std::size_t start = at + opening.size();
        text.replace(start, text.find('"', start) - start, value);
    }
    return text;
}

// A file the network would refuse is refused for the document too, before the open document goes, with the
// enabler's reason: sample rates no stream can carry, another schema version, NUL characters, a file larger than
// any configuration (made here, never kept), bytes that are not UTF-8.
TEST_F(RoutaApp, AFileTheNetworkWouldRefuseIsRefusedWithTheEnablersReasonAndTheOpenDocumentStays) {
    StartOnEvenStudio();
    EndSplashAndIdle();
    LDocument* open = routa_test::FindDocument();
    ASSERT_NE(open, nullptr);
    const std::string saved = root() + "/studio.tnc";
    ASSERT_TRUE(WrapSaveConfiguration(saved.c_str()));
    std::string good;
    {
        std::ifstream in(saved, std::ios::binary);
        good.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ASSERT_NE(good.find("profileSampleRate=\"48000\""), std::string::npos);
    const std::string large = "?><!--" + std::string(50u << 20, 'x') + "-->";
    struct Case {
        std::string text;
        std::string why;  // part of the reason the alert gives
    };
    const Case cases[] = {
        {WithEvery(good, "profileSampleRate", "4294967295"), "the sample rate 4294967295, which no stream can carry."},
        {WithEvery(good, "profileSampleRate", "12345"), "the sample rate 12345, which no stream can carry."},
        {WithEvery(good, "schemaVersion", "2"), "it is not a configuration: schema version 2 is not supported"},
        {WithEvery(good, "schemaVersion", "4294967295"),
         "it is not a configuration: schema version 4294967295 is not supported"},
        {WithEvery(good, "schemaVersion", "-1"), "it is not a configuration: schema version -1 is not supported"},
        {WithEvery(good, "schemaVersion", "one"), "it is not a configuration: schema version one is not supported"},
        {good + std::string("\0<!-- more -->", 14), "it holds a NUL character at byte " + std::to_string(good.size())},
        {good.substr(0, 100) + std::string(3, '\0') + good.substr(100), "it holds a NUL character at byte 100"},
        {std::string(good).replace(good.find("?>"), 2, large), "it is larger than any configuration."},
        {std::string(good).replace(good.find("?>"), 2, "?><!-- \xE9t\xE9 -->"), "it is not UTF-8 text."},
    };
    for (const Case& c : cases) {
        platform::answerer::reset();
        FileNamed("bad.tnc", c.text);
        platform::answerer::queue(platform::Answer::file(root() + "/bad.tnc"));
        EXPECT_TRUE(app->ObeyCommand(cmd_Open, nullptr));
        const std::string alert = Alerts().empty() ? std::string() : Alerts().back();
        EXPECT_EQ(alert.rfind("The file \"bad.tnc\" could not be opened: ", 0), 0u) << alert;
        EXPECT_NE(alert.find(c.why), std::string::npos) << alert << "\n" << c.why;
        EXPECT_EQ(routa_test::FindDocument(), open) << c.why;
        EXPECT_EQ(MadeDocuments().size(), 1u) << c.why;
    }
    // The file as the network wrote it is taken.
    FSSpec back = FileNamed("studio.tnc", good);
    app->OpenDocument(&back);
    EXPECT_EQ(MadeDocuments().back(), (MadeDocument{"studio.tnc", false, false}));
}

TEST_F(RoutaApp, NoFileOpensWhileAnAttributeDialogIsOpen) {
    StartOnEvenStudio();
    EndSplashAndIdle();
    routa_test::SetAttributeDialogOpen(true);
    FSSpec file = FileNamed("other.tnc");
    app->OpenDocument(&file);
    EXPECT_EQ(MadeDocuments().size(), 1u);
    EXPECT_EQ(TarnSysBeepCount(), 1u);
    EXPECT_EQ(Alerts(), (std::vector<std::string>{Message(8)}));
    EXPECT_EQ(platform::answerer::asked()[0].icon, platform::AlertIcon::Note);
}

TEST_F(RoutaApp, NewMakesADocumentThatClearsTheNetwork) {
    StartOnEvenStudio();
    EndSplashAndIdle();
    EXPECT_TRUE(app->ObeyCommand(cmd_New, nullptr));
    EXPECT_EQ(MadeDocuments(), (std::vector<MadeDocument>{{"", false, false}, {"", false, true}}));
}

// --- the start-up checks ---

// The trial's studio with its S200 VTR08 moved from the end of the chain to its middle, behind the two test
// devices and the two KSVs: the refusal names the VTR08 first as the cause, with its GUID, and says what to do;
// then, in the explanation below, which has room of its own, every device behind it that it slows down, each by
// name and GUID; and the program ends with a status that says it did not run.
TEST_F(RoutaApp, ASlowDeviceInTheMiddleOfTheChainIsNamedAsTheCauseBeforeAnyDocument) {
    startNetwork(fwsim::SimNetwork::fromScenarioText(TrialStudioWithItsVTR08At(4)));
    app = NewApp();
    Idle();
    EXPECT_EQ(Alerts(), (std::vector<std::string>{Message(72) + "\rVTR08 (GUID 7a300800000a0001)"}));
    const std::string slowed = "\rQD4 (GUID 4c7e1500000a0d41)\rQD4 (GUID 4c7e1500000a0d42)\rRJ6 (GUID 4c7e1500000a0e61)"
                               "\rWV9 (GUID 4c7e1500000a0f91)\rZK16 (GUID 4c7e15000a120001)";
    EXPECT_EQ(Details(), (std::vector<std::string>{Message(100) + slowed}));
    EXPECT_NE(Message(72).find("at the end of the chain"), std::string::npos);
    ExpectQuitWithoutADocument();
}

// The trial's studio as it was, the VTR08 at the end of the chain: nothing runs slower than it could.
TEST_F(RoutaApp, TheTrialStudioWithItsSlowDeviceAtTheEndOfTheChainRuns) {
    startNetwork(fwsim::SimNetwork::fromScenarioText(TrialStudioWithItsVTR08At(10)));
    app = NewApp();
    Idle();
    EXPECT_TRUE(Alerts().empty());
    EXPECT_EQ(MadeDocuments().size(), 1u);
    EXPECT_EQ(app->ExitStatus(), 0);
}

// A slow device between two fast ones is named first, by its name, its model and its GUID; then the device behind
// it.
TEST_F(RoutaApp, ASlowTestDeviceBetweenTwoFastOnesIsNamed) {
    startNetwork(fwsim::SimNetwork::withComputerAnd(
        fwsim::TestNode{.guid = kGuidA},
        fwsim::TestNode{.guid = kGuidB, .speed = fwsim::Speed::S200, .modelName = "Slow Rack"},
        fwsim::TestNode{.guid = kGuidC}));
    app = NewApp();
    Idle();
    EXPECT_EQ(Alerts(), (std::vector<std::string>{Message(72) + "\rSlow Rack (GUID 4c7e150000000002)"}));
    EXPECT_EQ(Details(), (std::vector<std::string>{Message(100) + "\rTarn Test Node (GUID 4c7e150000000003)"}));
    // Each name is isolated in its line, so that a name in another script keeps its own direction there.
    ASSERT_EQ(platform::answerer::asked().size(), 1u);
    EXPECT_NE(platform::answerer::asked()[0].text.find("\r" + Isolated("Slow Rack") + " (GUID"), std::string::npos);
    EXPECT_EQ(app->ExitStatus(), kRoutaRefusedExitStatus);
    EXPECT_TRUE(MadeDocuments().empty());
}

// What slows the devices behind it is a node no plug-in drives, which the wrapper does not list: the refusal still
// names it first, by the model and the GUID its configuration ROM gives ("AP2"), then the devices it slows down, each
// by name and GUID.
TEST_F(RoutaApp, WhenWhatSlowsThemIsANodeNoPlugInDrivesTheRefusalNamesItByItsModelAndGuidFirst) {
    startNetwork(fwsim::SimNetwork::withComputerAnd(
        fwsim::TestNode{.guid = kGuidA, .modelName = "Front Rack"},
        fwsim::AsyncPortDevice{.guid = kGuidB, .speed = fwsim::Speed::S200},
        fwsim::TestNode{.guid = kGuidC, .modelName = "Back Rack"}));
    app = NewApp();
    Idle();
    EXPECT_EQ(Alerts(), (std::vector<std::string>{Message(72) + "\rAP2 (GUID 4c7e150000000002)"}));
    EXPECT_EQ(Details(), (std::vector<std::string>{Message(100) + "\rBack Rack (GUID 4c7e150000000003)"}));
    EXPECT_EQ(app->ExitStatus(), kRoutaRefusedExitStatus);
    EXPECT_TRUE(MadeDocuments().empty());
}

// The nine-device studio of S400 nodes, its VTR08 (whose link runs at S200) in the middle of the chain or at its
// end, on an S400 or an S200 node: only an S200 node in the middle slows the devices behind it.
TEST_F(RoutaApp, AVTR08SlowsTheStudioOnlyOnASlowNodeInTheMiddleOfTheChain) {
    struct Case {
        qsizetype place;
        int speed;
        std::vector<std::string> alerts;
    };
    const Case cases[] = {
        {4, 400, {}},
        {9, 400, {}},
        {4, 200, {Message(72) + "\rVTR08 (GUID 7a300800000b0001)"}},
        {9, 200, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("place " + std::to_string(c.place) + " at " + std::to_string(c.speed));
        routa_test::ForgetDocuments();
        platform::answerer::reset();
        startNetwork(fwsim::SimNetwork::fromScenarioText(tarn_test::studioWithItsVTR08At(TARN_ALL_S400_STUDIO_SCENARIO, c.place, c.speed)));
        app = NewApp();
        Idle();
        EXPECT_EQ(Alerts(), c.alerts);
        EXPECT_EQ(MadeDocuments().size(), c.alerts.empty() ? 1u : 0u);
        EXPECT_EQ(app->ExitStatus(), c.alerts.empty() ? 0 : kRoutaRefusedExitStatus);
        delete app;
        app = nullptr;
        VelmorTarn::releaseCMS();
    }
}

// Another program holds the network (the computer's stream device is open there): the start-up says so instead of
// the service's failure escaping the idle time, and the program quits, refused, without a document.
TEST_F(RoutaApp, ANetworkAnotherProgramHoldsIsSaidAndTheProgramQuitsWithoutADocument) {
    // The hand-off file the other program wrote, which the patchbay that ends leaves as it was.
    const std::string handOff = home() + "/Tarn/cmsave.tnc";
    std::filesystem::create_directories(home() + "/Tarn");
    std::ofstream(handOff) << "<handed on by the other program/>";
    StartOnEvenStudio();
    const tarn_test::NetworkHeldElsewhere other(m_plugInManager);
    ASSERT_TRUE(other.holds());
    EXPECT_NO_THROW(Idle());
    EXPECT_EQ(Alerts(), (std::vector<std::string>{Message(112)}));
    ExpectQuitWithoutADocument();
    delete app;
    app = nullptr;
    EXPECT_EQ(fileText(handOff), "<handed on by the other program/>");
}

// The computer's stream device refusing the service's start: another program holds the network only where the
// device would not open for another client's having it open; where it failed otherwise the alert gives the
// library's text for the enabler's code and what failed, with the status it answered. Either way the program quits
// refused, without a document.
struct StreamDeviceRefusal {
    const char* name;
    UInt32 selector;
    IOReturn status;
    std::string said;  // empty: message 112, that another program holds the network
};

class RoutaAppRefusedByTheStreamDevice : public RoutaApp, public testing::WithParamInterface<StreamDeviceRefusal> {};

TEST_P(RoutaAppRefusedByTheStreamDevice, SaysWhatRefusedItAndQuits) {
    StartOnEvenStudio();
    net().streamDevice().failSelector(GetParam().selector, GetParam().status);
    Idle();
    EXPECT_EQ(Alerts(), (std::vector<std::string>{GetParam().said.empty() ? Message(112) : GetParam().said}));
    ExpectQuitWithoutADocument();
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, RoutaAppRefusedByTheStreamDevice,
    testing::Values(StreamDeviceRefusal{"OpenedByAnotherClient", fwsim::streamdevice::kOpen, kIOReturnExclusiveAccess,
                                        ""},
                    StreamDeviceRefusal{"NotReadyToOpen", fwsim::streamdevice::kOpen, kIOReturnNotReady,
                                        "Error whilst communicating with streaming driver.\n Restart the computer.\n"
                                        "The computer's stream device could not be used: open answered 0xE00002D8."},
                    StreamDeviceRefusal{"UnableToSayWhoseItIs", fwsim::streamdevice::kGetMacGuid, kIOReturnError,
                                        "Error whilst communicating with streaming driver.\n Restart the computer.\n"
                                        "The computer's stream device could not be used: getMacGuid answered "
                                        "0xE00002BC."}),
    [](const testing::TestParamInfo<StreamDeviceRefusal>& param) { return std::string(param.param.name); });

// A patchbay that never held the network, from its start to its end as the program runs them (the service started
// at the first idle time, ended by the application's destructor), leaves every file of the network as it found it:
// the hand-off file another program wrote and the enabler's last-configuration pair. Another program holding the
// network refuses the start; a computer without FireWire starts with an empty document.
enum class NeverHeld { ByAnotherProgram, NoFireWire };

class RoutaAppNeverHoldingTheNetwork : public RoutaApp, public testing::WithParamInterface<NeverHeld> {};

TEST_P(RoutaAppNeverHoldingTheNetwork, LeavesTheNetworksFilesAsItFoundThem) {
    const tarn_test::NetworksFiles files(home());
    const std::map<std::string, std::string> left = files.write();
    std::optional<tarn_test::NetworkHeldElsewhere> other;
    if (GetParam() == NeverHeld::ByAnotherProgram) {
        StartOnEvenStudio();
        ASSERT_TRUE(other.emplace(m_plugInManager).holds());
    } else {
        app = NewApp();
    }
    EndSplashAndIdle();
    EXPECT_EQ(app->ExitStatus(), GetParam() == NeverHeld::ByAnotherProgram ? kRoutaRefusedExitStatus : 0);
    EXPECT_EQ(MadeDocuments().size(), GetParam() == NeverHeld::ByAnotherProgram ? 0u : 1u);
    delete app;
    app = nullptr;
    EXPECT_EQ(files.read(), left);
}

INSTANTIATE_TEST_SUITE_P(Causes, RoutaAppNeverHoldingTheNetwork,
                         testing::Values(NeverHeld::ByAnotherProgram, NeverHeld::NoFireWire),
                         [](const testing::TestParamInfo<NeverHeld>& param) {
                             return param.param == NeverHeld::ByAnotherProgram ? std::string("AnotherProgramHoldsIt")
                                                                               : std::string("NoFireWire");
                         });

TEST_F(RoutaApp, AStudioThatRunsAtItsSpeedEndsWithZero) {
    StartOnEvenStudio();
    Idle();
    EXPECT_TRUE(Alerts().empty());
    EXPECT_EQ(MadeDocuments().size(), 1u);
    EXPECT_EQ(app->ExitStatus(), 0);
}

TEST_F(RoutaApp, TheSpeedCheckAfterTheSplashEndedDeletesNoSplash) {
    startNetwork(fwsim::SimNetwork::withComputerAnd(fwsim::TestNode{.guid = kGuidA},
                                                    fwsim::TestNode{.guid = kGuidB, .speed = fwsim::Speed::S200},
                                                    fwsim::TestNode{.guid = kGuidC}));
    app = NewApp();
    pptest::ClickAt(app->GetSplash(), 20, 20);
    Idle();
    ASSERT_EQ(Alerts().size(), 1u);
    EXPECT_EQ(Alerts()[0].rfind(Message(72), 0), 0u) << Alerts()[0];
    EXPECT_EQ(app->GetState(), programState_Quitting);
    EXPECT_TRUE(MadeDocuments().empty());
}

TEST_F(RoutaApp, TheBandwidthIsTheIRMsFreeUnitsReadAgainOnRequest) {
    startNetwork(fwsim::SimNetwork::withComputerAnd(fwsim::TestNode{.guid = kGuidA}));
    net().irm().setPreallocated({}, 500);
    app = NewApp();
    EXPECT_EQ(Bandwidth(), 4915u) << "the whole bus before any reading";
    Idle();
    EXPECT_EQ(Bandwidth(), 4915u - 500u);
    net().irm().takeBandwidth(300);
    EXPECT_TRUE(app->ObeyCommand(cmd_CheckBandwidth, nullptr));
    EXPECT_EQ(Bandwidth(), 4915u - 800u);
}

TEST_F(RoutaApp, AFailedBandwidthReadingKeepsTheLastValue) {
    startNetwork(fwsim::SimNetwork::withComputerAnd(fwsim::TestNode{.guid = kGuidA}));
    app = NewApp();
    Idle();
    ASSERT_EQ(Bandwidth(), 4915u);
    net().irm().takeBandwidth(1000);
    net().faults().add(fwsim::FaultRule::timeout().at(kBandwidthAvailable).always());
    app->ObeyCommand(cmd_CheckBandwidth, nullptr);
    EXPECT_EQ(Bandwidth(), 4915u);
    net().faults().clear();
    app->ObeyCommand(cmd_CheckBandwidth, nullptr);
    EXPECT_EQ(Bandwidth(), 4915u - 1000u) << "the objects of the failed reading were given back";
}

// --- the manual ---

class RoutaManual : public RoutaApp {
protected:
    void SetUp() override {
        RoutaApp::SetUp();
        writeFile(std::string(kAppBundle) + "/Contents/Info.plist",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                  "<key>CFBundleExecutable</key><string>TarnRouta</string></dict></plist>\n");
        TestMainBundle::set(kAppBundle);
        StartOnEvenStudio();
    }
    void TearDown() override {
        TarnSetDesktopOpenerProgram("");
        TestMainBundle::set(nullptr);
        RoutaApp::TearDown();
    }
    void WriteManual(std::size_t index) {
        writeFile(std::string(kToolsFolder) + "/" + PatchbayManualNames()[index], "<html></html>");
    }
    std::vector<std::string> OpenedFiles() {
        std::vector<std::string> files;
        for (const TarnSentAppleEvent& e : TarnSentAppleEvents()) {
            EXPECT_EQ(e.eventClass, kCoreEventClass);
            EXPECT_EQ(e.eventID, kAEOpenDocuments);
            EXPECT_EQ(e.sendMode, kAENoReply | kAENeverInteract);
            OSType signature = 0;
            EXPECT_EQ(e.target.size(), sizeof signature);
            std::memcpy(&signature, e.target.data(), std::min(e.target.size(), sizeof signature));
            EXPECT_EQ(signature, FOUR_CHAR_CODE("MACS"));
            files.insert(files.end(), e.files.begin(), e.files.end());
        }
        return files;
    }
    std::string Manual(std::size_t index) {
        return hostPath(std::string(kToolsFolder) + "/" + PatchbayManualNames()[index]);
    }
};

TEST_F(RoutaManual, AnyItemOfTheHelpMenuOpensTheManual) {
    WriteManual(1);
    for (SInt32 item : {1, 7}) {
        SInt32 choice = (static_cast<SInt32>(kHMHelpMenuID) * 65536) | item;
        EXPECT_TRUE(app->ObeyCommand(-(item + 100), &choice));
    }
    EXPECT_TRUE(app->ObeyCommand(cmd_Manual, nullptr));
    EXPECT_EQ(OpenedFiles(), (std::vector<std::string>{Manual(1), Manual(1), Manual(1)}));
    EXPECT_EQ(TarnSysBeepCount(), 0u);
}

TEST_F(RoutaManual, TheManualIsChosenByLanguageWithEnglishAsFallback) {
    struct Case {
        SInt16 language;
        std::vector<std::size_t> present;
        std::size_t opened;
    };
    for (const Case& c : {Case{langGerman, {1, 2}, 2}, Case{langJapanese, {0, 1}, 0}, Case{langFrench, {1, 3}, 3},
                          Case{langGerman, {1}, 1}, Case{5, {1, 2}, 1}}) {
        for (std::size_t index : c.present) WriteManual(index);
        TarnForgetSentAppleEvents();
        TarnSetSystemScriptLanguage(c.language);
        app->OpenManual();
        EXPECT_EQ(OpenedFiles(), (std::vector<std::string>{Manual(c.opened)})) << c.language;
        for (std::size_t index : c.present) std::remove(Manual(index).c_str());
    }
}

TEST_F(RoutaManual, NoManualOnlyBeeps) {
    app->ObeyCommand(cmd_Manual, nullptr);
    EXPECT_TRUE(TarnSentAppleEvents().empty());
    EXPECT_EQ(TarnSysBeepCount(), 1u);
    EXPECT_TRUE(platform::answerer::asked().empty());
}

// Where no program opens documents the manual cannot be shown: the person is told so, and where the manual is.
TEST_F(RoutaManual, WithoutAnOpenerThePersonIsToldWhereTheManualIs) {
    WriteManual(1);
    TarnSetDesktopOpenerPresent(false);
    app->ObeyCommand(cmd_Manual, nullptr);
    TarnSetDesktopOpenerPresent(true);
    EXPECT_TRUE(TarnSentAppleEvents().empty());
    EXPECT_EQ(Alerts(), (std::vector<std::string>{Message(92) + "\r" + Manual(1)}));
    EXPECT_EQ(platform::answerer::asked()[0].icon, platform::AlertIcon::Caution);
    EXPECT_EQ(TarnSysBeepCount(), 0u);
}

// Where the desktop's opener runs but no program opens HTML (xdg-open ends with 3 or 4), the desktop tells the person,
// as the Finder does, that the manual could not be opened and where it is; the patchbay, which sent the event
// without asking for a reply, says nothing more.
TEST_F(RoutaManual, WhenNoProgramOpensTheManualTheDesktopTellsThePersonWhereItIs) {
    WriteManual(1);
    const std::string opener = root() + "/opener";
    TarnSetDesktopOpenerProgram(opener);
    for (int status : {3, 4, 0}) {
        std::ofstream(opener) << "#!/bin/sh\nexit " << status << "\n";
        ASSERT_EQ(chmod(opener.c_str(), 0700), 0);
        platform::answerer::reset();
        TarnForgetSentAppleEvents();
        app->ObeyCommand(cmd_Manual, nullptr);
        ASSERT_TRUE(TarnWaitForDesktopOpeners(60000));
        CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false);
        EXPECT_EQ(OpenedFiles(), (std::vector<std::string>{Manual(1)})) << status;
        if (status == 0) {
            EXPECT_TRUE(Alerts().empty()) << Alerts().front();
            continue;
        }
        ASSERT_EQ(Alerts(), (std::vector<std::string>{"The document \"" + PatchbayManualNames()[1] +
                                                      "\" could not be opened: no program on this computer opened it."}))
            << status;
        EXPECT_EQ(platform::answerer::asked()[0].detail, Manual(1));
    }
    EXPECT_EQ(TarnSysBeepCount(), 0u);
}

TEST_F(RoutaManual, TheMenuBarGivesTheHelpMenuTheManualItem) {
    app->MakeMenuBar();
    MenuRef help = nullptr;
    ASSERT_EQ(HMGetHelpMenu(&help, nullptr), noErr);
    Str255 text = {0};
    GetMenuItemText(help, CountMenuItems(help), text);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(text + 1), text[0]), kPatchbayManualItemText);
}

// --- the menu bar ---

class RoutaMenuBar : public RoutaApp {
protected:
    void SetUp() override {
        RoutaApp::SetUp();
        ASSERT_TRUE(RegisterRoutaMenus());
        StartOnEvenStudio();
        app->MakeMenuBar();
        TarnShowMenuBar();
        // The bar waits for the main window, which shows once the splash is gone.
        bar = pptest::ProgramMenuBar();
        ASSERT_NE(bar, nullptr);
    }
    void TearDown() override {
        TarnHideMenuBar();
        RoutaApp::TearDown();
    }
    // The shown item of the menu's title and the item's text; null when there is none.
    QAction* Item(const QString& menu, const QString& item) const {
        for (QAction* title : bar->actions()) {
            if (title->text() != menu || title->menu() == nullptr) continue;
            emit title->menu()->aboutToShow();
            for (QAction* action : title->menu()->actions())
                if (action->text() == item) return action;
        }
        return nullptr;
    }
    QMenuBar* bar = nullptr;
};

TEST_F(RoutaMenuBar, TheBarListsTheApplicationFileNetworkViewAndDeviceMenusWithTheirCommands) {
    QStringList titles;
    for (QAction* title : bar->actions()) titles << title->text();
    EXPECT_EQ(titles, (QStringList{"TarnRouta", "File", "Network", "View", "Device", "Help"}));
    struct Case {
        ResIDT menu;
        SInt16 item;
        const char* text;
        CommandT command;
        const char* keys;
    };
    const LMenuBar* menus = LMenuBar::GetCurrentMenuBar();
    for (const Case& c : {Case{MENU_Application, 1, "About TarnRouta…", cmd_About, ""},
                          Case{MENU_File, 1, "New", cmd_New, "Ctrl+N"},
                          Case{MENU_File, 2, "Open…", cmd_Open, "Ctrl+O"},
                          Case{MENU_File, 3, "Open Template…", cmd_OpenAsTemplate, ""},
                          Case{MENU_File, 5, "Close", cmd_Close, "Ctrl+W"},
                          Case{MENU_File, 6, "Save", cmd_Save, "Ctrl+S"},
                          Case{MENU_File, 7, "Save As…", cmd_SaveAs, ""},
                          Case{MENU_File, 8, "Save As Template…", cmd_TemplateSave, ""},
                          Case{MENU_File, 10, "Quit", cmd_Quit, "Ctrl+Q"},
                          Case{MENU_Network, 1, "Reload", cmd_RoutaReload, ""},
                          Case{MENU_Network, 2, "Apply", cmd_RoutaApply, ""},
                          Case{MENU_View, 1, "Audio", cmd_RoutaShowAudio, ""},
                          Case{MENU_View, 2, "MIDI", cmd_RoutaShowMIDI, ""},
                          Case{MENU_View, 3, "Word Clock", cmd_RoutaShowWordClock, ""},
                          Case{MENU_Device, 1, "Add Device…", FOUR_CHAR_CODE("Adnd"), ""},
                          Case{MENU_Device, 2, "Connected Plugs…", FOUR_CHAR_CODE("SLst"), ""},
                          Case{MENU_Device, 3, "Make Only Master", FOUR_CHAR_CODE("Mstr"), ""}}) {
        EXPECT_EQ(menus->FindCommand(c.menu, c.item), c.command) << c.text;
        const QMenu* shown = bar->findChild<QMenu*>(QStringLiteral("menu%1").arg(c.menu));
        ASSERT_NE(shown, nullptr) << c.text;
        const QAction* action = shown->actions().value(c.item - 1);
        ASSERT_NE(action, nullptr) << c.text;
        EXPECT_EQ(action->text(), QString::fromUtf8(c.text));
        EXPECT_EQ(action->shortcut(), QKeySequence(QString::fromLatin1(c.keys))) << c.text;
    }
}

// The target a chosen device box would be: it enables the commands it is given and records what it obeys.
class DeviceTarget : public LCommander {
public:
    DeviceTarget(LCommander* super, std::vector<CommandT> enabled) : LCommander(super), mEnabled(std::move(enabled)) {}
    bool ObeyCommand(CommandT command, void*) override {
        obeyed.push_back(command);
        return true;
    }
    void FindCommandStatus(CommandT command, bool& enabled, bool&, UInt16&, Str255) override {
        enabled = std::find(mEnabled.begin(), mEnabled.end(), command) != mEnabled.end();
    }
    std::vector<CommandT> obeyed;

private:
    std::vector<CommandT> mEnabled;
};

TEST_F(RoutaMenuBar, TheDeviceItemsTakeTheirStatesFromTheTargetAndSendItTheirCommands) {
    EndSplashAndIdle();
    const CommandT addDevice = FOUR_CHAR_CODE("Adnd");
    const CommandT plugList = FOUR_CHAR_CODE("SLst");
    const CommandT onlyMaster = FOUR_CHAR_CODE("Mstr");
    DeviceTarget target(app, {addDevice, onlyMaster});
    LCommander::SwitchTarget(&target);
    EXPECT_TRUE(Item("Device", "Add Device…")->isEnabled());
    EXPECT_FALSE(Item("Device", "Connected Plugs…")->isEnabled());
    EXPECT_TRUE(Item("Device", "Make Only Master")->isEnabled());
    Item("Device", "Add Device…")->trigger();
    Item("Device", "Make Only Master")->trigger();
    EXPECT_EQ(target.obeyed, (std::vector<CommandT>{addDevice, onlyMaster}));
    EXPECT_EQ(std::count(target.obeyed.begin(), target.obeyed.end(), plugList), 0);
    LCommander::SwitchTarget(app);
}

TEST_F(RoutaMenuBar, NewFromTheFileMenuReplacesTheDocumentByTheLiveNetworkUnconnected) {
    EndSplashAndIdle();
    Item("File", "New")->trigger();
    EXPECT_EQ(MadeDocuments(), (std::vector<MadeDocument>{{"", false, false}, {"", false, true}}));
    EXPECT_EQ(LDocument::sDocumentList.GetCount(), 1);
}

TEST_F(RoutaMenuBar, TheSplashDisablesTheMenusAndQuitFromTheFileMenuEndsTheProgram) {
    ASSERT_NE(Item("File", "Quit"), nullptr);
    LCommander::SwitchTarget(app->GetSplash());  // the splash is the front window
    EXPECT_FALSE(Item("File", "Quit")->isEnabled());
    EXPECT_FALSE(Item("File", "Open…")->isEnabled());
    EndSplashAndIdle();
    ASSERT_EQ(MadeDocuments().size(), 1u);
    EXPECT_TRUE(Item("File", "Open…")->isEnabled());
    EXPECT_TRUE(Item("File", "Open Template…")->isEnabled());
    QAction* quit = Item("File", "Quit");
    ASSERT_TRUE(quit->isEnabled());
    quit->trigger();
    EXPECT_EQ(app->GetState(), programState_Quitting);
    EXPECT_TRUE(platform::answerer::asked().empty());
}

TEST_F(RoutaMenuBar, QuitAsksAboutAModifiedDocumentAndCancelKeepsTheProgramRunning) {
    EndSplashAndIdle();
    LDocument* document = routa_test::FindDocument();
    ASSERT_NE(document, nullptr);
    document->SetModified(true);
    platform::answerer::reset();
    platform::answerer::queue(platform::Answer::button(2));  // Cancel
    Item("File", "Quit")->trigger();
    ASSERT_EQ(platform::answerer::asked().size(), 1u);
    EXPECT_EQ(platform::answerer::asked()[0].text, "Save the changes to \"untitled\" before quitting?");
    EXPECT_NE(app->GetState(), programState_Quitting);
    EXPECT_EQ(routa_test::FindDocument(), document);
    // Don't Save: the program quits.
    platform::answerer::queue(platform::Answer::button(1));
    Item("File", "Quit")->trigger();
    EXPECT_EQ(app->GetState(), programState_Quitting);
}

// The program's menus live in its document's window: closing the last document ends the program once it has asked
// about the changes (Cancel keeps both), at the next idle time; a document that New or Open puts in its place keeps
// it running.
TEST_F(RoutaMenuBar, ClosingTheOnlyDocumentAsksAboutItsChangesAndThenEndsTheProgram) {
    EndSplashAndIdle();
    LDocument* document = routa_test::FindDocument();
    ASSERT_NE(document, nullptr);
    document->SetModified(true);
    LCommander::SwitchTarget(document);
    platform::answerer::reset();
    platform::answerer::queue(platform::Answer::button(2));  // Cancel
    Item("File", "Close")->trigger();
    Idle();
    ASSERT_EQ(platform::answerer::asked().size(), 1u);
    EXPECT_EQ(platform::answerer::asked()[0].text, "Save the changes to \"untitled\" before closing?");
    EXPECT_EQ(routa_test::FindDocument(), document);
    EXPECT_NE(app->GetState(), programState_Quitting);
    platform::answerer::queue(platform::Answer::button(1));  // Don't Save
    Item("File", "Close")->trigger();
    EXPECT_EQ(routa_test::FindDocument(), nullptr);
    EXPECT_NE(app->GetState(), programState_Quitting) << "the program ended inside the document's close";
    Idle();
    EXPECT_EQ(app->GetState(), programState_Quitting);
    EXPECT_EQ(app->ExitStatus(), 0);
}

// A document that New or Open puts in the place of the closed one keeps the program running, and its window comes
// to the front with the keyboard at once, as the first one does once the splash has gone.
TEST_F(RoutaMenuBar, ADocumentThatNewOrOpenPutsInThePlaceOfTheClosedOneComesToTheFrontAndKeepsTheProgramRunning) {
    EndSplashAndIdle();
    FSSpec file = FileNamed("other.tnc");
    const std::function<void()> replacements[] = {[&] { Item("File", "New")->trigger(); },
                                                  [&] { app->OpenDocument(&file); }};
    for (const auto& replace : replacements) {
        replace();
        auto* document = dynamic_cast<LSingleDoc*>(routa_test::FindDocument());
        ASSERT_NE(document, nullptr);
        LWindow* window = document->GetWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->IsActive());
        EXPECT_EQ(LCommander::GetTarget(), window);
        Idle();
        EXPECT_NE(app->GetState(), programState_Quitting);
    }
    EXPECT_EQ(MadeDocuments().size(), 3u);
}

TEST_F(RoutaMenuBar, TheManualItemOfTheHelpMenuOpensTheManual) {
    QAction* manual = Item("Help", QString::fromStdString(kPatchbayManualItemText));
    ASSERT_NE(manual, nullptr);
    EndSplashAndIdle();
    TarnForgetSentAppleEvents();
    manual->trigger();
    EXPECT_EQ(TarnSysBeepCount(), 1u) << "no manual is installed: the program beeps";
}

}  // namespace
