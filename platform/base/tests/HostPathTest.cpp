#include "HostPath.h"

#include <gtest/gtest.h>

TEST(HostPath, MapsAbsoluteMacPathsUnderTheSystemRoot) {
    const std::string saved = platform::SystemRoot();
    platform::SetSystemRoot("/tmp/root/");
    EXPECT_EQ(platform::HostPath("/Library/Application Support/Tarn/HAL"),
              "/tmp/root/Library/Application Support/Tarn/HAL");
    EXPECT_EQ(platform::HostPath("relative/file"), "relative/file");
    platform::SetSystemRoot(saved);
}
