// The File menu's commands over the recording fakes: the dialogs they ask (caption, filter, folder, proposed
// name), what a chosen file does to the network and to the next dialog, the load, save and restore failures.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <ostream>
#include <set>
#include <stdexcept>

#include "ETarnException.h"
#include "EventGuard.h"
#include "FileText.h"
#include "MacErrors.h"
#include "MainMenuFixture.h"
#include "NobodysFiles.h"
#include "Preferences.h"
#include "ScratchVolume.h"
#include "StEffectiveUser.h"

namespace tarn_test {
namespace {

// The names in a folder (none when it is not there): a file made beside the others shows.
std::set<std::string> namesIn(const std::string& folder) {
    std::set<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

struct AskedDialog {
    platform::QuestionKind kind;
    std::string caption;
    std::string filter;
    std::string folder;
    std::string name;
    bool operator==(const AskedDialog&) const = default;
};

std::ostream& operator<<(std::ostream& out, const AskedDialog& d) {
    return out << (d.kind == platform::QuestionKind::OpenFile ? "open" : "save") << " '" << d.caption << "' "
               << d.filter << " in " << d.folder << " name '" << d.name << "'";
}

// The live network as the fake service writes it: a network without devices, which holds no connection.
const std::string kLive = configurationText("live");

class FileCommands : public MainMenuFixture {
protected:
    FileCommands() {
        service.configuration = kLive;
        build();
    }
    QAction* loadConfigItem() const { return mainMenu->fileMenu()->actions().at(0); }
    QAction* saveConfigItem() const { return mainMenu->fileMenu()->actions().at(1); }
    QAction* loadTemplateItem() const { return mainMenu->fileMenu()->actions().at(3); }

    // Chooses the command's item and answers its dialog with path (cancels with an empty one).
    void choose(QAction* item, const std::string& path) {
        platform::answerer::queue(path.empty() ? platform::Answer::cancelled() : platform::Answer::file(path));
        item->trigger();
    }
    AskedDialog lastDialog() const {
        const platform::Question& q = platform::answerer::asked().back();
        return {q.kind, q.caption, q.filters.empty() ? "" : q.filters.front(), q.folder, q.name};
    }
    std::string file(const std::string& name, const std::string& content) const {
        const std::string path = home() + "/" + name;
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    CallLog networkCalls() const {
        return entriesStartingWith(log, {"service disconnectAll", "service setConfiguration", "service getConfiguration",
                                         "service loadLastConfiguration"});
    }
    static std::string loadFailure(const std::string& path, VelmorTarn::ETarnException&& failure) {
        return "Failed to load the configuration from file path:\n" + path + "\n" + failure.getDescription();
    }
};

struct DialogCase {
    const char* name;
    int item;  // in the File menu
    AskedDialog expected;
};

class FirstDialogs : public FileCommands, public ::testing::WithParamInterface<DialogCase> {};

TEST_P(FirstDialogs, StartInTheUsersTarnFolderAndACancelChangesNothing) {
    startLogging();
    choose(mainMenu->fileMenu()->actions().at(GetParam().item), "");
    AskedDialog expected = GetParam().expected;
    expected.folder = home() + "/Tarn";
    EXPECT_EQ(lastDialog(), expected);
    EXPECT_EQ(networkCalls(), CallLog{});
    // The next dialog starts where this one did.
    choose(mainMenu->fileMenu()->actions().at(GetParam().item), "");
    EXPECT_EQ(lastDialog(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    MainMenu, FirstDialogs,
    ::testing::Values(
        DialogCase{"LoadConfiguration", 0,
                   {platform::QuestionKind::OpenFile, "Load configuration", "Tarn Configuration Files (*.tnc)", "", ""}},
        DialogCase{"SaveConfiguration", 1,
                   {platform::QuestionKind::SaveFile, "Save configuration", "Tarn Configuration Files (*.tnc)", "", ""}},
        DialogCase{"LoadTemplate", 3,
                   {platform::QuestionKind::OpenFile, "Load template", "Tarn Template Files (*.tnx)", "", ""}}),
    [](const ::testing::TestParamInfo<DialogCase>& param) { return std::string(param.param.name); });

TEST_F(MainMenuFixture, WithoutHomeTheFirstDialogStartsInItsOwnFolder) {
    ::unsetenv("HOME");
    build();
    platform::answerer::queue(platform::Answer::cancelled());
    mainMenu->fileMenu()->actions().at(0)->trigger();
    ASSERT_EQ(platform::answerer::asked().size(), 1u);
    EXPECT_EQ(platform::answerer::asked().back().folder, "");
}

TEST_F(FileCommands, SavingUnderANameWithoutExtensionWritesItWithTncAndTheNextDialogsProposeIt) {
    startLogging();
    choose(saveConfigItem(), home() + "/setup");
    EXPECT_EQ(fileText(home() + "/setup.tnc"), kLive);
    EXPECT_EQ(fileText(home() + "/setup"), "(missing)");
    EXPECT_TRUE(warnings().empty());

    choose(saveConfigItem(), "");
    EXPECT_EQ(lastDialog().folder, home());
    EXPECT_EQ(lastDialog().name, "setup.tnc");
    choose(loadConfigItem(), "");
    EXPECT_EQ(lastDialog().folder, home());
    EXPECT_EQ(lastDialog().name, "setup.tnc");
    choose(loadTemplateItem(), "");
    EXPECT_EQ(lastDialog().name, "");
}

// A name with quotes (Qt's file dialog once read them as a list of names), an ampersand or a tab is the file's name,
// whole, ".tnc" added where it does not end so; nothing else is written.
TEST_F(FileCommands, SavingUnderANameWithQuotesAnAmpersandOrATabWritesThatFile) {
    const std::pair<std::string, std::string> names[] = {
        {"Lab \"B\" \xEC\x88\x98\xEC\x97\x85.tnc", "Lab \"B\" \xEC\x88\x98\xEC\x97\x85.tnc"},
        {"Mix \"A\" B", "Mix \"A\" B.tnc"},
        {"Mix & Match.tnc", "Mix & Match.tnc"},
        {"Left\tRight.tnc", "Left\tRight.tnc"},
    };
    for (const auto& [typed, written] : names) {
        SCOPED_TRACE(typed);
        const std::set<std::string> before = namesIn(home());
        choose(saveConfigItem(), home() + "/" + typed);
        EXPECT_TRUE(warnings().empty());
        EXPECT_EQ(fileText(home() + "/" + written), kLive);
        std::set<std::string> after = namesIn(home());
        after.erase(written);
        EXPECT_EQ(after, before);
    }
}

// Saving over a file the person has: through a link the file it names, and another owner's file keeps its owner,
// group and mode (owners are set up as root only).
TEST_F(FileCommands, SavingOverAFileWritesTheFileNamedAndKeepsItsOwner) {
    std::filesystem::create_directories(home() + "/studio");
    file("studio/real.tnc", "old");
    std::filesystem::create_symlink("studio/real.tnc", home() + "/link.tnc");
    const std::string owned = file("owned.tnc", "old");
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(owned.c_str(), 65534, 65534), 0);
    }
    ASSERT_EQ(::chmod(owned.c_str(), 0640), 0);

    choose(saveConfigItem(), home() + "/link.tnc");
    choose(saveConfigItem(), owned);

    EXPECT_TRUE(warnings().empty());
    EXPECT_TRUE(std::filesystem::is_symlink(home() + "/link.tnc"));
    EXPECT_EQ(fileText(home() + "/studio/real.tnc"), kLive);
    EXPECT_EQ(fileText(owned), kLive);
    struct stat st {};
    ASSERT_EQ(::stat(owned.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    if (!root) GTEST_SKIP() << "not root: the owner of another's file cannot be set up";
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
}

TEST_F(FileCommands, TheExtensionTestIsCaseSensitive) {
    choose(saveConfigItem(), home() + "/setup.TNC");
    EXPECT_EQ(fileText(home() + "/setup.TNC.tnc"), kLive);
    choose(saveConfigItem(), home() + "/kept.tnc");
    EXPECT_EQ(fileText(home() + "/kept.tnc"), kLive);
    EXPECT_EQ(fileText(home() + "/kept.tnc.tnc"), "(missing)");
}

TEST_F(FileCommands, AfterATemplateLoadsTheConfigurationDialogOpensInItsFolderWithoutAName) {
    std::filesystem::create_directories(home() + "/templates");
    const std::string path = home() + "/templates/a.tnx";
    std::ofstream(path) << configurationText("template");
    int loaded = 0;
    QObject::connect(mainMenu.get(), &MainMenu::loadedConfiguration, [&loaded] { ++loaded; });
    startLogging();
    choose(loadTemplateItem(), path);
    EXPECT_EQ(networkCalls(), (CallLog{"service getConfiguration", "service disconnectAll", "service setConfiguration 101",
                                       "service getConfiguration"}));
    EXPECT_EQ(service.configuration, configurationText("template"));
    EXPECT_EQ(loaded, 1);
    EXPECT_TRUE(warnings().empty());

    choose(loadConfigItem(), "");
    EXPECT_EQ(lastDialog().folder, home() + "/templates");
    EXPECT_EQ(lastDialog().name, "");
    choose(loadTemplateItem(), "");
    EXPECT_EQ(lastDialog().name, "a.tnx");
}

TEST_F(FileCommands, AConfigurationLoadsWithoutSubstitution) {
    const std::string path = file("studio.tnc", configurationText("studio"));
    startLogging();
    choose(loadConfigItem(), path);
    // The network is kept first, to be put back should the load fail.
    EXPECT_EQ(networkCalls(), (CallLog{"service getConfiguration", "service disconnectAll", "service setConfiguration 001",
                                       "service getConfiguration"}));
}

TEST_F(FileCommands, AFailedLoadShowsThePathAndTheClassTextAndPutsNothingBack) {
    const std::string path = file("broken.tnc", configurationText("studio"));
    service.setConfigurationFailure = 1019;
    int loaded = 0;
    QObject::connect(mainMenu.get(), &MainMenu::loadedConfiguration, [&loaded] { ++loaded; });
    bus0->rates = {96000};
    startLogging();
    choose(loadConfigItem(), path);
    EXPECT_EQ(warnings(), (std::vector<Warning>{
                              {"Load configuration failed", loadFailure(path, VelmorTarn::ETarnRestoreNotAllDevicesFound())}}));
    EXPECT_EQ(loaded, 0);
    // Nothing is connected again, and the Preferences keep what they showed.
    EXPECT_EQ(entriesStartingWith(log, {"connect "}), CallLog{});
    EXPECT_EQ(mainMenu->preferences()->sampleRate->count(), 4);
    EXPECT_NO_THROW(rethrowEscapedFailure());
}

TEST_F(FileCommands, AFileThatCannotBeReadIsReportedWithoutTouchingTheNetwork) {
    std::filesystem::create_directories(home() + "/folder.tnc");
    for (const std::string& path : {home() + "/missing.tnc", home() + "/folder.tnc"}) {
        startLogging();
        choose(loadConfigItem(), path);
        EXPECT_EQ(networkCalls(), CallLog{}) << path;
        EXPECT_EQ(warnings(),
                  (std::vector<Warning>{{"Load configuration failed",
                                         loadFailure(path, VelmorTarn::ETarnFileOperationException()) +
                                             "\nThe file cannot be used: it cannot be opened (it is missing, a "
                                             "folder, or not readable)."}}));
        closeWarnings();
    }
}

TEST_F(FileCommands, AFailedSaveNamesThePathItTried) {
    service.failGetConfiguration = true;
    choose(saveConfigItem(), home() + "/setup");
    EXPECT_EQ(warnings(), (std::vector<Warning>{{"Save configuration failed",
                                                 "Failed to save the configuration to file path:\n" + home() +
                                                     "/setup.tnc"}}));
}

// A configuration file its owner made read-only is not replaced: the warning names it and says why, and the file
// keeps its text; so is one its owner made write-only in a folder it may not write, which would be written in place
// (that needs its earlier text). Saved as an ordinary user (the user nobody), whose files they are.
TEST_F(FileCommands, SavingOverAReadOnlyFileNamesItAndSaysItIsLockedOrReadOnly) {
    if (::geteuid() != 0) GTEST_SKIP() << "not root: the test cannot act as an ordinary user";
    OpenTheWayToOthers(home());
    const struct {
        const char* folder;
        NobodysFile kind;
        const char* why;
    } kCases[] = {
        {"Shared", NobodysFile::ReadOnly, "The file is locked or read-only."},
        {"Roots", NobodysFile::WriteOnlyInRootsFolder, "The file can be written but not read, and saving it needs both."},
    };
    for (const auto& c : kCases) {
        const std::string path = home() + "/" + c.folder + "/studio.tnc";
        ASSERT_TRUE(PlaceNobodysFile(path, "old text", c.kind));
        closeWarnings();
        {
            StEffectiveUser ordinary(kUserNobody, kGroupNobody);
            ASSERT_TRUE(ordinary.Set());
            choose(saveConfigItem(), path);
        }
        EXPECT_EQ(warnings(), (std::vector<Warning>{{"Save configuration failed",
                                                     "Failed to save the configuration to file path:\n" + path +
                                                         "\n" + c.why}}))
            << c.folder;
        EXPECT_EQ(fileText(path), "old text") << c.folder;
    }
}

// A save the file system refuses says why below the path, in the words the patchbay says it in, and leaves the disk
// as it was: a file there keeps its text, nothing is made beside it. The full and read-only disks are small file
// systems mounted for the test (root only; those cases skip otherwise). A file there on a read-only disk is neither
// locked nor read-only itself: its folder is read-only, as for a new file there, and as the patchbay says it.
TEST_F(FileCommands, AFailedWriteSaysItsCauseAndLeavesTheDiskAsItWas) {
    enum class Fault { FullDisk, ReadOnlyDisk, FolderGone };
    const struct {
        const char* name;
        Fault fault;
        bool fileThere;
        const char* why;
    } kCases[] = {
        {"over a file on a full disk", Fault::FullDisk, true, "The disk is full."},
        {"a new file on a full disk", Fault::FullDisk, false, "The disk is full."},
        {"a new file on a read-only disk", Fault::ReadOnlyDisk, false, "Its folder is read-only."},
        {"over a file on a read-only disk", Fault::ReadOnlyDisk, true, "Its folder is read-only."},
        // A folder that never was: nothing says it once was.
        {"into a folder that is not there", Fault::FolderGone, false, "Its folder does not exist."},
    };
    constexpr std::size_t kVolumeBytes = 1 << 20;
    int volumes = 0;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        std::optional<ScratchVolume> volume;
        std::string folder = home() + "/Gone";
        if (c.fault != Fault::FolderGone) {
            volume.emplace(home() + "/Volume" + std::to_string(++volumes), kVolumeBytes);
            if (!volume->Mounted()) {
                std::cout << "skipped: " << volume->Why() << std::endl;
                continue;
            }
            folder = volume->Folder();
        }
        const std::string path = folder + "/studio.tnc";
        if (c.fileThere) std::ofstream(path) << "old text";
        if (c.fault == Fault::FullDisk) {
            volume->Fill();
        } else if (c.fault == Fault::ReadOnlyDisk) {
            ASSERT_TRUE(volume->MakeReadOnly());
        }
        const std::set<std::string> before = namesIn(folder);
        closeWarnings();

        choose(saveConfigItem(), path);

        EXPECT_EQ(warnings(), (std::vector<Warning>{{"Save configuration failed",
                                                     "Failed to save the configuration to file path:\n" + path +
                                                         "\n" + c.why}}));
        EXPECT_EQ(namesIn(folder), before);
        if (c.fileThere) {
            EXPECT_EQ(fileText(path), "old text");
        }
    }
}

// What a load or the start-up restore can fail with, and what its window says of it: the enabler's codes in their
// classes' words, a status of no class of the enabler's as its cause, anything else as unknown. None ends the
// application.
struct FailureCase {
    const char* name;
    std::function<void()> failure;
    std::string text;
};

void PrintTo(const FailureCase& tested, std::ostream* out) { *out << tested.name; }

template <class Failure>
std::string textOf() {
    return Failure().getDescription();
}

const FailureCase kFailures[] = {
    {"UnknownToTheEnabler", [] { throw ETarnCode{VelmorTarn::kTarnUnknownException}; }, "Unknown error."},
    {"EnablerCodeCommunication", [] { throw ETarnCode{1002}; }, textOf<VelmorTarn::ETarnCommsException>()},
    {"EnablerCodeNoRoom", [] { throw ETarnCode{1005}; }, textOf<VelmorTarn::ETarnDeviceNoResources>()},
    {"EnablerCodeParameter", [] { throw ETarnCode{1011}; }, textOf<VelmorTarn::ETarnParamError>()},
    {"EnablerCodeStreamingDriver", [] { throw ETarnCode{1015}; }, textOf<VelmorTarn::ETarnStreamingDriverError>()},
    {"EnablerCodeRate", [] { throw ETarnCode{1018}; }, textOf<VelmorTarn::ETarnUnsupportedSampleRate>()},
    {"EnablerCodeMissingDevices", [] { throw ETarnCode{1019}; },
     textOf<VelmorTarn::ETarnRestoreNotAllDevicesFound>()},
    {"EnablerCodeClockState", [] { throw ETarnCode{1020}; },
     VelmorTarn::ETarnRestoreDeviceClockStateWrong(nullptr).getDescription()},
    {"EnablerCodeRateMismatch", [] { throw ETarnCode{1022}; },
     VelmorTarn::ETarnDeviceSampleRateMismatch(nullptr).getDescription()},
    {"EnablerException", [] { throw VelmorTarn::ETarnCantOpen(); }, textOf<VelmorTarn::ETarnCantOpen>()},
    // A status that stands for more than one cause names each.
    {"NoWordClockMaster", [] { throw ETarnCode{kIOReturnNoSpace}; },
     "No device of the studio is its word-clock master, or an answer was larger than the room made for it."},
    {"NoBusManager", [] { throw ETarnCode{kIOReturnNoDevice}; },
     "There is no FireWire network, or no device on it to work with."},
    {"MasterNotAdjustable", [] { throw ETarnCode{kIOReturnInternalError}; },
     "A device the word clock needs has no transporter or no clock output, or a part of the FireWire network "
     "failed inside."},
    {"DeviceSilent", [] { throw ETarnCode{kIOReturnTimeout}; }, "A device did not answer in time."},
    {"BusReset", [] { throw ETarnCode{kFWGenerationErr}; }, "The FireWire bus was reset meanwhile."},
    {"StreamWithoutRate", [] { throw ETarnCode{-18}; }, "The FireWire network answered with the code -18."},
    {"PlatformStatus", [] { throw ETarnCode{kIOReturnNotAttached}; },
     "The FireWire network answered with the code 0xE00002D9."},
    {"StandardException", [] { throw std::runtime_error("disk"); }, "Unknown error (disk)."},
    {"Other", [] { throw 7; }, "Unknown error"},
};

class LoadFailures : public FileCommands, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(LoadFailures, ShowTheLoadWarningAndTheApplicationGoesOn) {
    const std::string path = file("studio.tnc", configurationText("studio"));
    service.onLoad = GetParam().failure;
    int loaded = 0;
    QObject::connect(mainMenu.get(), &MainMenu::loadedConfiguration, [&loaded] { ++loaded; });
    choose(loadConfigItem(), path);
    EXPECT_EQ(warnings(), (std::vector<Warning>{{"Load configuration failed",
                                                 "Failed to load the configuration from file path:\n" + path + "\n" +
                                                     GetParam().text}}));
    EXPECT_EQ(loaded, 0);
    EXPECT_NO_THROW(rethrowEscapedFailure());
}

INSTANTIATE_TEST_SUITE_P(MainMenu, LoadFailures, ::testing::ValuesIn(kFailures),
                         [](const ::testing::TestParamInfo<FailureCase>& param) { return std::string(param.param.name); });

class RestoreFailures : public FileCommands, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(RestoreFailures, ShowTheRestoreWarningAndTheApplicationGoesOn) {
    CouplaProperties::c_bPersistenceEnabled = true;
    service.onLoad = GetParam().failure;
    // The start-up restore, made due at once.
    mainMenu->restoreTimer()->setInterval(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(warnings(), (std::vector<Warning>{{"Restoring last known state failed", GetParam().text}}));
    EXPECT_NO_THROW(rethrowEscapedFailure());
}

INSTANTIATE_TEST_SUITE_P(MainMenu, RestoreFailures, ::testing::ValuesIn(kFailures),
                         [](const ::testing::TestParamInfo<FailureCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace tarn_test
