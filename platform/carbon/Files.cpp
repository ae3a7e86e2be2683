// The File Manager on POSIX calls. Every object an FSSpec or FSRef names has an id in one table of host paths;
// the records carry ids, never pointers, so they can be copied and compared as bytes.
#include "Files.h"

#include <QString>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "CFString.h"
#include "FileRecordNames.h"
#include "HostPath.h"
#include "TarnCFStringText.h"

namespace {

namespace fs = std::filesystem;

// The Mac's longest POSIX path, terminator included; a longer one cannot be named.
constexpr std::size_t kMaxPathBytes = 1024;
constexpr std::size_t kMaxSpecNameBytes = 63;
constexpr UInt32 kRefMagic = 0x546E4652;  // 'TnFR': the record was made here
constexpr UInt32 kFirstNodeID = 100;      // ids below are the Mac's fixed ones (fsRtDirID)
constexpr char kTypeCreatorAttribute[] = "user.tarn.type-creator";
// A record made for a file by its short name carries this mark in the last bytes of its name field, which a short
// name (31 bytes at most) never reaches: the record reaches that file alone, never a file that comes to have the
// short name as its very name. A record without the mark reaches the file of its very name alone.
constexpr std::size_t kShortRecordMarkAt = sizeof(Str63) - 4;
constexpr UInt8 kShortRecordMark[4] = {'T', 'n', 'S', 'h'};

struct NodeTable {
    std::mutex mutex;
    std::map<UInt32, std::string> pathOf;
    std::map<std::string, UInt32> idOf;
    UInt32 next = kFirstNodeID;
    // Type and creator of files on file systems without extended attributes.
    std::map<std::string, std::pair<OSType, OSType>> typeCreator;
    // Ids of the files whose records were given their short names: a short name reaches its file only then.
    std::set<UInt32> shortNamed;
};

NodeTable& nodes() {
    static NodeTable* table = new NodeTable;  // records may be used until the process ends
    return *table;
}

std::string normalised(const std::string& path) {
    std::string p = fs::path(path).lexically_normal().string();
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}

UInt32 idFor(const std::string& path) {
    const std::string p = normalised(path);
    if (p == "/") return fsRtDirID;
    NodeTable& t = nodes();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.idOf.find(p);
    if (it != t.idOf.end()) return it->second;
    const UInt32 id = t.next++;
    t.idOf.emplace(p, id);
    t.pathOf.emplace(id, p);
    return id;
}

bool shortNameGiven(UInt32 id) {
    NodeTable& t = nodes();
    std::lock_guard<std::mutex> lock(t.mutex);
    return t.shortNamed.contains(id);
}

bool pathFor(UInt32 id, std::string& path) {
    if (id == static_cast<UInt32>(fsRtDirID)) {
        path.assign(1, '/');
        return true;
    }
    NodeTable& t = nodes();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.pathOf.find(id);
    if (it == t.pathOf.end()) return false;
    path = it->second;
    return true;
}

std::string parentOf(const std::string& path) {
    const std::string parent = fs::path(path).parent_path().string();
    return parent.empty() ? "/" : parent;
}

std::string join(const std::string& folder, const std::string& name) {
    std::string path = folder;
    if (path != "/") path += '/';
    path += name;
    return path;
}

bool exists(const std::string& path, struct stat* st = nullptr) {
    struct stat local {};
    return ::lstat(path.c_str(), st != nullptr ? st : &local) == 0;
}

bool isFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

OSErr status(OSStatus code) { return static_cast<OSErr>(code); }

// The Mac status of a failed POSIX call that changed something.
OSErr fromErrno(int error) {
    switch (error) {
    case ENOENT:
        return status(fnfErr);
    case ENOTDIR:
        return status(dirNFErr);
    case EEXIST:
        return status(dupFNErr);
    case ENOTEMPTY:
        return status(fBsyErr);
    case EACCES:
    case EPERM:
        return status(wrPermErr);
    case EROFS:
        return status(vLckdErr);
    case ENAMETOOLONG:
        return status(bdNamErr);
    case ENOSPC:
        return status(dskFulErr);
    default:
        return status(ioErr);
    }
}

void makeRef(const std::string& path, FSRef* ref) {
    std::memset(ref->hidden, 0, sizeof ref->hidden);
    const UInt32 id = idFor(path);
    std::memcpy(ref->hidden, &kRefMagic, 4);
    std::memcpy(ref->hidden + 4, &id, 4);
}

// The path an FSRef names; false for a record not made here.
bool pathOfRef(const FSRef* ref, std::string& path) {
    if (ref == nullptr) return false;
    UInt32 magic = 0;
    UInt32 id = 0;
    std::memcpy(&magic, ref->hidden, 4);
    std::memcpy(&id, ref->hidden + 4, 4);
    return magic == kRefMagic && pathFor(id, path);
}

// A name as one path component; false for what cannot be one.
bool validName(const std::string& name, bool classic) {
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
        name.find('\0') != std::string::npos)
        return false;
    return !classic || name.find(':') == std::string::npos;
}

