// How every program replaces a file a person named: the whole text first goes to a temporary file beside it
// ("<name>.XXXXXX") and is synced, and only then becomes the file, so a save that fails or is killed half-way
// never leaves a truncated file. What the person named stays what it was:
// - a symbolic link stays a link, and the file it names (through any number of links) is the one written;
// - owner, group and access mode stay the file's own;
// - a file with other hard links, or whose owner or group this process cannot give a new file, is written in
//   place (once its whole text is synced in the temporary file), so every name keeps showing it and nobody's
//   ownership changes; should that write fail, the earlier text is put back.
// A file that does not exist yet is made by the commit only, with the access a new file gets (0666 less the
// umask); nothing of it is visible before its whole text is.
#pragma once

#include <string>

namespace platform {

class SafeSave {
public:
    // Names the file; nothing is made or changed before Begin.
    explicit SafeSave(const std::string& path);
    // A save not committed: its temporary file goes.
    ~SafeSave();
    SafeSave(const SafeSave&) = delete;
    SafeSave& operator=(const SafeSave&) = delete;

    // Makes the temporary file the text is written to (Descriptor, open for reading and writing): 0, or the
    // system's error number (errno) of why it cannot be made.
    int Begin();
    // The temporary file's descriptor, -1 outside Begin and Commit. Its owner is this object.
    int Descriptor() const { return mDescriptor; }
    // Appends bytes to the temporary file: 0 or errno.
    int Write(const std::string& bytes);
    // Syncs what was written to the descriptor (a stream over a copy of it is flushed by its owner first) and
    // puts it in the file's place: 0, or the errno of the step that failed, and the file keeps its earlier text.
    // The temporary file is gone afterwards either way.
    int Commit();
    // Drops an unfinished save now: its temporary file goes, the file is untouched.
    void Abandon();

    // The file that is written: the path named, with symbolic links followed.
    const std::string& File() const { return mFile; }

private:
    std::string mFile;
    int mLinkError = 0;  // why the named path's links could not be followed (a loop), else 0
    std::string mTemporary;
    int mDescriptor = -1;
};

}  // namespace platform
