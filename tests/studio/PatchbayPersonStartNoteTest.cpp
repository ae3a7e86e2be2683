// The patchbay started, under a private Xvfb with only the X server's XTEST mouse and keys, on a computer with a
// second FireWire interface: it starts with the note naming the devices there, which it does not manage. The person
// acknowledges the note with Return and, as soon as the document's window shows, presses Ctrl+O with no click on it:
// the Open dialog comes, as command keys work once a dialog closes (README.md, step 6). The splash gave way to the
// note, as it does to any message, and does not come back over the document. Escape leaves it, and the document stays the untitled one of the live network. Screenshots
// stay in person-run/PatchbayStartNote.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>

#include "PatchbayPerson.h"

namespace fs = std::filesystem;
using namespace studiotest;

namespace {

// Two test nodes and a QD4 on the first interface, which the patchbay manages; a ZK16 on a second one.
constexpr const char* kTwoInterfaces = R"({ "name": "Two interfaces", "controllers": [ {
  "computer": { "guid": "0x000A270000000001", "speed": 400, "maxRec": 10 },
  "nodes": [
    { "model": "testnode", "guid": "0x4C7E150000000001", "params": { "modelName": "Tarn Test Node A" } },
    { "model": "testnode", "guid": "0x4C7E150000000002", "params": { "modelName": "Tarn Test Node B" } },
    { "model": "hb7", "guid": "0x4C7E1500000000D4", "params": { "profile": "qd4" } } ] }, {
  "computer": { "guid": "0x000A2700000000C2", "speed": 400, "maxRec": 10 },
  "nodes": [
    { "model": "hb7", "guid": "0x4C7E15000C120001", "params": { "profile": "zk16" } } ] } ] })";

constexpr const char* kNotManaged = "These devices on another FireWire interface are not managed";

TEST(PatchbayStartNote, CtrlOWorksAtOnceAfterTheNoteTheSplashGone) {
    if (Xvfb::program().empty()) GTEST_SKIP() << "Xvfb is not installed (`make deps` installs it): no run under X";
    // The scenario beside the run's own folder, which the session empties as it opens.
    fs::create_directories(TARN_PERSON_ARTIFACTS);
    const std::string scenario = std::string(TARN_PERSON_ARTIFACTS) + "/two-interfaces.json";
    std::ofstream(scenario) << kTwoInterfaces;
    PatchbayPerson person(std::string(TARN_PERSON_ARTIFACTS) + "/PatchbayStartNote");

    bool noted = false;
    bool splashShowed = false;
    std::optional<XWindow> opener;
    bool openerGone = false;
    const auto isSplash = [&](const XWindow& w) { return person.hasLayoutSize(w, person.panes().splash); };
    const std::string started = person.start(scenario, 3, {}, [&](const XWindow& note) {
        noted = true;
        // The document's window comes once the patchbay has read the network; Ctrl+O at once, to whichever window
        // has the keyboard now, no click given.
        const XWindow document = person.x().waitForWindow(
            [&](const XWindow& w) { return w.pid == person.routaPid() && w.title.rfind("untitled", 0) == 0; },
            kStartMs);
        if (document.id == 0 || !person.x().shown(document, kWindowMs)) return;
        splashShowed = person.windowOf(person.routaPid(), isSplash).has_value();
        person.x().pressKeys({kKeyControl, 'o'});
        const XWindow shown = person.x().waitForWindow(
            [&](const XWindow& w) {
                return w.pid == person.routaPid() && !w.popup && w.id != note.id && w.title.rfind("untitled", 0) != 0 &&
                       !isSplash(w) && !person.isNote(w);
            },
            kWindowMs);
        if (shown.id == 0) return;
        opener = shown;
        person.screenshot("open-dialog");
        person.x().typeKey(kKeyEscape);
        openerGone = person.gone(shown);
    });
    if (!started.empty()) std::cout << person.failureReport();
    ASSERT_EQ(started, "");
    ASSERT_TRUE(noted) << "the patchbay gave no note as it started";
    EXPECT_TRUE(person.saidByRouta(kNotManaged)) << "the note was another";
    EXPECT_FALSE(splashShowed) << "the splash showed over the document after the note";
    ASSERT_TRUE(opener.has_value()) << "Ctrl+O right after the note brought no Open dialog:\n" << person.failureReport();
    EXPECT_TRUE(openerGone) << "Escape did not leave the Open dialog";
    // The document is still the live network's, untitled.
    EXPECT_EQ(person.mainWindow().title.rfind("untitled", 0), 0u) << person.mainWindow().title;
    EXPECT_EQ(person.devicesOf(Configuration::of(person.readBack())), person.m_studio);
    EXPECT_EQ(person.quitRouta(), "");
}

}  // namespace
