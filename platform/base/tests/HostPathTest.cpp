/*
 * Checks how Mac paths are moved under the system root, a shared setting that each test saves,
 * replaces and puts back by hand at its end.
 */
#include "HostPath.h"

#include <gtest/gtest.h>

#include <utility>

TEST(HostPath, MapsAbsoluteMacPathsUnderTheSystemRoot) {
    const std::string saved = platform::SystemRoot();
    // The root ends in a slash here, yet the expected path has just one slash where root and path
    // meet.
    platform::SetSystemRoot("/tmp/root/");
    EXPECT_EQ(platform::HostPath("/Library/Application Support/Tarn/HAL"),
              "/tmp/root/Library/Application Support/Tarn/HAL");
    EXPECT_EQ(platform::HostPath("relative/file"), "relative/file");
    platform::SetSystemRoot(saved);
}

TEST(HostFilePath, OnlyTheMacSystemFoldersLieUnderTheSystemRoot) {
    const std::string saved = platform::SystemRoot();
    platform::SetSystemRoot("/tmp/root");
    // Folder names match whole: /Library moves but /LibraryX stays. A path already under the root
    // does not get it twice.
    const std::pair<const char*, const char*> cases[] = {
        {"/Library/Preferences/x.plist", "/tmp/root/Library/Preferences/x.plist"},
        {"/Applications/Tarn Tools/TarnRouta.app", "/tmp/root/Applications/Tarn Tools/TarnRouta.app"},
        {"/System/Library", "/tmp/root/System/Library"},
        {"/Library", "/tmp/root/Library"},
        {"/home/user/Tarn/updatetemp.tnc", "/home/user/Tarn/updatetemp.tnc"},
        {"/tmp/root/Library/x", "/tmp/root/Library/x"},  // already on this host
        {"/LibraryX/file", "/LibraryX/file"},
        {"relative/file", "relative/file"},
    };
    for (const auto& [path, expected] : cases) EXPECT_EQ(platform::HostFilePath(path), expected) << path;
    platform::SetSystemRoot(saved);
}
