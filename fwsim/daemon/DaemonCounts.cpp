/*
 * Shares two 64-bit counts through a small file that the writer maps for writing and readers map
 * read-only, so a published value reaches other processes through memory alone. The writer makes
 * the file in `open`, stores into it on each publish and marks it ended in its destructor. Both
 * ends hold a null pointer while nothing is mapped: publishing then does nothing, and reading
 * yields no value.
 */
#include "fwsim/daemon/DaemonCounts.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace fwsim::daemon {

namespace {

// The counts, in this order; the file holds them alone.
enum Count : std::size_t { kResets, kRegistryChanges, kCounts };
constexpr std::size_t kFileSize = kCounts * sizeof(UInt64);

}  // namespace

std::string daemonCountsPath(const std::string& socketPath) { return socketPath + ".counts"; }

DaemonCountsWriter::~DaemonCountsWriter() {
    if (m_counts == nullptr) return;
    // Clients that still map the file must stop trusting what they keep: the next look reads the socket and
    // finds it closed.
    for (std::size_t count = 0; count < kCounts; ++count)
        std::atomic_ref<UInt64>(m_counts[count]).store(kDaemonEnded, std::memory_order_release);
    munmap(m_counts, kFileSize);
    unlink(m_path.c_str());
}

std::string DaemonCountsWriter::open(const std::string& path) {
    // The daemon's lock says nobody else serves here: a file left by a daemon that died is replaced.
    unlink(path.c_str());
    // O_EXCL makes this fail if something took the name again after the unlink, rather than map a
    // file this daemon did not make.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return "cannot make " + path + ": " + std::strerror(errno);
    void* mapped = MAP_FAILED;
    if (ftruncate(fd, kFileSize) == 0) mapped = mmap(nullptr, kFileSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    // Taken before close and unlink, either of which may overwrite errno.
    const int error = errno;
    close(fd);
    if (mapped == MAP_FAILED) {
        unlink(path.c_str());
        return "cannot map " + path + ": " + std::strerror(error);
    }
    m_path = path;
    m_counts = static_cast<UInt64*>(mapped);
    return {};
}

// Stores the total it is given, so the caller does the counting. The release store pairs with the
// acquire load in DaemonCountsReader::at.
void DaemonCountsWriter::publishResets(UInt64 count) {
    if (m_counts != nullptr) std::atomic_ref<UInt64>(m_counts[kResets]).store(count, std::memory_order_release);
}

void DaemonCountsWriter::publishRegistryChanges(UInt64 count) {
    if (m_counts != nullptr)
        std::atomic_ref<UInt64>(m_counts[kRegistryChanges]).store(count, std::memory_order_release);
}

DaemonCountsReader::DaemonCountsReader(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    struct stat info {};
    // The file needs its full 2 * 8 = 16 bytes: an empty one would map but raise SIGBUS at the
    // first read.
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && static_cast<std::size_t>(info.st_size) >= kFileSize) {
        void* mapped = mmap(nullptr, kFileSize, PROT_READ, MAP_SHARED, fd, 0);
        if (mapped != MAP_FAILED) m_counts = static_cast<UInt64*>(mapped);
    }
    close(fd);
}

DaemonCountsReader::~DaemonCountsReader() {
    if (m_counts != nullptr) munmap(m_counts, kFileSize);
}

std::optional<UInt64> DaemonCountsReader::at(std::size_t index) const {
    if (m_counts == nullptr) return std::nullopt;
    return std::atomic_ref<UInt64>(m_counts[index]).load(std::memory_order_acquire);
}

std::optional<UInt64> DaemonCountsReader::resets() const { return at(kResets); }
std::optional<UInt64> DaemonCountsReader::registryChanges() const { return at(kRegistryChanges); }

}  // namespace fwsim::daemon
