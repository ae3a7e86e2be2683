// The patchbay as a person works it on a studio of pairs (two ZK16 cards, two KSVs, a WV9, a VTR08 at S200 at the
// end of the chain), under a private Xvfb with only the X server's XTEST mouse and keys: the fresh document titled
// "untitled", unmarked, and saved; the first card's output connected to the second card's input through the plug
// selectors, both selectors closed with Escape, the first card made the only word-clock master from the Device menu,
// Apply, and then a click on a KSV's OUT: its plug selector opens and the patchbay goes on running, the saved
// document and the network's read-back holding the connection; the document saved under another name, the first
// file opened again and saved once more: the same file, byte for byte, its second card still named "ZK16 2"; and
// the file it came from opened once more in its place; saved as a template and opened as one, with the note saying
// why Save and Save As wait for Apply, Apply, and the document marked changed and saved as a configuration.
// Screenshots of each step stay in person-run/PatchbayPairs.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "NodeViewIds.h"
#include "PPTypes.h"
#include "PatchbaySteps.h"
#include "RoutaAppCommands.h"

using namespace studiotest;

namespace {

using ByColour = std::map<std::uint32_t, std::string>;

const std::string kFirstCard = "4c7e15000c120001";
const std::string kSecondCard = "4c7e15000c120002";
const std::string kKSV = "4c7e15f0000c0102";

class PatchbayPairs : public PatchbaySteps<PatchbayPairs> {
public:
    static std::string scenario() { return TARN_PAIRS_STUDIO_SCENARIO; }
    static constexpr std::size_t kFewestDevices = 6;

protected:
    std::string first() { return person().home() + "/pairs.tnc"; }
    // The audio connections from one device to the other (the clock cable between them does not count).
    static std::size_t audioLinks(const Configuration& configuration, const std::pair<std::string, std::string>& link) {
        const auto audio = configuration.deviceLinksOfType.find("audio");
        return audio != configuration.deviceLinksOfType.end() ? audio->second.count(link) : 0;
    }
    std::string path(const std::string& name) { return person().home() + "/" + name; }

    // The box of the device, scrolled into view from the panel's top or its end.
    std::optional<NodeBox> boxOf(const std::string& guid) { return person().scrollToBox(s_byColour, guid); }

