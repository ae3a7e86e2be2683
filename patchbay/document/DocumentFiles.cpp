#include "DocumentFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "ConfigurationFileCheck.h"
#include "PatchbayResourceIds.h"
#include "Resources.h"
#include "TarnMessageBox.h"
#include "TarnMessageNumbers.h"
#include "WriteFailure.h"

namespace {

// Paths handed to stdio are at most the Mac's 1024 bytes.
constexpr std::size_t kMaxPath = 1024;

}  // namespace

namespace routa_files {

OSErr WriteFailureOf(int error, OSErr otherwise) {
    // The cause is read the one way every program reads it; each has the status its alerts are found by.
    struct CauseStatus {
        platform::WriteFailure failure;
        OSErr status;
    };
    static constexpr CauseStatus kStatuses[] = {
        {platform::WriteFailure::DiskFull, dskFulErr},     {platform::WriteFailure::ReadOnlyDisk, vLckdErr},
        {platform::WriteFailure::NoPermission, wrPermErr}, {platform::WriteFailure::DiskError, ioErr},
        {platform::WriteFailure::FolderGone, dirNFErr},    {platform::WriteFailure::NameRefused, bdNamErr},
    };
    const platform::WriteFailure failure = platform::WriteFailureOf(error);
    for (const CauseStatus& cause : kStatuses) {
        if (cause.failure == failure) return cause.status;
    }
    return otherwise;
}

OSErr StreamFailure(std::FILE* stream) {
    if (std::fflush(stream) != 0) return WriteFailureOf(errno, kOpenWriteFailed);
    if (std::ferror(stream) == 0) {
        return ::fsync(fileno(stream)) == 0 ? OSErr{noErr} : WriteFailureOf(errno, kOpenWriteFailed);
    }
    // An earlier write failed, and the stream kept no cause: the file system tells whether it is full or
    // read-only (the part written still fills it).
    struct statvfs volume {};
    if (::fstatvfs(fileno(stream), &volume) == 0) {
        if ((volume.f_flag & ST_RDONLY) != 0) return vLckdErr;
        if (volume.f_bavail == 0) return dskFulErr;
    }
    return kOpenWriteFailed;
}

std::string PathOf(const FSRef& ref) {
    UInt8 path[kMaxPath];
    if (FSRefMakePath(&ref, path, sizeof path) != noErr) return {};
    return reinterpret_cast<const char*>(path);
}

std::string NameOf(const FSRef& ref) {
    const std::string path = PathOf(ref);
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

OSErr DataFork::Open(const FSRef& ref, SInt16 permission) {
    Close();
    FSCatalogInfo info{};
    const OSErr found = FSGetCatalogInfo(&ref, kFSCatInfoNodeFlags | kFSCatInfoPermissions, &info, nullptr, nullptr,
                                         nullptr);
    if (found != noErr) return found;
    const std::string path = PathOf(ref);
    if (path.empty()) return bdNamErr;
    const bool locked = (info.nodeFlags & kFSNodeLockedMask) != 0;
    switch (permission) {
        case fsRdPerm:
            mStream = std::fopen(path.c_str(), "r");
            return mStream != nullptr ? OSErr{noErr} : OSErr{kOpenReadFailed};
        case fsWrPerm:
        case fsRdWrPerm:
            if (locked) return fLckdErr;
            return OpenForWriting(path, permission);
        default:
            return noErr;
    }
}

OSErr DataFork::OpenNew(const std::string& path, SInt16 permission) {
    Close();
    if (permission != fsWrPerm && permission != fsRdWrPerm) return fnfErr;
    return OpenForWriting(path, permission);
}

OSErr DataFork::OpenForWriting(const std::string& path, SInt16 permission) {
    const OSErr failed = permission == fsWrPerm ? OSErr{kOpenWriteFailed} : OSErr{kOpenReadWriteFailed};
    // The text goes to a fresh file beside the target, which stays as it was until the commit.
    mSave.emplace(path);
    if (const int error = mSave->Begin(); error != 0) {
        mSave.reset();
        return WriteFailureOf(error, failed);
    }
    // The stream has a descriptor of its own, which it closes; the save keeps its own for the commit.
    const int copy = ::fcntl(mSave->Descriptor(), F_DUPFD_CLOEXEC, 0);
    mStream = copy >= 0 ? fdopen(copy, permission == fsWrPerm ? "w" : "w+") : nullptr;
    if (mStream == nullptr) {
        if (copy >= 0) ::close(copy);
        mSave.reset();
        return failed;
    }
    return noErr;
}

OSErr DataFork::Commit() {
    if (mStream == nullptr) return kOpenWriteFailed;
    if (!mSave) return noErr;
    OSErr failure = StreamFailure(mStream);
    // The target's type and creator belong to the file the user sees, so they move to the new text.
    const std::string target = mSave->File();
    FSRef targetRef;
    FSCatalogInfo finder{};
    const bool hasFinderInfo =
        FSPathMakeRef(reinterpret_cast<const UInt8*>(target.c_str()), &targetRef, nullptr) == noErr &&
        FSGetCatalogInfo(&targetRef, kFSCatInfoFinderInfo, &finder, nullptr, nullptr, nullptr) == noErr;
    if (std::fclose(mStream) != 0 && failure == noErr) failure = WriteFailureOf(errno, kOpenWriteFailed);
    mStream = nullptr;
    if (failure == noErr) {
        if (const int error = mSave->Commit(); error != 0) failure = WriteFailureOf(error, kOpenWriteFailed);
    }
    mSave.reset();
    if (failure != noErr) return failure;
    if (hasFinderInfo && FSPathMakeRef(reinterpret_cast<const UInt8*>(target.c_str()), &targetRef, nullptr) == noErr) {
        FSSetCatalogInfo(&targetRef, kFSCatInfoFinderInfo, &finder);
    }
    return noErr;
}

SInt16 DataFork::Close() {
    SInt16 result = 0;
    if (mStream != nullptr) {
        result = std::fclose(mStream) == 0 ? SInt16{0} : SInt16{ioErr};
        mStream = nullptr;
    }
    mSave.reset();
    return result;
}

}  // namespace routa_files

MyFFile::~MyFFile() { mFork.Close(); }

SInt16 MyFFile::OpenDataFork(SInt16 permission) {
    FSRef ref;
    const OSErr made = FSpMakeFSRef(&mSpec, &ref);
    if (made == fnfErr) {
        // Told apart: the file is gone, or its whole folder is.
        FSSpec again{};
        if (FSMakeFSSpec(mSpec.vRefNum, mSpec.parID, mSpec.name, &again) == dirNFErr) return dirNFErr;
    }
    if (made != noErr) return made;
    return mFork.Open(ref, permission);
}

SInt16 MyFFile::OpenDataForkForSave(SInt16 permission) {
    // Asked of the record itself, which reaches the file it was made for, not of its name, which another file may
    // have come to have.
    FSRef ref;
    if (FSpMakeFSRef(&mSpec, &ref) != fnfErr) return OpenDataFork(permission);
    // Not there yet: nothing is made before the commit (a folder that is gone fails its first step, dirNFErr).
    UInt8 path[kMaxPath];
    if (const OSStatus named = TarnFSpMakePath(&mSpec, path, sizeof path); named != noErr) {
        return static_cast<OSErr>(named);
    }
    return mFork.OpenNew(reinterpret_cast<const char*>(path), permission);
}

SInt16 MyFFile::CloseDataFork() { return mFork.Close(); }

OSErr MyFFile::CommitDataFork() { return mFork.Commit(); }

MyFFile2::~MyFFile2() { mFork.Close(); }

CFStringRef MyFFile2::CreateFileStrigRef(CFStringRef* out) {
    CFStringRef name = CFStringCreateWithCString(nullptr, routa_files::NameOf(mRef).c_str(), kCFStringEncodingUTF8);
    if (out != nullptr) *out = name;
    return name;
}

SInt16 MyFFile2::OpenDataFork(SInt16 permission) { return mFork.Open(mRef, permission); }

SInt16 MyFFile2::CloseDataFork() { return mFork.Close(); }

OSErr MyFFile2::CommitDataFork() { return mFork.Commit(); }

namespace {

// Alert style of the file alerts: caution.
constexpr UInt16 kCaution = 0x30;
// Messages of the patchbay's message list: the locked file's two halves around its name; the sentences of a file
// that could not be opened or saved, with ^0 for the file's name and ^1 for the cause, and the causes.
constexpr short kMsgLockedBefore = 65;
constexpr short kMsgLockedAfter = 66;
constexpr short kMsgDiskFull = 94;
constexpr short kMsgFolderReadOnly = 95;
constexpr short kMsgFolderGone = 96;
constexpr short kMsgNoPermission = 97;
constexpr short kMsgDiskError = 98;
constexpr short kMsgNotWritten = 99;
constexpr short kMsgNameRefused = 109;

// What the person reads for a failure: the sentence naming the file, and its cause.
struct FileFailure {
    long code;
    short sentence;
    short cause;
};

constexpr FileFailure kFileFailures[] = {
    {dskFulErr, patchbay_messages::kCannotSaveFile, kMsgDiskFull},
    {wPrErr, patchbay_messages::kCannotSaveFile, kMsgFolderReadOnly},
    {vLckdErr, patchbay_messages::kCannotSaveFile, kMsgFolderReadOnly},
    {dirNFErr, patchbay_messages::kCannotSaveFile, kMsgFolderGone},
    {wrPermErr, patchbay_messages::kCannotSaveFile, kMsgNoPermission},
    {ioErr, patchbay_messages::kCannotSaveFile, kMsgDiskError},
    {bdNamErr, patchbay_messages::kCannotSaveFile, kMsgNameRefused},
    {kOpenWriteFailed, patchbay_messages::kCannotSaveFile, kMsgNotWritten},
    {kOpenReadWriteFailed, patchbay_messages::kCannotSaveFile, kMsgNotWritten},
    {kOpenReadFailed, patchbay_messages::kCannotOpenFile, patchbay_messages::kFileUnreadable},
};

void ShowCaution(const std::string& text) { TarnMessageBox(text, kCaution); }

// The folder of a file whose path is given; empty for none.
std::string FolderOfPath(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {};
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// A file that could not be saved is named with its folder, below: a folder the person typed that is not there, or
// one that is read-only, is found by it. A file that could not be opened was chosen where it is.
void ShowFileOpenAlert(long code, const std::string& name, const std::string& folder) {
    if (code == fLckdErr) {
        const std::string before = TarnMessageText(kMsgLockedBefore) + " ";
        const std::string after = " " + TarnMessageText(kMsgLockedAfter);
        const std::size_t rest = TarnAlertLength(before) + TarnAlertLength(after);
        TarnMessageBox(before + TarnNameBeside(name, rest) + after, FolderExplanation(folder), kCaution);
        return;
    }
    for (const FileFailure& failure : kFileFailures) {
        if (failure.code == code) {
            const bool saving = failure.sentence == patchbay_messages::kCannotSaveFile;
            FileReasonAlert(failure.sentence, name, TarnMessageText(failure.cause), saving ? folder : std::string());
            return;
        }
    }
    ShowCaution("Routa Error.(OS Error)");
}

}  // namespace

void FileOpenAlert(long code, const FSSpec& fileSpec) {
    UInt8 path[kMaxPath] = {0};
    const std::string folder =
        TarnFSpMakePath(&fileSpec, path, sizeof path) == noErr ? FolderOfPath(reinterpret_cast<const char*>(path)) : "";
    ShowFileOpenAlert(code, FileNameOf(fileSpec), folder);
}

void FileOpenAlertFSRef(long code, const FSRef* ref) {
    ShowFileOpenAlert(code, ref != nullptr ? routa_files::NameOf(*ref) : std::string(),
                      ref != nullptr ? FolderOfPath(routa_files::PathOf(*ref)) : std::string());
}

void FileOpenAlertNamed(long code, const std::string& name, const std::string& folder) {
    ShowFileOpenAlert(code, name, folder);
}
