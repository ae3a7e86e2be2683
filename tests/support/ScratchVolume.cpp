/*
 * Mounts a tmpfs of a given size on a folder, fills it or remounts it read-only, and detaches it
 * again. mMounted guards both the remount and the detach, so an explicit Unmount leaves the
 * destructor just the folder to remove.
 */
#include "ScratchVolume.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

ScratchVolume::ScratchVolume(std::string folder, std::size_t bytes) : mFolder(std::move(folder)) {
    std::error_code error;
    std::filesystem::create_directories(mFolder, error);
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0777";
    if (::mount("tarn-scratch", mFolder.c_str(), "tmpfs", 0, options.c_str()) == 0) {
        mMounted = true;
    } else {
        mWhy = std::string("a scratch file system cannot be mounted here (root only): ") + std::strerror(errno);
    }
}

ScratchVolume::~ScratchVolume() {
    Unmount();
    std::error_code error;
    // remove() takes a folder only when it is empty, so the volume has to be detached first.
    std::filesystem::remove(mFolder, error);
}

void ScratchVolume::Fill() {
    const int fd = ::open((mFolder + "/filler").c_str(), O_CREAT | O_WRONLY | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return;
    const std::vector<char> block(4096, 'f');
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    // What is left is less than a block: fill it byte by byte.
    while (::write(fd, block.data(), 1) > 0) {
    }
    ::close(fd);
}

bool ScratchVolume::MakeReadOnly() {
    // A remount to read-only fails while a file on the volume is open for writing; Fill has closed
    // its own by then.
    return mMounted && ::mount(nullptr, mFolder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

void ScratchVolume::Unmount() {
    if (!mMounted) return;
    // Lazily: a file the test still holds open does not keep the volume.
    ::umount2(mFolder.c_str(), MNT_DETACH);
    mMounted = false;
}
