/*
 * Checks the test environments themselves: the temporary system root with its home folder, and the
 * fixtures that put property files and staged bundles under it. A root takes effect when
 * constructed and is undone when destroyed, so the tests depend on object lifetimes and scopes.
 * Files are read back through host paths and compared as whole text, so a changed tab or line end
 * fails too.
 */
#include <cstdlib>
#include <filesystem>

#include "FileText.h"
#include "HostPath.h"
#include "TarnTestEnvironment.h"

namespace fs = std::filesystem;

TEST(TarnTestRoot, SetsRootAndHomeForItsLifeThenRestoresAndRemovesThem) {
    const std::string rootBefore = platform::SystemRoot();
    const char* homeBefore = std::getenv("HOME");
    // Copied because the pointer from getenv may not stay valid once HOME is changed; an unset
    // HOME is kept as an empty string.
    const std::string savedHome = homeBefore ? homeBefore : "";
    std::string base;
    {
        TarnTestRoot env;
        // The root's parent, kept outside the block so that its removal can be checked once env is
        // gone.
        base = fs::path(env.root()).parent_path().string();
        EXPECT_EQ(platform::SystemRoot(), env.root());
        EXPECT_EQ(std::getenv("HOME"), env.home());
        EXPECT_TRUE(fs::is_directory(env.root()));
        EXPECT_TRUE(fs::is_directory(env.home()));
        EXPECT_EQ(platform::HostPath("/Library/x"), env.root() + "/Library/x");
    }
    EXPECT_EQ(platform::SystemRoot(), rootBefore);
    EXPECT_EQ(std::string(std::getenv("HOME") ? std::getenv("HOME") : ""), savedHome);
    EXPECT_FALSE(fs::exists(base));
}

class ServiceEnvironment : public TarnServiceTestEnvironment {};

TEST_F(ServiceEnvironment, LaysOutApplicationPropertiesWithConsoleOutputEnabled) {
    // The test writes nothing itself, so the file must come from the fixture's setup.
    EXPECT_EQ(fileText(platform::HostPath("/Library/Application Support/Tarn/AppConfig/ApplicationProperties.tnp")),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<ApplicationProperties>\n"
              "\t<EnableConsoleDebugOutput>1</EnableConsoleDebugOutput>\n"
              "</ApplicationProperties>\n");
}

class PlainEnvironment : public TarnTestEnvironment {};

TEST_F(PlainEnvironment, WritesPropertiesWithEscapedValues) {
    // Replacing < before & would escape twice, giving a&amp;lt;b&amp;c.
    writeApplicationProperties({{"PersistenceEnabled", "0"}, {"Odd", "a<b&c"}});
    EXPECT_EQ(fileText(hostPath("/Library/Application Support/Tarn/AppConfig/ApplicationProperties.tnp")),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<ApplicationProperties>\n"
              "\t<PersistenceEnabled>0</PersistenceEnabled>\n"
              "\t<Odd>a&lt;b&amp;c</Odd>\n"
              "</ApplicationProperties>\n");
}

TEST_F(PlainEnvironment, CopiesAStagedFolderIntoTheRoot) {
    TarnTestRoot stage;  // any folder will do as a stage
    stage.writeFile("/Library/Application Support/Tarn/HAL/X.bundle/Contents/Info.plist", "plist");
    const std::string stageRoot = stage.root();
    // `stage` made itself the system root; this fixture's root is the outer one, so copy by host paths.
    installStagedBundles("/Library/Application Support/Tarn/HAL", stageRoot);
    EXPECT_EQ(fileText(root() + "/Library/Application Support/Tarn/HAL/X.bundle/Contents/Info.plist"), "plist");
}
