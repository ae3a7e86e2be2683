// The judge of the demo's refusal of a studio's patch (DemoRefusal.h) on words written by hand, in the demo's lead-in
// and the preset tool's: it takes the refusal a studio owes, and no look-alike of it: an entry naming a device of the
// studio that no plug-in drives only at the first such entry and for that device; a rate refused only naming exactly
// the devices that cannot run at it, each keeping a rate of its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DemoRefusal.h"
#include "FileText.h"
#include "ScenarioStudio.h"

namespace tarn_test::studios {
namespace {

// The demo's own line before its refusal.
constexpr const char* kDemoName = "tarn_demo: ";

struct Case {
    const char* what;
    const char* leadIn;
    std::string said;  // after the lead-in and the file
    PatchRefusal refusal;
    bool owed;  // the studio owes that refusal: the judge finds no fault
};

void expectJudged(const GeneratedStudio& studio, const std::vector<Case>& cases) {
    const std::string file = "/home/person/studio.json";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string words = std::string("Tarn demo: the main job\n") + kDemoName + c.leadIn + file + ": " +
                                  c.said + "\n";
        const PatchRefusalVerdict verdict = judgePatchRefusal(studio, words, c.leadIn);
        EXPECT_EQ(verdict.refusal, c.refusal);
        EXPECT_EQ(verdict.file, file);
        EXPECT_EQ(verdict.faults.empty(), c.owed) << testing::PrintToString(verdict.faults);
    }
}

// The KSV "Stage Box" (the master), the host board no plug-in drives and a QD4; the patch's fourth connection (its
// last in the demo's order) comes from the host board.
TEST(DemoRefusal, AnEntryNamingADeviceNoPlugInDrivesIsOwedAtTheFirstSuchEntryForThatDeviceAlone) {
    const GeneratedStudio studio =
        studioOfScenario(fileText(std::string(TARN_REFUSED_STUDIOS_DIR) + "/patch-names-a-host-board.json"));
    const std::string none = "no device a plug-in recognised has the GUID ";
    const std::vector<Case> cases = {
        {"the host board, at its entry", kDemoRefusesThePatch,
         "patch.connections[3].from.device: " + none + "0x4C7E150B70D31002", PatchRefusal::DeviceWithoutPlugIn, true},
        {"the same in the preset tool's words", kPresetToolRefuses,
         "patch.connections[3].from.device: " + none + "0x4C7E150B70D31002", PatchRefusal::DeviceWithoutPlugIn, true},
        {"the QD4, which a plug-in drives, at its own entry", kDemoRefusesThePatch,
         "patch.connections[1].to.device: " + none + "0x4C7E150D40D31003", PatchRefusal::DeviceWithoutPlugIn, false},
        {"the QD4's GUID at the host board's entry", kDemoRefusesThePatch,
         "patch.connections[3].from.device: " + none + "0x4C7E150D40D31003", PatchRefusal::DeviceWithoutPlugIn, false},
        {"a GUID the studio's file does not hold", kDemoRefusesThePatch,
         "patch.connections[3].from.device: " + none + "0x4C7E150B70D3FFFF", PatchRefusal::DeviceWithoutPlugIn, false},
        {"the entry's other end, the computer", kDemoRefusesThePatch,
         "patch.connections[3].to.device: " + none + "0x4C7E150B70D31002", PatchRefusal::DeviceWithoutPlugIn, false},
        {"the master, which a plug-in drives", kDemoRefusesThePatch,
         "patch.clockMaster: " + none + "0x4C7E150B70D31002", PatchRefusal::DeviceWithoutPlugIn, false},
    };
    expectJudged(studio, cases);
}

// The post-production suite at 88.2 kHz, which "Cue MIDI" (a KSV in its MIDI-interface layout), the ZK16 in its ZK8
// position and the VTR08 cannot run at, each keeping 48 kHz.
TEST(DemoRefusal, ARateIsOwedNamingExactlyTheDevicesThatCannotRunAtItEachKeepingARateOfItsOwn) {
    const GeneratedStudio studio =
        studioOfScenario(fileText(std::string(TARN_KEPT_STUDIOS_DIR) + "/post-production-at-88200.json"));
    const std::string cue = "Cue MIDI (0x4C7E15F000088003) cannot run at 88200 Hz and runs at ";
    const std::string zk8 = "ZK16 (0x4C7E15000A128001) cannot run at 88200 Hz and runs at ";
    const std::string vtr = "VTR08 (0x7A30080000088001) cannot run at 88200 Hz and runs at ";
    const std::vector<Case> cases = {
        {"the three", kDemoRefusesThePatch, "patch.rate: " + cue + "48000 Hz; " + zk8 + "48000 Hz; " + vtr + "44100 Hz",
         PatchRefusal::Rate, true},
        {"the three in the preset tool's words", kPresetToolRefuses,
         "patch.rate: " + zk8 + "48000 Hz; " + vtr + "48000 Hz; " + cue + "48000 Hz", PatchRefusal::Rate, true},
        {"one left out", kDemoRefusesThePatch, "patch.rate: " + cue + "48000 Hz; " + zk8 + "48000 Hz",
         PatchRefusal::Rate, false},
        {"one keeping a rate not its own", kDemoRefusesThePatch,
         "patch.rate: " + cue + "48000 Hz; " + zk8 + "96000 Hz; " + vtr + "48000 Hz", PatchRefusal::Rate, false},
        {"one named that runs at it", kDemoRefusesThePatch,
         "patch.rate: " + cue + "48000 Hz; " + zk8 + "48000 Hz; " + vtr + "48000 Hz; "
         "Foley Booth (0x4C7E15F000088002) cannot run at 88200 Hz and runs at 48000 Hz",
         PatchRefusal::Rate, false},
        {"one named by a name it does not show", kDemoRefusesThePatch,
         "patch.rate: " + cue + "48000 Hz; " + zk8 + "48000 Hz; "
         "Tape Deck (0x7A30080000088001) cannot run at 88200 Hz and runs at 48000 Hz",
         PatchRefusal::Rate, false},
        {"words that name no device", kDemoRefusesThePatch,
         "patch.rate: " + cue + "48000 Hz; " + zk8 + "48000 Hz; " + vtr + "48000 Hz; and more", PatchRefusal::Rate,
         false},
        {"the patch refused elsewhere, the rate let through", kDemoRefusesThePatch,
         "patch.connections[0].from.device: no device a plug-in recognised has the GUID 0x4C7E15F000088001",
         PatchRefusal::DeviceWithoutPlugIn, false},
    };
    expectJudged(studio, cases);
}

// The rehearsal room, whose devices are named with a line break ("Line" and "Two", a KSV in its MIDI-interface
// layout), a tab ("Tab", "Desk", a test device) and spaces only (a studio KSV), patched at 88.2 kHz, which the KSV
// "Line" "Two" alone cannot run at: each name is read whole, and a name cut where its line breaks is not taken.
TEST(DemoRefusal, NamesHoldingALineBreakATabOrSpacesOnlyAreReadWhole) {
    GeneratedStudio studio = studioOfScenario(
        fileText(std::string(TARN_KEPT_STUDIOS_DIR) + "/names-with-a-line-break-a-tab-and-spaces.json"));
    studio.patch.rate = 88200;
    const std::string lineTwo = "Line\nTwo (0x4C7E15F000158002) cannot run at 88200 Hz and runs at ";
    const std::vector<Case> cases = {
        {"the KSV \"Line\" \"Two\"", kDemoRefusesThePatch, "patch.rate: " + lineTwo + "48000 Hz", PatchRefusal::Rate,
         true},
        {"the same, more said on the next line", kDemoRefusesThePatch,
         "patch.rate: " + lineTwo + "48000 Hz\nthe demo took back nothing", PatchRefusal::Rate, true},
        {"its name cut where its line breaks", kDemoRefusesThePatch,
         "patch.rate: Line (0x4C7E15F000158002) cannot run at 88200 Hz and runs at 48000 Hz", PatchRefusal::Rate,
         false},
        {"the test device \"Tab\" \"Desk\", which runs at it, named too", kDemoRefusesThePatch,
         "patch.rate: " + lineTwo + "48000 Hz; Tab\tDesk (0x4C7E150000158101) cannot run at 88200 Hz and runs at "
         "48000 Hz",
         PatchRefusal::Rate, false},
    };
    expectJudged(studio, cases);

    // A refusal for want of room names the device whose streams found none, whatever its name holds.
    const std::string noRoom = "code 1005 (Insufficient isochronous channels or bus bandwidth. The bus has no room "
                               "left for the streams of ";
    for (const char* named : {"Line\nTwo (4c7e15f000158002)", "Tab\tDesk (4c7e150000158101)",
                              "   (4c7e15f000158003)", "\"   \" (4c7e15f000158003)"}) {
        EXPECT_TRUE(everyRoomRefusalNamesADevice("a -> b: " + noRoom + named + ".)\n")) << named;
    }
    EXPECT_FALSE(everyRoomRefusalNamesADevice("a -> b: code 1005 (Insufficient isochronous channels or bus "
                                              "bandwidth.)\nLine\nTwo (4c7e15f000158002).)\n"));
}

}  // namespace
}  // namespace tarn_test::studios
