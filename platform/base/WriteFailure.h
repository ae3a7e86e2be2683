// Why a file could not be written, read from the system's error number (errno) of the step that failed, and the
// words a person is told the cause in. Every program that saves a file a person named says a failed write's cause
// this one way (the patchbay after "The file ... could not be saved: ", the menu application below the path).
#pragma once

namespace platform {

enum class WriteFailure {
    DiskFull,
    ReadOnlyDisk,
    NoPermission,
    FolderGone,
    DiskError,
    NameRefused,
    Unknown,  // an error number that tells no more than that the write failed
};

WriteFailure WriteFailureOf(int error);

// The cause as the end of a sentence: lower case, with its full stop ("the disk is full.").
const char* WriteFailureWords(WriteFailure failure);

}  // namespace platform
