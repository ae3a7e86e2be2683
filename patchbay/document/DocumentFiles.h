// The document's two file classes and the alerts for files that cannot be opened. Both open the file's data fork
// as a stdio stream by its POSIX path, which the configuration XML writer and reader use. A stream opened for
// writing writes a temporary file beside the target; only CommitDataFork puts it in the target's place, so a
// write that fails half-way never truncates or replaces the file the user had. The target is the file the user
// named, as every program saves one (platform::SafeSave): through a link the file it names, with its owner,
// group and access, and for all of its names.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

#include "CFString.h"
#include "Files.h"
#include "LFile.h"
#include "SafeSave.h"

// The save types of the patchbay's files.
inline constexpr OSType kRoutaCreator = FOUR_CHAR_CODE("VlRo");
inline constexpr OSType kConfigurationFileType = FOUR_CHAR_CODE("VTNC");
inline constexpr OSType kTemplateFileType = FOUR_CHAR_CODE("VTNX");

// Open failures by permission, as the alerts sort them.
enum : OSErr { kOpenReadFailed = -19, kOpenWriteFailed = -20, kOpenReadWriteFailed = -23 };

namespace routa_files {

// One open data fork: the stream, and for writing the temporary file that becomes the target on commit.
class DataFork {
public:
    DataFork() = default;
    DataFork(const DataFork&) = delete;
    DataFork& operator=(const DataFork&) = delete;
    ~DataFork() { Close(); }

    // Permission 1 read, 2 write, 3 read and write (both write a fresh temporary file); any other opens nothing.
    // The File Manager's error when the file cannot be found or its catalog read, its lock status (write), why
    // the temporary file cannot be made (see WriteFailureOf), or the permission's open failure.
    OSErr Open(const FSRef& ref, SInt16 permission);
    // For writing (permission 2 or 3) a file that does not exist yet: the commit makes it. fnfErr for any other
    // permission; otherwise as Open.
    OSErr OpenNew(const std::string& path, SInt16 permission);
    std::FILE* Stream() const { return mStream; }
    // Flushes the written text and puts it in the target's place, keeping the target's type, creator, owner,
    // group and access mode; when anything failed, why (see WriteFailureOf), and the target is unchanged.
    // noErr for a read stream. The temporary file is gone afterwards either way.
    OSErr Commit();
    // Closes the stream; an uncommitted temporary file is removed. 0, or the close's failure.
    SInt16 Close();

private:
    OSErr OpenForWriting(const std::string& path, SInt16 permission);

    std::FILE* mStream = nullptr;
    std::optional<platform::SafeSave> mSave;  // the save a write stream fills, none for reading
};

// Why a file could not be written, from the system's error number: dskFulErr (the disk is full), vLckdErr (the
// disk is read-only), wrPermErr (no permission), dirNFErr (the folder is gone), ioErr (the disk failed), bdNamErr
// (the file system does not take the name); otherwise the given code.
OSErr WriteFailureOf(int error, OSErr otherwise);
// Whether everything written to the stream reached its file: noErr, or why not (see WriteFailureOf;
// kOpenWriteFailed when the system does not tell).
OSErr StreamFailure(std::FILE* stream);

// The object's POSIX path (empty when it has none).
std::string PathOf(const FSRef& ref);
// The last component of the object's path.
std::string NameOf(const FSRef& ref);

}  // namespace routa_files

// A file named by an FSSpec record. Its stream is the fork's (the framework's own stream stays closed).
class MyFFile : public LFile {
public:
    explicit MyFFile(const FSSpec& fileSpec) : LFile(fileSpec) {}
    ~MyFFile() override;

    // A status (0 on success), not a reference number: see routa_files::DataFork::Open.
    SInt16 OpenDataFork(SInt16 permission) override;
    // As OpenDataFork, for a save that may make the file: one that is not there yet, in a folder that is, is made
    // by the commit, once its whole text is written.
    SInt16 OpenDataForkForSave(SInt16 permission);
    SInt16 CloseDataFork() override;
    OSErr CommitDataFork();
    std::FILE* GetStream() const { return mFork.Stream(); }

private:
    routa_files::DataFork mFork;
};

// A file named by an FSRef.
class MyFFile2 {
public:
    explicit MyFFile2(const FSRef& ref) : mRef(ref) {}
    virtual ~MyFFile2();
    MyFFile2(const MyFFile2&) = delete;
    MyFFile2& operator=(const MyFFile2&) = delete;

    // The file's name as a new string, also stored in out; the caller releases it.
    virtual CFStringRef CreateFileStrigRef(CFStringRef* out);
    virtual SInt16 OpenDataFork(SInt16 permission);
    virtual SInt16 CloseDataFork();
    OSErr CommitDataFork();
    std::FILE* GetStream() const { return mFork.Stream(); }
    const FSRef& GetRef() const { return mRef; }

private:
    routa_files::DataFork mFork;
    FSRef mRef;
};

// A caution alert for a file that could not be opened or saved: the name (from the record, from the catalog, or
// as given; none for a null reference) appears for a locked file and with the cause of a save that failed (the
// disk is full, read-only or failed, the folder is not there, no permission, or the system did not write it) or of
// a file that could not be read. A save's alert names the file's folder below (from the record, the catalog, or as
// given; none where it cannot be told).
void FileOpenAlert(long code, const FSSpec& fileSpec);
void FileOpenAlertFSRef(long code, const FSRef* ref);
void FileOpenAlertNamed(long code, const std::string& name, const std::string& folder);
