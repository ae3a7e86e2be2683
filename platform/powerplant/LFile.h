// A file named by an FSSpec record, with its data fork opened by permission (1 read, 2 write, 3 read and
// write). The resource fork does not exist here: closing it does nothing.
#pragma once

#include <cstdio>

#include "Files.h"
#include "PPTypes.h"

enum : SInt16 { fsCurPerm = 0, fsRdPerm = 1, fsWrPerm = 2, fsRdWrPerm = 3 };

class LFile {
public:
    LFile();
    explicit LFile(const FSSpec& fileSpec);
    LFile(const LFile&) = delete;
    LFile& operator=(const LFile&) = delete;
    virtual ~LFile();

    void GetSpecifier(FSSpec& fileSpec) const { fileSpec = mSpec; }
    bool UsesSpecifier(const FSSpec& fileSpec) const;

    // Opens the data fork and answers a reference number (not 0); throws LException with the File Manager's
    // error (-43 missing, -54 locked for writing, -50 an unknown permission). Write permission keeps the
    // contents; writing starts at the beginning.
    virtual SInt16 OpenDataFork(SInt16 permission);
    virtual SInt16 CloseDataFork();
    virtual void CloseResourceFork();
    SInt16 GetDataForkRefNum() const { return mDataForkRefNum; }
    // The open data fork's stream (null while closed).
    std::FILE* GetDataStream() const { return mStream; }

protected:
    FSSpec mSpec{};
    SInt16 mDataForkRefNum = 0;
    SInt16 mResourceForkRefNum = 0;
    std::FILE* mStream = nullptr;
};
