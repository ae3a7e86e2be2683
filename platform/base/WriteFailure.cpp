#include "WriteFailure.h"

#include <cerrno>

namespace platform {

namespace {

struct ErrorCause {
    int error;
    WriteFailure failure;
};

// A quota used up is a full disk to the person who saves.
constexpr ErrorCause kErrorCauses[] = {
    {ENOSPC, WriteFailure::DiskFull},         {EDQUOT, WriteFailure::DiskFull},
    {EROFS, WriteFailure::ReadOnlyDisk},      {EACCES, WriteFailure::NoPermission},
    {EPERM, WriteFailure::NoPermission},      {EIO, WriteFailure::DiskError},
    {ENOENT, WriteFailure::FolderGone},       {ENOTDIR, WriteFailure::FolderGone},
    {ENAMETOOLONG, WriteFailure::NameRefused}, {EILSEQ, WriteFailure::NameRefused},
};

struct CauseWords {
    WriteFailure failure;
    const char* words;
};

constexpr CauseWords kCauseWords[] = {
    {WriteFailure::DiskFull, "the disk is full."},
    {WriteFailure::ReadOnlyDisk, "its folder is read-only."},
    {WriteFailure::NoPermission, "you do not have permission to write to it or to its folder."},
    // True of a folder removed since it was chosen and of one that never was (a path typed into the file dialog).
    {WriteFailure::FolderGone, "its folder does not exist."},
    {WriteFailure::DiskError, "the disk reported an error while it was written."},
    {WriteFailure::NameRefused,
     "the file system does not take its name: it is too long or holds a character no file name can have."},
    {WriteFailure::Unknown, "the system could not write it."},
};

}  // namespace

WriteFailure WriteFailureOf(int error) {
    for (const ErrorCause& cause : kErrorCauses) {
        if (cause.error == error) return cause.failure;
    }
    return WriteFailure::Unknown;
}

const char* WriteFailureWords(WriteFailure failure) {
    for (const CauseWords& cause : kCauseWords) {
        if (cause.failure == failure) return cause.words;
    }
    return kCauseWords[sizeof kCauseWords / sizeof kCauseWords[0] - 1].words;
}

}  // namespace platform