bool pathFits(const std::string& path) { return path.size() + 1 <= kMaxPathBytes; }

// A record name in Mac Roman as the file system's UTF-8; empty for none and for one holding NUL, which names no
// file.
std::string utf8FromMacRoman(ConstStr255Param name) {
    if (name == nullptr) return {};
    const std::string macRoman(reinterpret_cast<const char*>(name + 1), name[0]);
    return macRoman.find('\0') == std::string::npos ? TarnUTF8OfMacRoman(macRoman) : std::string();
}

std::string utf8FromUnicode(UniCharCount length, const UniChar* name) {
    if (name == nullptr) return {};
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(name), static_cast<qsizetype>(length)).toStdString();
}

// The path of the file in the folder that a record's short name stands for; none when the name is no file's short
// name there, or one no record was given.
std::optional<std::string> pathOfShortName(const std::string& folder, const std::string& recordName) {
    const std::optional<UInt32> id = carbon_files::IdOfShortRecordName(recordName);
    std::string path;
    if (!id || !pathFor(*id, path) || parentOf(path) != normalised(folder)) return std::nullopt;
    const std::string name = fs::path(path).filename().string();
    if (carbon_files::RecordHoldsName(name) || carbon_files::ShortRecordName(name, *id) != recordName ||
        !shortNameGiven(*id))
        return std::nullopt;
    return path;
}

// The other file of the folder whose record's name the path's would be, so that a person could not tell the two
// apart: for a name records hold, with no file of that very name, the file whose short record name it is; for a name
// they do not hold, the file of the very name its short record name is. None when the name is the path's own.
std::optional<std::string> recordTwin(const std::string& path) {
    const std::string folder = parentOf(path);
    const std::string name = fs::path(path).filename().string();
    if (carbon_files::RecordHoldsName(name)) {
        if (exists(path)) return std::nullopt;
        return pathOfShortName(folder, name);
    }
    const std::string shortPath = join(folder, carbon_files::ShortRecordName(name, idFor(path)));
    if (exists(shortPath)) return shortPath;
    return std::nullopt;
}

void markShortRecord(FSSpec& fileSpec) {
    std::memcpy(fileSpec.name + kShortRecordMarkAt, kShortRecordMark, sizeof kShortRecordMark);
}

bool markedShortRecord(const FSSpec& fileSpec) {
    return fileSpec.name[0] < kShortRecordMarkAt &&
           std::memcmp(fileSpec.name + kShortRecordMarkAt, kShortRecordMark, sizeof kShortRecordMark) == 0;
}

