/*
 * Finds or makes the shared folder in the user's home and turns names in it into File Manager
 * records and paths. LocateHandOffFolder has to succeed first, since MakeHandOffFile builds its
 * record from the volume and directory ID stored there. HandOffPath then leads from such a record
 * to the POSIX path.
 */
#include "HandOffFolder.h"

#include <algorithm>
#include <vector>

#include "DocumentFiles.h"

namespace {

// Hand-off files carry the patchbay's creator and no particular type.
constexpr OSType kAnyFileType = FOUR_CHAR_CODE("****");
constexpr ScriptCode kSystemScript = -1;

// Each byte becomes one UniChar, which holds for ASCII names such as kHandOffFolderName but not
// for multi-byte UTF-8.
std::vector<UniChar> Unicode(const std::string& name) { return {name.begin(), name.end()}; }

}  // namespace

OSErr LocateHandOffFolder(HandOffFolder& folder) {
    FSRef home;
    OSErr status = FSFindFolder(kUserDomain, kCurrentUserFolderType, kCreateFolder, &home);
    if (status != noErr) return status;
    const std::vector<UniChar> name = Unicode(kHandOffFolderName);
    status = FSMakeFSRefUnicode(&home, static_cast<UniCharCount>(name.size()), name.data(), 0, &folder.ref);
    if (status == fnfErr) {
        status = FSCreateDirectoryUnicode(&home, static_cast<UniCharCount>(name.size()), name.data(), kFSCatInfoNone,
                                          nullptr, &folder.ref, nullptr, nullptr);
    }
    if (status != noErr) return status;
    FSCatalogInfo info{};
    status = FSGetCatalogInfo(&folder.ref, kFSCatInfoNodeFlags | kFSCatInfoNodeID | kFSCatInfoVolume, &info, nullptr,
                              nullptr, nullptr);
    if (status != noErr) return status;
    // A plain file of that name is found just as well, and its node ID could not serve as a parent
    // directory.
    if ((info.nodeFlags & kFSNodeIsDirectoryMask) == 0) return dupFNErr;
    folder.volume = info.volume;
    folder.dirID = static_cast<SInt32>(info.nodeID);
    return noErr;
}

OSErr MakeHandOffFile(const HandOffFolder& folder, const std::string& name, FSSpec& fileSpec) {
    // An FSSpec holds its name as a Str63, so a name of 64 bytes is refused before the copy.
    if (name.empty() || name.size() > 63) return bdNamErr;
    Str255 pascal;
    pascal[0] = static_cast<UInt8>(name.size());
    std::copy(name.begin(), name.end(), pascal + 1);
    const OSErr status = FSMakeFSSpec(folder.volume, folder.dirID, pascal, &fileSpec);
    // noErr means the file is already there and keeps its text; only fnfErr goes on to create one.
    if (status != fnfErr) return status;
    return FSpCreate(&fileSpec, kRoutaCreator, kAnyFileType, kSystemScript);
}

std::string HandOffPath(const FSSpec& fileSpec) {
    FSRef ref;
    if (FSpMakeFSRef(&fileSpec, &ref) != noErr) return {};
    return routa_files::PathOf(ref);
}
