// A temporary system root and HOME for one test. While the object lives, Mac paths map under a fresh folder
// (platform::HostPath) and HOME names another fresh folder; the destructor restores both and removes them.
#pragma once

#include <string>
#include <utility>
#include <vector>

class TarnTestRoot {
public:
    TarnTestRoot();
    ~TarnTestRoot();
    TarnTestRoot(const TarnTestRoot&) = delete;
    TarnTestRoot& operator=(const TarnTestRoot&) = delete;

    // The temporary system root and HOME on this host.
    const std::string& root() const { return m_root; }
    const std::string& home() const { return m_home; }
    // Where a Mac path lies on this host while this root is in force.
    std::string hostPath(const std::string& macPath) const;

    // Writes a file (folders are created as needed) at a Mac path.
    void writeFile(const std::string& macPath, const std::string& content) const;
    void makeFolder(const std::string& macPath) const;

    // Writes "/Library/Application Support/Tarn/AppConfig/ApplicationProperties.tnp": one child element of the
    // root per property, its text the value.
    void writeApplicationProperties(const std::vector<std::pair<std::string, std::string>>& properties) const;
    // The properties every test of the service object needs: EnableConsoleDebugOutput "1", so that standard
    // output and standard error stay open.
    void writeDefaultApplicationProperties() const;

    // Copies what the build staged in a Mac folder (bundles, files) into the same folder under this root.
    // `stage` is the build's stage folder unless a test stages its own.
    void installStagedBundles(const std::string& macFolder, const std::string& stage = stageDir()) const;
    // The build's stage folder.
    static std::string stageDir();

private:
    std::string m_base;
    std::string m_root;
    std::string m_home;
    std::string m_savedRoot;
    bool m_hadHome = false;
    std::string m_savedHome;
};