// The FSSpec record of a path: its folder's id and its name in Mac Roman, or the short name of a name no record
// holds (FileRecordNames.h), marked as made by it. dupFNErr when another file would go by the same name
// (recordTwin). A short name given reaches its file by name from then on where no file has that very name.
OSErr makeSpec(const std::string& path, FSSpec* fileSpec) {
    const std::string name = fs::path(path).filename().string();
    const bool holds = carbon_files::RecordHoldsName(name);
    if (recordTwin(path)) return status(dupFNErr);
    const UInt32 id = holds ? 0 : idFor(path);
    const std::string held = holds ? name : carbon_files::ShortRecordName(name, id);
    CFStringRef s = CFStringCreateWithCString(nullptr, held.c_str(), kCFStringEncodingUTF8);
    Str255 pascal{};
    const bool ok = s != nullptr && CFStringGetPascalString(s, pascal, kMaxSpecNameBytes + 1, kCFStringEncodingMacRoman);
    if (s != nullptr) CFRelease(s);
    if (!ok) return status(bdNamErr);
    if (!holds) {
        NodeTable& t = nodes();
        std::lock_guard<std::mutex> lock(t.mutex);
        t.shortNamed.insert(id);
    }
    fileSpec->vRefNum = kFSTarnVolume;
    fileSpec->parID = static_cast<SInt32>(idFor(parentOf(path)));
    std::memcpy(fileSpec->name, pascal, sizeof fileSpec->name);
    if (!holds) markShortRecord(*fileSpec);
    return noErr;
}

// The path a name reaches in the folder (existing or not), as a record is made of it: the file of that very name,
// else the file a short name given stands for (byShortName), else the name itself.
OSErr pathOfRecordName(const std::string& folder, const std::string& name, std::string& path, bool& byShortName) {
    const bool plain = validName(name, true);
    byShortName = false;
    if (plain && exists(join(folder, name))) {
        path = join(folder, name);
    } else if (std::optional<std::string> named = pathOfShortName(folder, name)) {
        path = *named;
        byShortName = true;
    } else {
        if (!plain) return status(bdNamErr);
        path = join(folder, name);
    }
    return pathFits(path) ? OSErr{noErr} : status(bdNamErr);
}

// The path of a name in UTF-8 in a folder an FSRef names (existing or not).
OSErr namedPath(const FSRef* parentRef, const char* name, std::string& path) {
    std::string folder;
    if (!pathOfRef(parentRef, folder)) return status(paramErr);
    if (!isFolder(folder)) return status(dirNFErr);
    if (!validName(name, false)) return status(bdNamErr);
    path = join(folder, name);
    return pathFits(path) ? OSErr{noErr} : status(bdNamErr);
}

// The path an FSSpec names (existing or not): the file its record was made for, whatever file has come to have its
// name since. A record made by a short name reaches that name's file (paramErr when the name is no short name
// given in its folder), any other the file of its very name.
OSErr pathOfSpec(const FSSpec* fileSpec, std::string& path) {
    if (fileSpec == nullptr) return status(paramErr);
    std::string folder;
    if (!pathFor(static_cast<UInt32>(fileSpec->parID), folder)) return status(dirNFErr);
    const std::string name = utf8FromMacRoman(fileSpec->name);
    if (markedShortRecord(*fileSpec)) {
        const std::optional<std::string> named = pathOfShortName(folder, name);
        if (!named) return status(paramErr);
        path = *named;
    } else {
        if (!validName(name, true)) return status(bdNamErr);
        path = join(folder, name);
    }
    return pathFits(path) ? OSErr{noErr} : status(bdNamErr);
}

// The path of a child of a folder FSRef.
OSErr childPath(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name, std::string& path) {
    std::string folder;
    if (!pathOfRef(parentRef, folder)) return status(paramErr);
    if (!isFolder(folder)) return status(dirNFErr);
    const std::string utf8 = utf8FromUnicode(nameLength, name);
    if (!validName(utf8, false)) return status(bdNamErr);
    path = join(folder, utf8);
    return pathFits(path) ? OSErr{noErr} : status(bdNamErr);
}

void writeTypeCreator(const std::string& path, OSType type, OSType creator) {
    const UInt8 bytes[8] = {static_cast<UInt8>(type >> 24), static_cast<UInt8>(type >> 16),
                            static_cast<UInt8>(type >> 8), static_cast<UInt8>(type),
                            static_cast<UInt8>(creator >> 24), static_cast<UInt8>(creator >> 16),
                            static_cast<UInt8>(creator >> 8), static_cast<UInt8>(creator)};
    if (::setxattr(path.c_str(), kTypeCreatorAttribute, bytes, sizeof bytes, 0) == 0) return;
    NodeTable& t = nodes();
    std::lock_guard<std::mutex> lock(t.mutex);
    t.typeCreator[normalised(path)] = {type, creator};
}

