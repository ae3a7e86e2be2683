// The count of bus resets the daemon has made, shared with its clients through a file beside the socket
// ("<socket>.resets": one 64-bit count in native byte order). A client that keeps the bus view the reset events
// bring can tell by reading the count, without a system call, whether a reset has happened that it has not heard
// of yet: each view the daemon sends carries the count it was taken at. The daemon raises the count once a
// reset's events are on their way, so a client that sees it raised finds the event on its socket.
//
// The file lies in the socket's private folder. A client maps it read-only and takes the count as a hint only:
// without the file it reads its socket whenever it needs to know, as if every look might be stale.
#pragma once

#include <atomic>
#include <optional>
#include <string>

#include "MacTypes.h"

namespace fwsim::daemon {

std::string resetCountPath(const std::string& socketPath);

class ResetCountWriter {
public:
    ResetCountWriter() = default;
    ~ResetCountWriter();
    ResetCountWriter(const ResetCountWriter&) = delete;
    ResetCountWriter& operator=(const ResetCountWriter&) = delete;

    // Makes the file with a count of 0 (replacing one a daemon that died left). Empty on success, else why not.
    std::string open(const std::string& path);
    void publish(UInt64 count);

private:
    std::string m_path;
    UInt64* m_count = nullptr;
};

class ResetCountReader {
public:
    // Maps the file when it can; a file that is missing, not a regular file or too small leaves it unmapped.
    explicit ResetCountReader(const std::string& path);
    ~ResetCountReader();
    ResetCountReader(const ResetCountReader&) = delete;
    ResetCountReader& operator=(const ResetCountReader&) = delete;

    // The daemon's count now; none when the file is not mapped.
    std::optional<UInt64> count() const;

private:
    UInt64* m_count = nullptr;
};

}  // namespace fwsim::daemon
