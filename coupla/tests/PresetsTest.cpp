// The presets of a temporary preset folder: how they are listed, loading one as a template, the check mark and
// the disabled "Load" of the preset the live configuration came from, and the one description window.
#include <algorithm>
#include <filesystem>

#include <QTextBrowser>
#include <QUrl>

#include "MainMenuFixture.h"
#include "Preferences.h"
#include "PresetPopupMenu.h"

namespace tarn_test {
namespace {

// This is the path as the application names it. Code that touches the disk directly, such as the
// removal of the folder or the check of a description's URL, must pass it through hostPath first.
const std::string kPresetFolder = "/Library/Application Support/Tarn/Presets";

// Both values go into the XML unescaped, so a name holding "&" or "<" would make the document
// malformed. The name is a menu title such as "band", without ".tnx".
std::string presetDocument(const std::string& multidevice, const std::string& name) {
    return "<Preset><Multidevice>" + multidevice + "</Multidevice><PresetName>" + name + "</PresetName></Preset>";
}

class Presets : public MainMenuFixture {
protected:
    // The folder is filled here, before a test calls build(), because the menu lists what it finds
    // at that moment.
    Presets() {
        // The mixed case tells the sort orders apart: by byte value "Studio A" and "Zeta" would
        // come before "band". The dot inside "live.mix" shows that only the last suffix is dropped
        // from a title.
        for (const char* name : {"Studio A", "band", "Zeta", "live.mix"}) {
            writeFile(kPresetFolder + "/" + name + ".tnx", configurationText(name));
            writeFile(kPresetFolder + "/" + name + ".html", std::string("<p>About ") + name + "</p>");
        }
        writeFile(kPresetFolder + "/notes.txt", "not a preset");
        writeFile(kPresetFolder + "/old.tnc", configurationText("configuration"));
        // A folder with the preset suffix is listed too, so four preset files give five entries.
        makeFolder(kPresetFolder + "/pack.tnx");
    }
    std::vector<std::string> titles() const {
        std::vector<std::string> found;
        for (const QAction* action : mainMenu->presetMenu()->actions()) found.push_back(action->text().toStdString());
        return found;
    }
    // Gives null for a title that is not listed. Callers use the result unchecked, so the title
    // must match the entry's text exactly, case included.
    PresetPopupMenu* preset(const std::string& title) const {
        for (const QAction* action : mainMenu->presetMenu()->actions())
            if (action->text().toStdString() == title) return qobject_cast<PresetPopupMenu*>(action->menu());
        return nullptr;
    }
    // The File menu opening, then each preset's submenu: the checked titles and the presets whose Load is off.
    std::pair<std::vector<std::string>, std::vector<std::string>> openMenus() const {
        // Directly connected slots run before emit returns, so the check marks must be read after
        // this signal; no menu has to appear on screen.
        emit mainMenu->fileMenu()->aboutToShow();
        std::vector<std::string> checked;
        std::vector<std::string> loadOff;
        for (const QAction* action : mainMenu->presetMenu()->actions()) {
            if (action->isChecked()) checked.push_back(action->text().toStdString());
            auto* submenu = qobject_cast<PresetPopupMenu*>(action->menu());
            emit submenu->aboutToShow();
            if (!submenu->loadAction()->isEnabled()) loadOff.push_back(action->text().toStdString());
        }
        return {checked, loadOff};
    }
    // Loads the preset through its "Load", the service leaving the given metadata on the bus.
    void loadPreset(const std::string& title, const std::string& metadata) {
        deviceA->connectedOverride = true;
        deviceA->connected = true;
        // Without this, a second load in the same test, "band" and then "Zeta", would leave both
        // documents on the bus.
        bus0->metadata.items.clear();
        bus0->metadata.add(metadata, CTarnBusContainer::c_applicationID);
        preset(title)->loadAction()->trigger();
    }
};

TEST_F(Presets, AreListedOnceByNameIgnoringCaseWithTheirTitles) {
    build();
    EXPECT_EQ(titles(), (std::vector<std::string>{"band", "live.mix", "pack", "Studio A", "Zeta"}));
    // "pack" has no .html file beside it, yet it must offer "Properties..." like the rest.
    for (const std::string& title : titles())
        EXPECT_EQ(entriesOf(preset(title)), (std::vector<std::string>{"Load", "Properties..."})) << title;
    EXPECT_EQ(mainMenu->presetMap().size(), 5u);
    // The map's key is the whole file name, while the title shown for it is "live.mix".
    EXPECT_EQ(mainMenu->presetMap().count("live.mix.tnx"), 1u);
    // A preset added while the application runs waits for the next start.
    writeFile(kPresetFolder + "/added.tnx", configurationText("template"));
    emit mainMenu->fileMenu()->aboutToShow();
    EXPECT_EQ(titles().size(), 5u);
}

TEST_F(Presets, ATitleIsShownAsItsFileNamesIt) {
    // Qt would read "&" as the mark of a mnemonic and draw "R&B" as "RB" with B underlined.
    writeFile(kPresetFolder + "/R&B 리듬.tnx", configurationText("R&B"));
    build();
    std::vector<std::string> shown;
    // With no icon text set, Qt derives it from the text by resolving the mnemonic marks: "R&&B"
    // gives "R&B", but a bare "R&B" would give "RB". Comparing text() would not show what the user
    // sees.
    for (const QAction* action : mainMenu->presetMenu()->actions()) shown.push_back(action->iconText().toStdString());
    EXPECT_NE(std::find(shown.begin(), shown.end(), "R&B 리듬"), shown.end());
    EXPECT_EQ(mainMenu->presetMap().count("R&B 리듬.tnx"), 1u);
}

TEST_F(Presets, AMissingFolderGivesAnEmptySubmenu) {
    std::filesystem::remove_all(hostPath(kPresetFolder));
    build();
    EXPECT_TRUE(titles().empty());
    const std::vector<std::string> file = entriesOf(mainMenu->fileMenu());
    EXPECT_NE(std::find(file.begin(), file.end(), "Preset configurations"), file.end());
}

TEST_F(Presets, LoadingOneAppliesItAsATemplateAndLeavesTheFileDialogsAlone) {
    build();
    startLogging();
    loadPreset("Studio A", presetDocument("0", ""));
    // Only calls with these two beginnings are compared, in order: the disconnection must come
    // before the new configuration.
    EXPECT_EQ(entriesStartingWith(log, {"service disconnectAll", "service setConfiguration"}),
              (CallLog{"service disconnectAll", "service setConfiguration 101"}));
    EXPECT_EQ(service.configuration, configurationText("Studio A"));
    // The answer must be queued before the trigger, which asks for it. Cancelling is enough, as
    // only the folder and name the dialog proposed are checked.
    platform::answerer::queue(platform::Answer::cancelled());
    // The entry is picked by position, so adding or moving File menu entries above it changes
    // which one is triggered.
    mainMenu->fileMenu()->actions().at(3)->trigger();
    EXPECT_EQ(platform::answerer::asked().back().folder, home() + "/Tarn");
    EXPECT_EQ(platform::answerer::asked().back().name, "");
}

TEST_F(Presets, TheLoadedMultiDevicePresetIsCheckedAndItsLoadDisabled) {
    build();
    EXPECT_EQ(openMenus(), (std::pair<std::vector<std::string>, std::vector<std::string>>{{}, {}}));
    loadPreset("band", presetDocument("1", "band"));
    EXPECT_EQ(openMenus(), (std::pair<std::vector<std::string>, std::vector<std::string>>{{"band"}, {"band"}}));
    // The lists of the Preferences are locked while it holds.
    EXPECT_FALSE(mainMenu->preferences()->sampleRate->isEnabled());
    EXPECT_FALSE(mainMenu->preferences()->clockSource->isEnabled());
    // Loading a second preset must also clear the first one's mark and enable its "Load" again,
    // hence the exact lists.
    loadPreset("Zeta", presetDocument("1", "Zeta"));
    EXPECT_EQ(openMenus(), (std::pair<std::vector<std::string>, std::vector<std::string>>{{"Zeta"}, {"Zeta"}}));
}

TEST_F(Presets, ANamedPresetThatIsNotMultiDeviceIsNotCheckedYetItsLoadIsDisabled) {
    build();
    // The name alone disables "Load"; the check mark and the locked Preferences lists also need
    // Multidevice to be "1".
    loadPreset("band", presetDocument("0", "band"));
    EXPECT_EQ(openMenus(), (std::pair<std::vector<std::string>, std::vector<std::string>>{{}, {"band"}}));
    EXPECT_TRUE(mainMenu->preferences()->sampleRate->isEnabled());
}

TEST_F(Presets, DescriptionsShowInTheOneWindowFromTheFileBesideThePreset) {
    build();
    // The pointer is taken before any description is shown, so the later comparison proves that
    // the second preset reuses this window.
    QTextBrowser* window = mainMenu->descriptionWindow();
    preset("band")->propertiesAction()->trigger();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->source(), QUrl::fromLocalFile(QString::fromStdString(hostPath(kPresetFolder + "/band.html"))));
    EXPECT_EQ(window->toPlainText(), "About band");
    preset("live.mix")->propertiesAction()->trigger();
    EXPECT_EQ(mainMenu->descriptionWindow(), window);
    EXPECT_EQ(window->toPlainText(), "About live.mix");
    EXPECT_EQ(window->size(), QSize(600, 600));
}

}  // namespace
}  // namespace tarn_test