void readTypeCreator(const std::string& path, OSType& type, OSType& creator) {
    UInt8 bytes[8];
    type = creator = 0;
    if (::getxattr(path.c_str(), kTypeCreatorAttribute, bytes, sizeof bytes) == sizeof bytes) {
        type = (UInt32{bytes[0]} << 24) | (UInt32{bytes[1]} << 16) | (UInt32{bytes[2]} << 8) | bytes[3];
        creator = (UInt32{bytes[4]} << 24) | (UInt32{bytes[5]} << 16) | (UInt32{bytes[6]} << 8) | bytes[7];
        return;
    }
    NodeTable& t = nodes();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.typeCreator.find(normalised(path));
    if (it != t.typeCreator.end()) std::tie(type, creator) = it->second;
}

bool locked(const struct stat& st) { return (st.st_mode & S_IWUSR) == 0; }

OSErr setLocked(const std::string& path, bool lock) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return fromErrno(errno);
    const mode_t writable = S_IWUSR | S_IWGRP | S_IWOTH;
    const mode_t mode = lock ? (st.st_mode & ~writable) : (st.st_mode | S_IWUSR);
    return ::chmod(path.c_str(), mode & 07777) == 0 ? OSErr{noErr} : fromErrno(errno);
}

OSErr createFile(const std::string& path, OSType creator, OSType type) {
    if (!isFolder(parentOf(path))) return status(dirNFErr);
    const int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0) return fromErrno(errno);
    ::close(fd);
    writeTypeCreator(path, type, creator);
    return noErr;
}

OSErr deletePath(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return fromErrno(errno);
    if (S_ISDIR(st.st_mode)) return ::rmdir(path.c_str()) == 0 ? OSErr{noErr} : fromErrno(errno);
    if (locked(st)) return status(fLckdErr);
    return ::unlink(path.c_str()) == 0 ? OSErr{noErr} : fromErrno(errno);
}

}  // namespace

OSErr FSMakeFSSpec(FSVolumeRefNum, SInt32 dirID, ConstStr255Param fileName, FSSpec* fileSpec) {
    if (fileSpec == nullptr || fileName == nullptr) return status(paramErr);
    std::string folder;
    if (!pathFor(static_cast<UInt32>(dirID), folder) || !isFolder(folder)) return status(dirNFErr);
    if (fileName[0] > kMaxSpecNameBytes) return status(bdNamErr);
    std::string path;
    bool byShortName = false;
    if (OSErr err = pathOfRecordName(folder, utf8FromMacRoman(fileName), path, byShortName); err != noErr) return err;
    fileSpec->vRefNum = kFSTarnVolume;
    fileSpec->parID = dirID;
    std::memset(fileSpec->name, 0, sizeof fileSpec->name);
    std::memcpy(fileSpec->name, fileName, static_cast<std::size_t>(fileName[0]) + 1);
    if (byShortName) markShortRecord(*fileSpec);
    return exists(path) ? OSErr{noErr} : status(fnfErr);
}

OSErr TarnFSMakeFSSpecNamed(const FSRef* parentRef, const char* name, FSSpec* fileSpec) {
    if (fileSpec == nullptr || name == nullptr) return status(paramErr);
    std::string path;
    if (OSErr err = namedPath(parentRef, name, path); err != noErr) return err;
    if (OSErr err = makeSpec(path, fileSpec); err != noErr) return err;
    return exists(path) ? OSErr{noErr} : status(fnfErr);
}

OSErr FSpMakeFSRef(const FSSpec* source, FSRef* newRef) {
    std::string path;
    if (newRef == nullptr) return status(paramErr);
    if (OSErr err = pathOfSpec(source, path); err != noErr) return err;
    if (!exists(path)) return status(fnfErr);
    makeRef(path, newRef);
    return noErr;
}