    static inline ByColour s_byColour;
    static inline bool s_applied = false;  // the connection applied, the document saved as "pairs.tnc"
    static inline bool s_savedAgain = false;  // "pairs.tnc" opened again and saved as "again.tnc"
    static inline bool s_openedAgain = false;  // "pairs.tnc" opened after the document was saved as "again.tnc"
};

TEST_F(PatchbayPairs, OpensAnUnchangedUntitledDocumentAndSavesIt) {
    EXPECT_EQ(person().mainWindow().title, "untitled") << "the fresh document is marked changed";
    ASSERT_TRUE(person().save(first())) << "Ctrl+S wrote no document:\n" << person().windowList();
    s_byColour = PatchbayPerson::devicesByColour(first());
    ASSERT_EQ(s_byColour.size(), person().m_studio.size() + 1) << "the devices do not each have a colour of their own";
    // The window takes the file's name once the file is written, as the X server then shows it.
    person().x().waitUntil([&] { return person().mainWindow().title == "pairs.tnc"; }, kApplyMs);
    EXPECT_EQ(person().mainWindow().title, "pairs.tnc");
    shot("saved");
}

// The steps, as a person met them: a cable made with the plug selectors, the selectors closed, the only
// master made, Apply, and a click on another box's OUT.
TEST_F(PatchbayPairs, AnOUTClickAfterApplyingACableMadeWithTheSelectorsOpensItsSelector) {
    NEEDS(!s_byColour.empty(), "OpensAnUnchangedUntitledDocumentAndSavesIt");
    std::optional<NodeBox> from = boxOf(kFirstCard);
    ASSERT_TRUE(from.has_value()) << "the first card's box does not show";
    std::optional<NodeBox> to = person().boxOf(s_byColour, kSecondCard);
    ASSERT_TRUE(to.has_value()) << "the second card's box does not show beside the first's";
    const std::optional<PatchbayPerson::PlugSelectors> opened = person().connectThroughSelectors(*from, *to, "cable");
    ASSERT_TRUE(opened.has_value()) << person().windowList();
    // Escape twice: the front selector, then the other.
    for (const XWindow& selector : {opened->input, opened->output}) {
        ASSERT_TRUE(person().activateMain());
        person().x().typeKey(kKeyEscape);
        ASSERT_TRUE(person().gone(selector)) << "Escape did not close the plug selector in front";
    }
    ASSERT_TRUE(person().selectors().empty());

    // The first card chosen by a click on its body, made the only word-clock master from the Device menu.
    from = boxOf(kFirstCard);
    ASSERT_TRUE(from.has_value());
    const PaneBox body = person().panes().freeBodySpot(*from);
    person().clickIn(body.centreX(), body.centreY());
    ASSERT_TRUE(person().chooseMenuItem(nodeview::cmd_Master)) << person().windowList();
    shot("made-master");

    // Apply: the document it hands over holds the cable, and so does the enabler's read-back of the network.
    const auto fromTo = std::pair{kFirstCard, kSecondCard};
    const std::size_t before = person().writesSoFar();
    const XImage now = person().picture();
    const PaneBox apply = person().mainPane(now, PatchbayPanes::applyButton());
    person().clickIn(apply.centreX(), apply.centreY());
    ASSERT_TRUE(person().handOffSays(
        before, [&](const Configuration& network) { return audioLinks(network, fromTo) != 0; }, kApplyMs))
        << "Apply handed no document with the audio cable over";
    ASSERT_TRUE(person().x().waitUntil(
        [&] { return !person().windowOf(person().routaPid(), PatchbayPerson::isWorking); }, kWindowMs))
        << "the Working window stays";
    ASSERT_TRUE(person().settle("Apply"));
    EXPECT_EQ(person().toldByRouta(m_since), std::vector<std::string>{}) << "Apply told the person something";
    EXPECT_EQ(audioLinks(Configuration::of(person().readBack()), fromTo), 1u)
        << "the network read back after Apply lost the audio cable";
    shot("applied");

    // A KSV's OUT: its selector opens, and the patchbay is still there.
    const std::optional<NodeBox> ksv = boxOf(kKSV);
    ASSERT_TRUE(ksv.has_value()) << "the KSV's box does not show";
    person().clickInBox(*ksv, nodeview::kOutputArea);
    const std::optional<XWindow> selector =
        person().newWindow([&](const XWindow& w) { return person().isSelector(w); });
    ASSERT_TRUE(person().routa()->running()) << "the patchbay ended at the click on the KSV's OUT:\n"
                                             << readFile(person().journal());
    ASSERT_TRUE(selector.has_value()) << "a click on the KSV's OUT opened no plug selector:\n" << person().windowList();
    shot("ksv-selector");
    ASSERT_TRUE(person().activateMain());
    person().x().typeKey(kKeyEscape);
    ASSERT_TRUE(person().gone(*selector));

    // What the files say: the saved document holds the cable.
    ASSERT_TRUE(person().save(first())) << "Ctrl+S did not write the applied document";
    EXPECT_EQ(audioLinks(Configuration::of(first()), fromTo), 1u) << "the saved document lost the audio cable";
    EXPECT_TRUE(person().routa()->running());
    s_applied = true;
}

// Saved under another name, the first file opened again and saved once more: the same file, its second card
// numbered once.
TEST_F(PatchbayPairs, ADocumentOpenedAndSavedAgainIsTheSameFile) {
    NEEDS(s_applied, "AnOUTClickAfterApplyingACableMadeWithTheSelectorsOpensItsSelector");
    ASSERT_TRUE(person().saveThroughDialog([&] { person().chooseMenuItem(cmd_SaveAs); }, path("other.tnc")))
        << "File > Save As... wrote no document:\n" << person().windowList();
    ASSERT_TRUE(person().openFile(first())) << "Ctrl+O opened no file dialog, or it stayed:\n" << person().windowList();
    // The opened document's window takes the place of the one before.
    const XWindow opened = person().x().waitForWindow(
        [&](const XWindow& w) { return w.pid == person().routaPid() && !w.popup && w.title == "pairs.tnc"; }, kStartMs);
    ASSERT_NE(opened.id, 0u) << "the opened document is not titled with its file:\n" << person().windowList();
    person().takeAsMainWindow(opened);
    ASSERT_TRUE(person().saveThroughDialog([&] { person().chooseMenuItem(cmd_SaveAs); }, path("again.tnc")))
        << "File > Save As... wrote no document:\n" << person().windowList();
    EXPECT_EQ(Configuration::of(path("again.tnc")).models.at(kSecondCard), "ZK16 2");
    EXPECT_TRUE(readFile(path("again.tnc")) == readFile(first())) << "the file changed on its way round";
    EXPECT_TRUE(person().routa()->running());
    s_savedAgain = true;
}

// The document is the file it was saved as: the file it came from, open no more, opens again with Ctrl+O in its
// place, titled with its name.
TEST_F(PatchbayPairs, TheFileADocumentCameFromOpensAgainAfterItWasSavedAsAnother) {
    NEEDS(s_savedAgain, "ADocumentOpenedAndSavedAgainIsTheSameFile");
    ASSERT_EQ(person().mainWindow().title, "again.tnc");
    ASSERT_TRUE(person().openFile(first())) << "Ctrl+O opened no file dialog, or it stayed:\n" << person().windowList();
    const XWindow opened = person().x().waitForWindow(
        [&](const XWindow& w) { return w.pid == person().routaPid() && !w.popup && w.title == "pairs.tnc"; }, kStartMs);
    shot("opened-again");
    ASSERT_NE(opened.id, 0u) << "the file the document came from did not open:\n" << person().windowList();
    person().takeAsMainWindow(opened);
    EXPECT_EQ(person().toldByRouta(m_since), std::vector<std::string>{}) << "the open told the person something";
    EXPECT_TRUE(person().routa()->running());
    s_openedAgain = true;
}

// The document saved as a template and opened as one: a note says, as it opens, that Apply finds its devices on
// the network and that Save and Save As wait until then (they are greyed; the template save is offered). Apply
// finds them: the document, now the network's, is marked changed ("untitled*"), and Save keeps it as a
// configuration naming the devices it found.
TEST_F(PatchbayPairs, ATemplateOpensSayingWhySaveWaitsForApplyAndIsMarkedOnceApplyFoundItsDevices) {
    NEEDS(s_openedAgain, "TheFileADocumentCameFromOpensAgainAfterItWasSavedAsAnother");
    // The document as it opened, titled and unchanged: Save is greyed and Save As offered.
    const std::vector<std::uint32_t> saveGreyed = person().menuItemLook(cmd_Save);
    const std::vector<std::uint32_t> saveAsOffered = person().menuItemLook(cmd_SaveAs);
    ASSERT_FALSE(saveGreyed.empty() || saveAsOffered.empty());
    ASSERT_TRUE(person().saveThroughDialog([&] { person().chooseMenuItem(cmd_TemplateSave); }, path("pairs.tnx")))
        << "File > Save As Template... wrote no template:\n" << person().windowList();
    const std::size_t beforeOpen = person().journalLines();
    ASSERT_TRUE(person().openThroughDialog([&] { person().chooseMenuItem(cmd_OpenAsTemplate); }, path("pairs.tnx")))
        << "File > Open Template... opened no file dialog, or it stayed:\n" << person().windowList();
    const std::optional<XWindow> note = person().newWindow([&](const XWindow& w) { return person().isNote(w); });
    shot("template-note");
    ASSERT_TRUE(note.has_value()) << "no note as the template opened:\n" << person().windowList();
    const std::vector<std::string> told = person().toldByRouta(beforeOpen);
    ASSERT_EQ(told.size(), 1u) << testing::PrintToString(told);
    EXPECT_NE(told[0].find("comes from a template: Apply finds its devices on the network"), std::string::npos)
        << told[0];
    EXPECT_NE(told[0].find("Save and Save As wait"), std::string::npos) << told[0];
    ASSERT_TRUE(person().activate(*note));
    person().x().typeKey(kKeyReturn);
    ASSERT_TRUE(person().gone(*note)) << "Return did not acknowledge the note";
    const XWindow opened = person().x().waitForWindow(
        [&](const XWindow& w) { return w.pid == person().routaPid() && !w.popup && w.title == "untitled"; }, kStartMs);
    ASSERT_NE(opened.id, 0u) << "the template did not open untitled:\n" << person().windowList();
    person().takeAsMainWindow(opened);
    shot("template-opened");
    EXPECT_TRUE(person().menuItemLook(cmd_Save) == saveGreyed) << "Save is offered for the template";
    EXPECT_TRUE(person().menuItemLook(cmd_SaveAs) != saveAsOffered) << "Save As is offered for the template";

    // Apply finds the template's devices on the network.
    const std::size_t before = person().writesSoFar();
    person().clickApply();
    ASSERT_TRUE(person().handOffSays(
        before, [&](const Configuration& network) { return !network.devices.empty(); }, kApplyMs))
        << "Apply read no network back";
    ASSERT_TRUE(person().x().waitUntil(
        [&] { return !person().windowOf(person().routaPid(), PatchbayPerson::isWorking); }, kWindowMs))
        << "the Working window stays";
    ASSERT_TRUE(person().settle("Apply"));
    EXPECT_EQ(person().toldByRouta(beforeOpen + 1), std::vector<std::string>{}) << "Apply told the person something";
    ASSERT_TRUE(person().x().waitUntil([&] { return person().mainWindow().title == "untitled*"; }, kWindowMs))
        << "the document Apply changed is not marked: " << person().mainWindow().title;
    shot("template-applied");
    EXPECT_TRUE(person().menuItemLook(cmd_SaveAs) == saveAsOffered) << "Save As is not offered after Apply";

    // Ctrl+S keeps it as a configuration of the devices Apply found.
    ASSERT_TRUE(person().save(path("found.tnc"))) << "Ctrl+S wrote no document:\n" << person().windowList();
    EXPECT_EQ(person().devicesOf(Configuration::of(path("found.tnc"))), person().m_studio);
    EXPECT_TRUE(person().x().waitUntil([&] { return person().mainWindow().title == "found.tnc"; }, kWindowMs))
        << person().mainWindow().title;
}

}  // namespace
