// The patchbay's application bundle under a temporary system root, made the main bundle for the test, with the
// property lists a test writes into its resources.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "TarnTestEnvironment.h"
#include "TestMainBundle.h"

namespace patchbay_test {

inline constexpr char kPatchbayApp[] = "/Applications/Tarn Tools/TarnRouta.app";

class PatchbayBundleFixture : public TarnTestEnvironment {
protected:
    PatchbayBundleFixture() {
        writeFile(std::string(kPatchbayApp) + "/Contents/Info.plist",
                  Plist("<dict><key>CFBundleName</key><string>TarnRouta</string></dict>"));
    }

    // A property list file of the given body (the root element and what it holds).
    static std::string Plist(const std::string& body) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + body + "</plist>\n";
    }
    // Writes a resource of the bundle, "Contents/Resources/<name>.plist".
    void WriteList(const std::string& name, const std::string& content) const {
        writeFile(std::string(kPatchbayApp) + "/Contents/Resources/" + name + ".plist", content);
    }
    // A "TarnRouta" dictionary of string values.
    void WriteRouta(const std::vector<std::pair<const char*, const char*>>& values) const {
        std::string body = "<dict>";
        for (const auto& [key, value] : values) body += std::string("<key>") + key + "</key><string>" + value + "</string>";
        WriteList("TarnRouta", Plist(body + "</dict>"));
    }

    TestMainBundle mainBundle{kPatchbayApp};
};

}  // namespace patchbay_test