OSErr FSMakeFSRefUnicode(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name, TextEncoding,
                         FSRef* newRef) {
    std::string path;
    if (newRef == nullptr) return status(paramErr);
    if (OSErr err = childPath(parentRef, nameLength, name, path); err != noErr) return err;
    if (!exists(path)) return status(fnfErr);
    makeRef(path, newRef);
    return noErr;
}

OSErr FSGetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo, FSCatalogInfo* catalogInfo,
                       HFSUniStr255* outName, FSSpec* fsSpec, FSRef* parentRef) {
    std::string path;
    if (!pathOfRef(ref, path)) return status(paramErr);
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return fromErrno(errno);
    if (catalogInfo != nullptr && whichInfo != kFSCatInfoNone) {
        if (whichInfo & kFSCatInfoNodeFlags)
            catalogInfo->nodeFlags = static_cast<UInt16>((S_ISDIR(st.st_mode) ? kFSNodeIsDirectoryMask : 0) |
                                                         (locked(st) ? kFSNodeLockedMask : 0));
        if (whichInfo & kFSCatInfoVolume) catalogInfo->volume = kFSTarnVolume;
        if (whichInfo & kFSCatInfoParentDirID)
            catalogInfo->parentDirID = path == "/" ? static_cast<UInt32>(fsRtParID) : idFor(parentOf(path));
        if (whichInfo & kFSCatInfoNodeID) catalogInfo->nodeID = idFor(path);
        if (whichInfo & kFSCatInfoPermissions) {
            catalogInfo->permissions[0] = st.st_uid;
            catalogInfo->permissions[1] = st.st_gid;
            catalogInfo->permissions[2] = st.st_mode & 07777;
            catalogInfo->permissions[3] = 0;
        }
        if (whichInfo & kFSCatInfoFinderInfo) {
            std::memset(catalogInfo->finderInfo, 0, sizeof catalogInfo->finderInfo);
            OSType type = 0;
            OSType creator = 0;
            readTypeCreator(path, type, creator);
            for (int i = 0; i < 4; ++i) {
                catalogInfo->finderInfo[i] = static_cast<UInt8>(type >> (24 - 8 * i));
                catalogInfo->finderInfo[4 + i] = static_cast<UInt8>(creator >> (24 - 8 * i));
            }
        }
        if (whichInfo & kFSCatInfoDataSizes) {
            catalogInfo->dataLogicalSize = S_ISDIR(st.st_mode) ? 0 : static_cast<UInt64>(st.st_size);
            catalogInfo->dataPhysicalSize = static_cast<UInt64>(st.st_blocks) * 512;
        }
    }
    if (outName != nullptr) {
        const std::u16string name = QString::fromStdString(path == "/" ? std::string("/")
                                                                      : fs::path(path).filename().string())
                                        .toStdU16String();
        const std::size_t n = std::min<std::size_t>(name.size(), 255);
        outName->length = static_cast<UInt16>(n);
        std::memcpy(outName->unicode, name.data(), n * sizeof(UniChar));
    }
    if (parentRef != nullptr) makeRef(parentOf(path), parentRef);
    if (fsSpec != nullptr) return makeSpec(path, fsSpec);
    return noErr;
}

OSErr FSSetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* catalogInfo) {
    std::string path;
    if (!pathOfRef(ref, path) || catalogInfo == nullptr) return status(paramErr);
    if (!exists(path)) return status(fnfErr);
    if (whichInfo & kFSCatInfoPermissions) {
        if (::chmod(path.c_str(), static_cast<mode_t>(catalogInfo->permissions[2] & 07777)) != 0)
            return fromErrno(errno);
    }
    if (whichInfo & kFSCatInfoNodeFlags) {
        if (OSErr err = setLocked(path, catalogInfo->nodeFlags & kFSNodeLockedMask); err != noErr) return err;
    }
    if (whichInfo & kFSCatInfoFinderInfo) {
        const UInt8* f = catalogInfo->finderInfo;
        writeTypeCreator(path, (UInt32{f[0]} << 24) | (UInt32{f[1]} << 16) | (UInt32{f[2]} << 8) | f[3],
                         (UInt32{f[4]} << 24) | (UInt32{f[5]} << 16) | (UInt32{f[6]} << 8) | f[7]);
    }
    return noErr;
}

