#include "SafeSave.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <filesystem>
#include <random>

#include "Characters.h"

namespace platform {
namespace {

// Links followed before the path counts as a loop, as the kernel's own limit.
constexpr int kMaxLinks = 40;
// The temporary file's name: the file's, a dot and six characters, as mkstemp makes them.
constexpr int kTemporaryCharacters = 6;
constexpr char kTemporarySeparator = '.';
constexpr char kTemporaryAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr int kTemporaryAttempts = 100;
// A file written beside an existing one is the saver's alone until it takes the file's access.
constexpr mode_t kTemporaryAccess = 0600;
// A new file gets what any created file gets: this, less the umask.
constexpr mode_t kNewFileAccess = 0666;

// The file a path names once its symbolic links are followed (a relative link is read from its own folder).
// The file itself need not exist: a link to nowhere names the file to make. 0, or ELOOP.
int FollowLinks(const std::string& path, std::string& file) {
    std::filesystem::path current(path);
    for (int hop = 0; hop < kMaxLinks; ++hop) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            file = current.string();
            return 0;
        }
        char target[PATH_MAX];
        const ssize_t length = ::readlink(current.c_str(), target, sizeof target);
        if (length < 0 || static_cast<std::size_t>(length) >= sizeof target) return length < 0 ? errno : ENAMETOOLONG;
        const std::filesystem::path next(std::string(target, static_cast<std::size_t>(length)));
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    return ELOOP;
}

// The temporary file's path beside the file but for its random characters: the file's name and a dot. Of a name
// too long for the folder's file system to take the random characters after it, only the beginning is kept (and
// no character cut in the middle of its bytes).
std::string TemporaryStem(const std::string& file) {
    const std::filesystem::path path(file);
    const std::filesystem::path folder = path.parent_path();
    std::string name = path.filename().string();
    const long limit = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
    const std::size_t longest = static_cast<std::size_t>(limit > kTemporaryCharacters + 1 ? limit : NAME_MAX) -
                                kTemporaryCharacters - 1;
    name = WholeCharactersWithin(name, longest);
    return (folder / name).string() + kTemporarySeparator;
}

std::string RandomSuffix() {
    thread_local std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kTemporaryAlphabet - 2);
    std::string suffix(kTemporaryCharacters, 'X');
    for (char& c : suffix) c = kTemporaryAlphabet[pick(generator)];
    return suffix;
}

// Writes all of text into the descriptor from the offset on: 0 or errno.
int WriteAt(int descriptor, const std::string& text, off_t offset) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t written = ::pwrite(descriptor, text.data() + done, text.size() - done,
                                         offset + static_cast<off_t>(done));
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        done += static_cast<std::size_t>(written);
    }
    return 0;
}

// The whole content of a descriptor: 0 or errno.
int ReadAll(int descriptor, std::string& text) {
    text.clear();
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::pread(descriptor, buffer, sizeof buffer, static_cast<off_t>(text.size()));
        if (got < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (got == 0) return 0;
        text.append(buffer, static_cast<std::size_t>(got));
    }
}

// The file's content becomes text, synced: 0 or errno.
int Overwrite(int descriptor, const std::string& text) {
    if (const int failed = WriteAt(descriptor, text, 0); failed != 0) return failed;
    if (::ftruncate(descriptor, static_cast<off_t>(text.size())) != 0) return errno;
    return ::fsync(descriptor) == 0 ? 0 : errno;
}

// Writes the synced text of the temporary file into the file itself, which keeps its inode and with it every
// name, its owner, group, access and attributes. A write that fails puts the earlier text back.
int WriteInPlace(int temporary, const std::string& file) {
    std::string text;
    if (const int failed = ReadAll(temporary, text); failed != 0) return failed;
    const int descriptor = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
    if (descriptor < 0) return errno;
    std::string earlier;
    int failure = ReadAll(descriptor, earlier);
    if (failure == 0) {
        failure = Overwrite(descriptor, text);
        if (failure != 0) Overwrite(descriptor, earlier);
    }
    if (::close(descriptor) != 0 && failure == 0) failure = errno;
    return failure;
}

