// A small file system (tmpfs) mounted on a new folder for one test, to save into a disk that is full or
// read-only. Mounting needs root (CI runs as root); without it the volume is not mounted and says why, and the
// test skips. The volume is unmounted and its folder removed when the object goes.
#pragma once

#include <cstddef>
#include <string>

class ScratchVolume {
public:
    ScratchVolume(std::string folder, std::size_t bytes);
    ~ScratchVolume();
    ScratchVolume(const ScratchVolume&) = delete;
    ScratchVolume& operator=(const ScratchVolume&) = delete;

    bool Mounted() const { return mMounted; }
    // Why the volume could not be mounted.
    const std::string& Why() const { return mWhy; }
    const std::string& Folder() const { return mFolder; }

    // Fills what is left of the volume with a file of its own ("filler"): every later write fails.
    void Fill();
    // Mounts the volume again, read-only, with what it holds; false when it cannot.
    bool MakeReadOnly();
    // Unmounts it now (its files go with it).
    void Unmount();

private:
    std::string mFolder;
    bool mMounted = false;
    std::string mWhy;
};
