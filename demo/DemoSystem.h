// What the demo sets up around the enabler, as an installed Mac system would have it: a system root of its own
// with the transporter bundles, the stream device's user client and the simulated studio (links to what the
// build staged) and its own application-properties file, and a console for the demo's own report while the
// enabler's trace lines go to a log file.
#pragma once

#include <cstdio>
#include <string>

namespace demo {

class DemoSystem {
public:
    // Makes a fresh system root in a temporary folder, linked to what the build's stage folder holds.
    explicit DemoSystem(const std::string& stageDir);
    // Puts standard output back and removes the temporary folder, or all of it but the trace when keepTrace
    // was called.
    ~DemoSystem();
    DemoSystem(const DemoSystem&) = delete;
    DemoSystem& operator=(const DemoSystem&) = delete;

    // From here on the enabler's trace lines (standard output) go to the log; the report goes to console().
    void sendTraceToLog();

    // The run failed: the trace stays for the user to read, unless nothing was traced. True when it stays.
    bool keepTrace();

    std::FILE* console() const { return m_console; }
    const std::string& logPath() const { return m_log; }

private:
    void linkStagedFolder(const std::string& stageDir, const std::string& macFolder) const;
    void writeApplicationProperties() const;

    std::string m_base;
    std::string m_root;
    std::string m_log;
    std::string m_savedRoot;
    std::FILE* m_console = stdout;
    int m_savedStdout = -1;
    bool m_keepTrace = false;
};

}  // namespace demo
