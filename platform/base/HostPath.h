// Mac absolute paths ("/Library/Application Support/...") live under a system root on this host. The root is the
// build's stage folder by default, TARN_SYSTEM_ROOT when set, or whatever a test sets in code.
#pragma once

#include <string>

namespace platform {

// Maps an absolute Mac path under the system root; a relative path is returned unchanged.
std::string HostPath(const std::string& macPath);

// A path as the system names a file it reads or writes: under the Mac's own system folders ("/Applications",
// "/Library", "/System") it is mapped like HostPath; any other path (HOME, temporary folders, a file a person
// chose) already names a file on this host and is returned unchanged.
std::string HostFilePath(const std::string& path);

std::string SystemRoot();
void SetSystemRoot(const std::string& root);

}  // namespace platform
