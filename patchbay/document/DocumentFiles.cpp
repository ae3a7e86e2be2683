#include "DocumentFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "PatchbayResourceIds.h"
#include "Resources.h"
#include "TarnMessageBox.h"

namespace routa_files {
namespace {

// Paths handed to stdio are at most the Mac's 1024 bytes.
constexpr std::size_t kMaxPath = 1024;

}  // namespace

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
        case fsRdWrPerm: {
            const OSErr failed = permission == fsWrPerm ? OSErr{kOpenWriteFailed} : OSErr{kOpenReadWriteFailed};
            if (locked) return fLckdErr;
            // The text goes to a fresh file beside the target, which stays as it was until the commit.
            std::string temporary = path + ".XXXXXX";
            if (temporary.size() >= kMaxPath) return failed;
            const int fd = mkstemp(temporary.data());
            if (fd < 0) return failed;
            mStream = fdopen(fd, permission == fsWrPerm ? "w" : "w+");
            if (mStream == nullptr) {
                ::close(fd);
                ::unlink(temporary.c_str());
                return failed;
            }
            mTarget = path;
            mTemporary = temporary;
            return noErr;
        }
        default:
            return noErr;
    }
}

OSErr DataFork::Commit() {
    if (mStream == nullptr) return kOpenWriteFailed;
    if (mTemporary.empty()) return noErr;
    const bool written = std::fflush(mStream) == 0 && std::ferror(mStream) == 0 && ::fsync(fileno(mStream)) == 0;
    struct stat target {};
    if (written && ::stat(mTarget.c_str(), &target) == 0) ::fchmod(fileno(mStream), target.st_mode & 07777);
    // The target's type and creator belong to the file the user sees, so they move to the new text.
    FSRef targetRef;
    FSCatalogInfo finder{};
    const bool hasFinderInfo =
        FSPathMakeRef(reinterpret_cast<const UInt8*>(mTarget.c_str()), &targetRef, nullptr) == noErr &&
        FSGetCatalogInfo(&targetRef, kFSCatInfoFinderInfo, &finder, nullptr, nullptr, nullptr) == noErr;
    const bool closed = std::fclose(mStream) == 0;
    mStream = nullptr;
    if (!written || !closed || std::rename(mTemporary.c_str(), mTarget.c_str()) != 0) {
        ::unlink(mTemporary.c_str());
        mTemporary.clear();
        return kOpenWriteFailed;
    }
    mTemporary.clear();
    if (hasFinderInfo && FSPathMakeRef(reinterpret_cast<const UInt8*>(mTarget.c_str()), &targetRef, nullptr) == noErr) {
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
    if (!mTemporary.empty()) {
        ::unlink(mTemporary.c_str());
        mTemporary.clear();
    }
    return result;
}

}  // namespace routa_files

MyFFile::~MyFFile() { mFork.Close(); }

SInt16 MyFFile::OpenDataFork(SInt16 permission) {
    FSRef ref;
    const OSErr made = FSpMakeFSRef(&mSpec, &ref);
    if (made != noErr) return made;
    return mFork.Open(ref, permission);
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

void ShowCaution(const std::string& text) { TarnMessageBox(text, kCaution); }

void ShowFileOpenAlert(long code, const std::string& name) {
    switch (code) {
        case wrPermErr:
            ShowCaution("Routa Error.(write permissions error)");
            return;
        case wPrErr:
        case fLckdErr:
        case vLckdErr:
            ShowCaution(TarnMessageText(65) + " " + name + " " + TarnMessageText(66));
            return;
        case kOpenReadFailed:
        case kOpenWriteFailed:
        case kOpenReadWriteFailed:
            ShowCaution("Routa Error.(I/O System Errors)");
            return;
        default:
            ShowCaution("Routa Error.(OS Error)");
    }
}

}  // namespace

void FileOpenAlert(long code, const FSSpec& fileSpec) {
    ShowFileOpenAlert(code, std::string(reinterpret_cast<const char*>(fileSpec.name + 1), fileSpec.name[0]));
}

void FileOpenAlertFSRef(long code, const FSRef* ref) {
    ShowFileOpenAlert(code, ref != nullptr ? routa_files::NameOf(*ref) : std::string());
}
