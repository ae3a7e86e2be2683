// The folder "Tarn" in the user's home folder, through which the patchbay and the enabler hand each other
// configuration files: Apply writes "applytemp", the enabler writes "updatetemp" and "beforeapply", Update leaves
// "cmsave". Each keeps the last whole text written to it: a new text takes its place only once all of it is written
// (the patchbay's streams and the enabler's saves both write beside the file first), so a write that fails, or a
// network that goes while it is read, leaves the file as it was.
#pragma once

#include <string>

#include "Files.h"

inline constexpr const char* kHandOffFolderName = "Tarn";
inline constexpr const char* kApplyFileName = "applytemp";
inline constexpr const char* kUpdateFileName = "updatetemp.tnc";
inline constexpr const char* kExtensionSaveFileName = "cmsave.tnc";

struct HandOffFolder {
    FSRef ref{};
    FSVolumeRefNum volume = 0;
    SInt32 dirID = 0;
};

// Finds the home folder and "Tarn" in it, creating the folder when it is missing. fnfErr without a home folder,
// the File Manager's error when the folder cannot be made, dupFNErr when "Tarn" is something else than a folder.
OSErr LocateHandOffFolder(HandOffFolder& folder);

// The file of that name in the folder, its record in fileSpec: created empty with the patchbay's creator and no
// type where there is none, kept with its text where there is one.
OSErr MakeHandOffFile(const HandOffFolder& folder, const std::string& name, FSSpec& fileSpec);

// The POSIX path of a file named by fileSpec (empty when it has none or it needs 1024 bytes or more).
std::string HandOffPath(const FSSpec& fileSpec);
