// Counts the daemon shares with its clients through a file beside the socket ("<socket>.counts": 64-bit counts in
// native byte order): the bus resets it has made and the changes to its registry. A client that keeps what it
// learned (the bus view the reset events bring, the registry's answers) can tell by reading them, without a
// system call, whether what it keeps is still the daemon's: each view the daemon sends carries the count of
// resets it was taken at. The daemon raises the count of resets once a reset's events are on their way, so a
// client that sees it raised finds the event on its socket; it raises the count of changes as each change is
// made, before anything about it is sent.
//
// A daemon that ends sets every count to kDaemonEnded before it removes the file, so a client that still maps it
// goes to its socket at the next look and finds the connection closed.
//
// The file lies in the socket's private folder. A client maps it read-only and takes the counts as hints only:
// without the file it asks the daemon (or reads its socket) whenever it needs to know.
#pragma once

#include <optional>
#include <string>

#include "MacTypes.h"

namespace fwsim::daemon {

std::string daemonCountsPath(const std::string& socketPath);

constexpr UInt64 kDaemonEnded = ~UInt64{0};

class DaemonCountsWriter {
public:
    DaemonCountsWriter() = default;
    ~DaemonCountsWriter();
    DaemonCountsWriter(const DaemonCountsWriter&) = delete;
    DaemonCountsWriter& operator=(const DaemonCountsWriter&) = delete;

    // Makes the file with counts of 0 (replacing one a daemon that died left). Empty on success, else why not.
    std::string open(const std::string& path);
    // Each may be called from any thread.
    void publishResets(UInt64 count);
    void publishRegistryChanges(UInt64 count);

private:
    std::string m_path;
    UInt64* m_counts = nullptr;
};

class DaemonCountsReader {
public:
    // Maps the file when it can; a file that is missing, not a regular file or too small leaves it unmapped.
    explicit DaemonCountsReader(const std::string& path);
    ~DaemonCountsReader();
    DaemonCountsReader(const DaemonCountsReader&) = delete;
    DaemonCountsReader& operator=(const DaemonCountsReader&) = delete;

    // The daemon's counts now; none when the file is not mapped.
    std::optional<UInt64> resets() const;
    std::optional<UInt64> registryChanges() const;

private:
    std::optional<UInt64> at(std::size_t index) const;

    UInt64* m_counts = nullptr;
};

}  // namespace fwsim::daemon
