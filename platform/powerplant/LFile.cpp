#include "LFile.h"

#include <cstring>

#include "LException.h"

namespace {

SInt16 nextRefNum() {
    static SInt16 next = 100;
    next = static_cast<SInt16>(next >= 32000 ? 100 : next + 1);
    return next;
}

}  // namespace

LFile::LFile() = default;

LFile::LFile(const FSSpec& fileSpec) : mSpec(fileSpec) {}

LFile::~LFile() {
    try {
        CloseDataFork();
    } catch (...) {
        // A file going away cannot report a failed close.
    }
}

bool LFile::UsesSpecifier(const FSSpec& fileSpec) const {
    // The whole name field: a record made by a file's short name is marked past the name, and is not the record of
    // a file that has that short name as its very name.
    return fileSpec.vRefNum == mSpec.vRefNum && fileSpec.parID == mSpec.parID &&
           std::memcmp(fileSpec.name, mSpec.name, sizeof mSpec.name) == 0;
}

SInt16 LFile::OpenDataFork(SInt16 permission) {
    if (mStream != nullptr) {
        return mDataForkRefNum;
    }
    FSRef ref;
    if (FSpMakeFSRef(&mSpec, &ref) != noErr) {
        throw LException(err_FileNotFound);
    }
    UInt8 path[1024];
    if (FSRefMakePath(&ref, path, sizeof path) != noErr) {
        throw LException(err_FileNotFound);
    }
    const char* mode = nullptr;
    switch (permission) {
        case fsRdPerm:
        case fsCurPerm:
            mode = "rb";
            break;
        case fsWrPerm:
        case fsRdWrPerm:
            mode = "r+b";
            break;
        default:
            throw LException(-50);
    }
    mStream = std::fopen(reinterpret_cast<const char*>(path), mode);
    if (mStream == nullptr) {
        throw LException(permission == fsRdPerm || permission == fsCurPerm ? err_FileNotFound : -54);
    }
    mDataForkRefNum = nextRefNum();
    return mDataForkRefNum;
}

SInt16 LFile::CloseDataFork() {
    SInt16 result = 0;
    if (mStream != nullptr) {
        result = std::fclose(mStream) == 0 ? SInt16{0} : SInt16{-36};
        mStream = nullptr;
    }
    mDataForkRefNum = 0;
    return result;
}

void LFile::CloseResourceFork() { mResourceForkRefNum = 0; }