// A rename reaches the disk with its folder.
void SyncFolderOf(const std::string& file) {
    std::filesystem::path folder = std::filesystem::path(file).parent_path();
    if (folder.empty()) folder = ".";
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return;
    ::fsync(descriptor);
    ::close(descriptor);
}

}  // namespace

SafeSave::SafeSave(const std::string& path) { mLinkError = FollowLinks(path, mFile); }

SafeSave::~SafeSave() { Abandon(); }

int SafeSave::Begin() {
    Abandon();
    mUnreadable = false;
    if (mLinkError != 0) return mLinkError;
    struct stat st {};
    const bool exists = ::stat(mFile.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) return EISDIR;
    // What opening the file for writing would refuse, the save refuses, before anything is made: a protected file
    // is not replaced behind its owner's back.
    if (exists && ::faccessat(AT_FDCWD, mFile.c_str(), W_OK, AT_EACCESS) != 0) return errno;
    const std::string stem = TemporaryStem(mFile);
    for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
        const std::string temporary = stem + RandomSuffix();
        const int descriptor = ::open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC,
                                      exists ? kTemporaryAccess : kNewFileAccess);
        if (descriptor >= 0) {
            mTemporary = temporary;
            mDescriptor = descriptor;
            return 0;
        }
        // Nothing can be made beside a file in a folder this process may not write: the text waits in memory and
        // goes into the file itself.
        if (exists && (errno == EACCES || errno == EPERM)) return HoldInMemory();
        if (errno != EEXIST) return errno;
    }
    return EEXIST;
}

int SafeSave::HoldInMemory() {
    if (const int refused = MayReadForInPlace(); refused != 0) return refused;
    const int descriptor = ::memfd_create("tarn-safe-save", MFD_CLOEXEC);
    if (descriptor < 0) return errno;
    mDescriptor = descriptor;
    mInPlace = true;
    return 0;
}

int SafeSave::Write(const std::string& bytes) {
    if (mDescriptor < 0) return EBADF;
    const off_t end = ::lseek(mDescriptor, 0, SEEK_END);
    return end < 0 ? errno : WriteAt(mDescriptor, bytes, end);
}

int SafeSave::MayReadForInPlace() {
    if (::faccessat(AT_FDCWD, mFile.c_str(), R_OK, AT_EACCESS) == 0) return 0;
    const int refused = errno;
    mUnreadable = refused == EACCES;
    return refused;
}

int SafeSave::Commit() {
    if (mDescriptor < 0) return EBADF;
    mUnreadable = false;
    int failure = ::fsync(mDescriptor) == 0 ? 0 : errno;
    bool inPlace = mInPlace;
    struct stat file {};
    if (failure == 0 && !inPlace && ::stat(mFile.c_str(), &file) == 0) {
        struct stat mine {};
        if (file.st_nlink > 1) {
            inPlace = true;
        } else if (::fstat(mDescriptor, &mine) == 0 && (mine.st_uid != file.st_uid || mine.st_gid != file.st_gid) &&
                   ::fchown(mDescriptor, file.st_uid, file.st_gid) != 0) {
            // Only the owner's own process or root may give a file away: another's file is written in place.
            inPlace = true;
        } else if (::fchmod(mDescriptor, file.st_mode & 07777) != 0) {
            failure = errno;
        }
    }
    if (failure == 0 && inPlace) failure = MayReadForInPlace();
    if (failure == 0) {
        if (inPlace) {
            failure = WriteInPlace(mDescriptor, mFile);
        } else if (::rename(mTemporary.c_str(), mFile.c_str()) == 0) {
            mTemporary.clear();
            SyncFolderOf(mFile);
        } else {
            failure = errno;
        }
    }
    Abandon();
    return failure;
}

void SafeSave::Abandon() {
    if (mDescriptor >= 0) ::close(mDescriptor);
    mDescriptor = -1;
    if (!mTemporary.empty()) ::unlink(mTemporary.c_str());
    mTemporary.clear();
    mInPlace = false;
}

}  // namespace platform