OSErr FSpSetFLock(const FSSpec* fileSpec) {
    std::string path;
    if (OSErr err = pathOfSpec(fileSpec, path); err != noErr) return err;
    return setLocked(path, true);
}

OSErr FSpRstFLock(const FSSpec* fileSpec) {
    std::string path;
    if (OSErr err = pathOfSpec(fileSpec, path); err != noErr) return err;
    return setLocked(path, false);
}

OSErr FSDeleteObject(const FSRef* ref) {
    std::string path;
    if (!pathOfRef(ref, path)) return status(paramErr);
    return deletePath(path);
}

OSErr FSpDelete(const FSSpec* fileSpec) {
    std::string path;
    if (OSErr err = pathOfSpec(fileSpec, path); err != noErr) return err;
    return deletePath(path);
}

OSErr FSpCreate(const FSSpec* fileSpec, OSType creator, OSType fileType, ScriptCode) {
    std::string path;
    if (OSErr err = pathOfSpec(fileSpec, path); err != noErr) return err;
    return createFile(path, creator, fileType);
}

OSErr FSCreateFileUnicode(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name,
                          FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* catalogInfo, FSRef* newRef,
                          FSSpec* newSpec) {
    std::string path;
    if (OSErr err = childPath(parentRef, nameLength, name, path); err != noErr) return err;
    if (OSErr err = createFile(path, 0, 0); err != noErr) return err;
    FSRef made;
    makeRef(path, &made);
    if (catalogInfo != nullptr && whichInfo != kFSCatInfoNone) FSSetCatalogInfo(&made, whichInfo, catalogInfo);
    if (newRef != nullptr) *newRef = made;
    return newSpec != nullptr ? makeSpec(path, newSpec) : OSErr{noErr};
}

OSErr FSCreateDirectoryUnicode(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name,
                               FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* catalogInfo, FSRef* newRef,
                               FSSpec* newSpec, UInt32* newDirID) {
    std::string path;
    if (OSErr err = childPath(parentRef, nameLength, name, path); err != noErr) return err;
    if (::mkdir(path.c_str(), 0777) != 0) return fromErrno(errno);
    FSRef made;
    makeRef(path, &made);
    if (catalogInfo != nullptr && whichInfo != kFSCatInfoNone) FSSetCatalogInfo(&made, whichInfo, catalogInfo);
    if (newRef != nullptr) *newRef = made;
    if (newDirID != nullptr) *newDirID = idFor(path);
    return newSpec != nullptr ? makeSpec(path, newSpec) : OSErr{noErr};
}

void FSpCreateResFile(const FSSpec* fileSpec, OSType creator, OSType fileType, ScriptCode) {
    std::string path;
    if (pathOfSpec(fileSpec, path) != noErr) return;
    if (!exists(path)) {
        createFile(path, creator, fileType);
        return;
    }
    writeTypeCreator(path, fileType, creator);
}

namespace {

// A path handed out NUL-terminated into the caller's buffer; paramErr when it does not fit.
OSStatus copyPathOut(const std::string& p, UInt8* path, UInt32 maxPathSize) {
    if (p.size() + 1 > maxPathSize) return paramErr;
    std::memcpy(path, p.c_str(), p.size() + 1);
    return noErr;
}

}  // namespace

OSStatus FSRefMakePath(const FSRef* ref, UInt8* path, UInt32 maxPathSize) {
    std::string p;
    if (!pathOfRef(ref, p) || path == nullptr) return paramErr;
    return copyPathOut(p, path, maxPathSize);
}

OSStatus TarnFSpMakePath(const FSSpec* fileSpec, UInt8* path, UInt32 maxPathSize) {
    std::string p;
    if (path == nullptr) return paramErr;
    if (OSErr err = pathOfSpec(fileSpec, p); err != noErr) return err;
    return copyPathOut(p, path, maxPathSize);
}

