// File Manager stand-in over POSIX files. An FSSpec (70 bytes) names a file by its folder's directory id and a
// Mac Roman name of at most 63 bytes; a file whose name no record holds (longer, or with characters Mac Roman
// lacks) is named in records by a short name that stands for it alone, as the Mac's File Manager names it
// ("Studio Rack Of The Left#7B.tnc", FileRecordNames.h), and every call taking a record finds the file by it. A
// record reaches the file it was made for whatever happens to the folder afterwards: one made by a short name
// carries a mark past the name (in bytes of the name field the name never reaches), so it never reaches a file that
// comes to have that short name as its very name, and one made by a very name never reaches a file a short name
// stands for. An FSRef (80 bytes) names an object that exists. Both are opaque records
// whose ids index one process-wide table of host paths, so they stay valid while the process runs and can be
// copied byte for byte. Paths are paths on this host (HOME, temporary folders, what a person chose); a name that
// would make a path of 1024 bytes or more (the Mac's limit) is refused with bdNamErr.
//
// A file's type and creator live in its extended attribute "user.tarn.type-creator" (eight bytes, big-endian
// type then creator); on a file system without extended attributes they are kept for the process only.
// A file is locked when its owner may not write it.
#pragma once

#include "CFURL.h"
#include "CarbonTypes.h"
#include "MacErrors.h"

using FSVolumeRefNum = SInt16;
using UniChar = UInt16;
using UniCharCount = UInt32;
using TextEncoding = UInt32;
using ScriptCode = SInt16;
using FSCatalogInfoBitmap = UInt32;

enum : OSStatus {
    dirFulErr = -33,
    dskFulErr = -34,
    nsvErr = -35,
    bdNamErr = -37,   // a name that cannot name a file here
    fnfErr = -43,     // no such file (or folder)
    wPrErr = -44,     // the volume is write-protected
    fLckdErr = -45,   // the file is locked
    vLckdErr = -46,   // the volume is locked (read-only)
    fBsyErr = -47,    // busy: a folder that is not empty
    dupFNErr = -48,   // the name exists already
    wrPermErr = -61,  // no permission
    dirNFErr = -120,  // no such folder
};

enum : FSVolumeRefNum { kFSTarnVolume = -100 };  // the one volume: the host's file system
enum : SInt32 { fsRtParID = 1, fsRtDirID = 2 };

#pragma pack(push, 2)
struct FSSpec {
    FSVolumeRefNum vRefNum;
    SInt32 parID;
    Str63 name;
};
#pragma pack(pop)
static_assert(sizeof(FSSpec) == 70);
using FSSpecPtr = FSSpec*;

struct FSRef {
    UInt8 hidden[80];
};
static_assert(sizeof(FSRef) == 80);

struct HFSUniStr255 {
    UInt16 length;
    UniChar unicode[255];
};

enum : UInt16 { kFSNodeLockedMask = 0x0001, kFSNodeIsDirectoryMask = 0x0010 };

enum : FSCatalogInfoBitmap {
    kFSCatInfoNone = 0,
    kFSCatInfoNodeFlags = 0x00000002,
    kFSCatInfoVolume = 0x00000004,
    kFSCatInfoParentDirID = 0x00000008,
    kFSCatInfoNodeID = 0x00000010,
    kFSCatInfoPermissions = 0x00000400,
    kFSCatInfoFinderInfo = 0x00000800,
    kFSCatInfoDataSizes = 0x00004000,
};

// permissions: user id, group id, the access mode (in the low 16 bits of the third word) and a reserved word.
// finderInfo: the type in bytes 0-3 and the creator in bytes 4-7, as a Finder file record has them.
struct FSCatalogInfo {
    UInt16 nodeFlags;
    FSVolumeRefNum volume;
    UInt32 parentDirID;
    UInt32 nodeID;
    UInt32 permissions[4];
    UInt8 finderInfo[16];
    UInt64 dataLogicalSize;
    UInt64 dataPhysicalSize;
};

// Fills the FSSpec record from a folder id and a name (a plain name; no Mac partial paths). noErr when the object exists,
// fnfErr when only its folder does (the record is filled), dirNFErr without the folder, bdNamErr for a name that
// is empty, longer than 63 bytes, holds ':' or '/', is "." or "..", or makes too long a path. A name names the file
// of that very name first; a record's short name names the file it stands for when no file has that very name and
// a record was given that short name (the record made is then that file's, as the catalog gives it).
OSErr FSMakeFSSpec(FSVolumeRefNum vRefNum, SInt32 dirID, ConstStr255Param fileName, FSSpec* fileSpec);
OSErr FSpMakeFSRef(const FSSpec* source, FSRef* newRef);
OSErr FSMakeFSRefUnicode(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name,
                         TextEncoding textEncodingHint, FSRef* newRef);
// Any of the outputs may be null. dupFNErr when the FSSpec is asked of a file whose short record name is the very
// name of another file of its folder (the two would go by one name).
OSErr FSGetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo, FSCatalogInfo* catalogInfo,
                       HFSUniStr255* outName, FSSpec* fsSpec, FSRef* parentRef);
