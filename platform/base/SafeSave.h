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
// A file this process may not write (locked or read-only for it, or on a read-only disk) is refused before
// anything is made, as opening it for writing would be, and keeps its text. A file it may write in a folder it
// may not write is written in place, its text held in memory meanwhile. A write in place reads the file's
// earlier text first, to put it back should the write fail: a file this process may write but not read
// (write-only for it) that must be written in place is refused, EACCES, and keeps its text (before anything is
// made where its folder may not be written); `Unreadable` tells this refusal from the others. A name too long for
// a temporary name beside it keeps only as much of its beginning in the temporary name as the folder's file
// system takes.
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
    // system's error number (errno) of why it cannot be made (EACCES, EPERM or EROFS for a file there that this
    // process may not write).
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
    // Whether the last Begin or Commit refused the file because it must be written in place and this process may
    // not read it.
    bool Unreadable() const { return mUnreadable; }

private:
    // Begin's way for a file in a folder this process may not write: the text in an anonymous file in memory.
    int HoldInMemory();
    // What a write in place needs besides writing the file: reading it. 0, or errno (noted when EACCES).
    int MayReadForInPlace();

    std::string mFile;
    int mLinkError = 0;  // why the named path's links could not be followed (a loop), else 0
    std::string mTemporary;  // the temporary file's path, empty when it has none (held in memory)
    int mDescriptor = -1;
    bool mInPlace = false;  // the text is written into the file itself at the commit
    bool mUnreadable = false;
};

}  // namespace platform
