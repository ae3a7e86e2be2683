/*
 * Passes one 64-bit count from a writing process to reading ones through a small shared file
 * mapping. The writer creates, sizes and maps the file in open(), after which publish() stores
 * into the mapping; a reader maps the same path once, when constructed, and count() loads from it.
 */
#include "fwsim/daemon/ResetCountFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace fwsim::daemon {

namespace {

// The file holds the count alone; a mapping covers at least a page whatever its size.
constexpr std::size_t kFileSize = sizeof(UInt64);

}  // namespace

std::string resetCountPath(const std::string& socketPath) { return socketPath + ".resets"; }

ResetCountWriter::~ResetCountWriter() {
    if (m_count == nullptr) return;
    munmap(m_count, kFileSize);
    // Only the name goes: a reader that has the file mapped keeps seeing the last count.
    unlink(m_path.c_str());
}

std::string ResetCountWriter::open(const std::string& path) {
    // The daemon's lock says nobody else serves here: a file left by a daemon that died is replaced.
    unlink(path.c_str());
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return "cannot make " + path + ": " + std::strerror(errno);
    void* mapped = MAP_FAILED;
    // Growing the new, empty file fills it with zeros, which is the starting count; if that fails,
    // mapped stays MAP_FAILED and one check covers both calls.
    if (ftruncate(fd, kFileSize) == 0) mapped = mmap(nullptr, kFileSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    // Saved first, since close() may overwrite errno.
    const int error = errno;
    close(fd);
    if (mapped == MAP_FAILED) {
        unlink(path.c_str());
        return "cannot map " + path + ": " + std::strerror(error);
    }
    m_path = path;
    m_count = static_cast<UInt64*>(mapped);
    return {};
}

void ResetCountWriter::publish(UInt64 count) {
    if (m_count != nullptr) std::atomic_ref<UInt64>(*m_count).store(count, std::memory_order_release);
}

ResetCountReader::ResetCountReader(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    struct stat info {};
    // Mapping an empty file can succeed, but reading it would then raise SIGBUS.
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && static_cast<std::size_t>(info.st_size) >= kFileSize) {
        void* mapped = mmap(nullptr, kFileSize, PROT_READ, MAP_SHARED, fd, 0);
        if (mapped != MAP_FAILED) m_count = static_cast<UInt64*>(mapped);
    }
    close(fd);
}

ResetCountReader::~ResetCountReader() {
    if (m_count != nullptr) munmap(m_count, kFileSize);
}

std::optional<UInt64> ResetCountReader::count() const {
    if (m_count == nullptr) return std::nullopt;
    // Pairs with the release store in publish().
    return std::atomic_ref<UInt64>(*m_count).load(std::memory_order_acquire);
}

}  // namespace fwsim::daemon