// Sets the lock (kFSCatInfoNodeFlags), the access mode (kFSCatInfoPermissions) and type and creator
// (kFSCatInfoFinderInfo).
OSErr FSSetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* catalogInfo);
OSErr FSpSetFLock(const FSSpec* fileSpec);
OSErr FSpRstFLock(const FSSpec* fileSpec);
// A file or an empty folder; fLckdErr for a locked file, fBsyErr for a folder with something in it.
OSErr FSDeleteObject(const FSRef* ref);
OSErr FSpDelete(const FSSpec* fileSpec);
// An empty file with type and creator; dupFNErr when the name exists.
OSErr FSpCreate(const FSSpec* fileSpec, OSType creator, OSType fileType, ScriptCode scriptTag);
OSErr FSCreateFileUnicode(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name,
                          FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* catalogInfo, FSRef* newRef,
                          FSSpec* newSpec);
OSErr FSCreateDirectoryUnicode(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name,
                               FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* catalogInfo, FSRef* newRef,
                               FSSpec* newSpec, UInt32* newDirID);
// Creates the file when it is missing and sets its type and creator (its resource fork is not kept).
void FSpCreateResFile(const FSSpec* fileSpec, OSType creator, OSType fileType, ScriptCode scriptTag);
// The object's POSIX path, NUL-terminated; paramErr when it does not fit maxPathSize bytes.
OSStatus FSRefMakePath(const FSRef* ref, UInt8* path, UInt32 maxPathSize);
OSStatus FSPathMakeRef(const UInt8* path, FSRef* ref, Boolean* isDirectory);
// Stand-in extension: the POSIX path an FSSpec names, NUL-terminated, whether its file exists or not (an FSSpec
// can name a file still to be made, which no FSRef can, and the Mac has no call for that path). dirNFErr when its
// folder is unknown, bdNamErr for a name no file can have, paramErr when it does not fit maxPathSize bytes (or for
// a record marked as made by a short name that no file of its folder was given).
OSStatus TarnFSpMakePath(const FSSpec* fileSpec, UInt8* path, UInt32 maxPathSize);
// Stand-in extension: FSMakeFSSpec for a name in UTF-8 in a folder an FSRef names, so that a file still to be made
// can be named by any name the file system takes (the Mac makes such a file first, through its FSRef and the
// name in Unicode, and reads the record back from the catalog; the record is the same). noErr when the file
// exists, fnfErr when only its folder does, dirNFErr without the folder, paramErr for a bad reference, bdNamErr
// for a name no file can have, dupFNErr when the record would be another file's too, so that the two could not be
// told apart: a name that is the short record name given to another file of the folder, with no file of that very
// name there, or a name whose short record name is another file's very name (TarnFSRecordSharedWith names it).
OSErr TarnFSMakeFSSpecNamed(const FSRef* parentRef, const char* name, FSSpec* fileSpec);
// Stand-in extension: the name (UTF-8, NUL-terminated) of the other file of the folder whose record the name's
// would be, as TarnFSMakeFSSpecNamed refuses it with dupFNErr. fnfErr when the name's record is its own, paramErr
// for a bad reference or a name that does not fit maxNameSize bytes, dirNFErr without the folder, bdNamErr for a
// name no file can have.
OSStatus TarnFSRecordSharedWith(const FSRef* parentRef, const char* name, char* otherName, UInt32 maxNameSize);

// URLs of file references: the URL holds the object's path on this host.
CFURLRef CFURLCreateFromFSRef(CFAllocatorRef allocator, const FSRef* fsRef);
Boolean CFURLGetFSRef(CFURLRef url, FSRef* fsRef);

// Folder Manager. The current user's folder is HOME; the other folders are the Mac's, under the system root:
// Control Panels "/Library/Control Panels", Preferences "Library/Preferences" of HOME (user domain) or
// "/Library/Preferences", Application Support likewise, and the temporary folder of this host.
enum : FSVolumeRefNum { kOnSystemDisk = -32768, kOnAppropriateDisk = -32767, kUserDomain = -32763,
                        kLocalDomain = -32764 };
enum : OSType {
    kCurrentUserFolderType = 0x63757372,       // 'cusr'
    kControlPanelFolderType = 0x6374726C,      // 'ctrl'
    kPreferencesFolderType = 0x70726566,       // 'pref'
    kApplicationSupportFolderType = 0x61737570, // 'asup'
    kTemporaryFolderType = 0x74656D70,         // 'temp'
};
enum : Boolean { kDontCreateFolder = 0, kCreateFolder = 1 };
// fnfErr for a folder that does not exist (and, with kCreateFolder, could not be made) or a type not listed.
OSErr FindFolder(FSVolumeRefNum vRefNum, OSType folderType, Boolean createFolder, FSVolumeRefNum* foundVRefNum,
                 SInt32* foundDirID);
OSErr FSFindFolder(FSVolumeRefNum vRefNum, OSType folderType, Boolean createFolder, FSRef* foundRef);