OSStatus TarnFSRecordSharedWith(const FSRef* parentRef, const char* name, char* otherName, UInt32 maxNameSize) {
    if (name == nullptr || otherName == nullptr) return paramErr;
    std::string path;
    if (OSErr err = namedPath(parentRef, name, path); err != noErr) return err;
    const std::optional<std::string> twin = recordTwin(path);
    if (!twin) return fnfErr;
    return copyPathOut(fs::path(*twin).filename().string(), reinterpret_cast<UInt8*>(otherName), maxNameSize);
}

OSStatus FSPathMakeRef(const UInt8* path, FSRef* ref, Boolean* isDirectory) {
    if (path == nullptr || ref == nullptr) return paramErr;
    const std::string p(reinterpret_cast<const char*>(path));
    if (!pathFits(p)) return bdNamErr;
    if (p.empty() || p.front() != '/' || !exists(p)) return fnfErr;
    makeRef(p, ref);
    if (isDirectory != nullptr) *isDirectory = isFolder(p);
    return noErr;
}

CFURLRef CFURLCreateFromFSRef(CFAllocatorRef allocator, const FSRef* fsRef) {
    std::string path;
    if (!pathOfRef(fsRef, path)) return nullptr;
    return CFURLCreateFromFileSystemRepresentation(allocator, reinterpret_cast<const UInt8*>(path.data()),
                                                   static_cast<CFIndex>(path.size()), isFolder(path));
}

Boolean CFURLGetFSRef(CFURLRef url, FSRef* fsRef) {
    UInt8 buffer[kMaxPathBytes];
    if (fsRef == nullptr || !CFURLGetFileSystemRepresentation(url, true, buffer, sizeof buffer)) return false;
    const std::string path = platform::HostFilePath(reinterpret_cast<const char*>(buffer));
    return FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), fsRef, nullptr) == noErr;
}

namespace {

// The folder of a type in a domain, as a path on this host; empty for a type not offered.
std::string folderPath(FSVolumeRefNum domain, OSType folderType) {
    const char* env = std::getenv("HOME");
    const std::string home = env != nullptr ? env : "";
    const bool user = domain == kUserDomain;
    switch (folderType) {
    case kCurrentUserFolderType:
        return home;
    case kControlPanelFolderType:
        return platform::HostPath("/Library/Control Panels");
    case kPreferencesFolderType:
        return user ? (home.empty() ? "" : home + "/Library/Preferences") : platform::HostPath("/Library/Preferences");
    case kApplicationSupportFolderType:
        return user ? (home.empty() ? "" : home + "/Library/Application Support")
                    : platform::HostPath("/Library/Application Support");
    case kTemporaryFolderType:
        return fs::temp_directory_path().string();
    default:
        return {};
    }
}

}  // namespace

OSErr FSFindFolder(FSVolumeRefNum vRefNum, OSType folderType, Boolean createFolder, FSRef* foundRef) {
    if (foundRef == nullptr) return status(paramErr);
    const std::string path = folderPath(vRefNum, folderType);
    if (path.empty()) return status(fnfErr);
    if (!isFolder(path)) {
        std::error_code ec;
        if (!createFolder || !fs::create_directories(path, ec)) return status(fnfErr);
    }
    makeRef(normalised(path), foundRef);
    return noErr;
}

OSErr FindFolder(FSVolumeRefNum vRefNum, OSType folderType, Boolean createFolder, FSVolumeRefNum* foundVRefNum,
                 SInt32* foundDirID) {
    FSRef ref;
    if (OSErr err = FSFindFolder(vRefNum, folderType, createFolder, &ref); err != noErr) return err;
    std::string path;
    pathOfRef(&ref, path);
    if (foundVRefNum != nullptr) *foundVRefNum = kFSTarnVolume;
    if (foundDirID != nullptr) *foundDirID = static_cast<SInt32>(idFor(path));
    return noErr;
}
