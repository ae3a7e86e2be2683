// The patchbay's one document: the network model the user edits, opened from and saved to configuration (".tnc")
// and template (".tnx") files, applied to the live network through the wrapper library and read back from it.
// Its window is the patchbay's main window, made by the window maker the program sets; the window reaches the
// document back through IMPPrivateProp and IRoutaWindowDoc.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "CarbonTimers.h"
#include "Files.h"
#include "HandOffFolder.h"
#include "IMPPrivateProp.h"
#include "IRoutaWindowDoc.h"
#include "LDocument.h"
#include "RoutaAppCommands.h"
#include "TarnAppMgr.h"
#include "TarnFileMgr.h"

class CNavSaveDialog;
struct DrawnConnection;
enum class ApplyHad;
struct KeptDocument;
struct PutBackTold;
class IRoutaDocWindow;
class MyFFile;
class MyFFile2;

class CRoutaDoc : public LSingleDoc, public IMPPrivateProp, public IRoutaWindowDoc {
public:
    // With a file (null: the live network), opened as a template or not; without a file, resetNetwork gives the
    // live devices unconnected. A new document replaces every other.
    CRoutaDoc(LCommander* super, FSSpec* file, bool openAsTemplate, bool resetNetwork);
    ~CRoutaDoc() override;

    // The first open document, or null.
    static LDocument* FindDocument();
    // True while one of the window's attribute dialogs runs.
    bool CheckAttrDialog() override;

    bool ObeyCommand(CommandT command, void* param) override;
    void FindCommandStatus(CommandT command, bool& enabled, bool& usesMark, UInt16& mark, Str255 name) override;
    bool AttemptQuitSelf(SInt32 saveOption) override;
    bool IsModified() override;
    void SetModified(bool modified) override;
    // Opens the configuration save sheet, which is answered before it returns: whether it saved the document.
    bool AskSaveAs(FSSpec& fileSpec, bool recordIt) override;
    OSType GetFileType() const override;
    SInt16 AskSaveChanges(bool quitting) override;
    void DoSave() override;
    void DoRevert() override {}

    virtual void DoAESave(FSSpec& fileSpec, FSRef& ref, UInt32 fileType);
    virtual void DoAESaveTmpl(FSSpec& fileSpec, FSRef& ref, UInt32 fileType);
    // The write family: the document into an open file. False when nothing or not all of it was written.
    virtual bool DoSave(MyFFile2* file, UInt32 asTemplate);
    virtual bool DoSave(MyFFile* file, UInt32 asTemplate);
    virtual bool DoApplySave(MyFFile* file, UInt32 asTemplate, UInt8 extension);
    void TimerJob(SInt32 elapsedMs) override;
    void Apply(int code) override;
    void Update(int code, UInt8 fromApply, UInt8 newDocument) override;
    virtual void NameNewDoc() {}
    virtual bool OpenFile(FSSpec& file, bool asTemplate);
    virtual void OpenUpdateFile(FSSpec& file, bool, UInt32 job);
    virtual void OpenApplyFile(FSSpec& file, bool);
    virtual void AutoSaveAndLoad() {}
    virtual void SetPrintFrameSize() {}
    // Opens the template save sheet; false (the sheet answers later).
    virtual bool TmplFileSaveCmd();

    SInt32 QueryInterface(char* id, void** out) override;
    SInt32 AddRef() override;
    SInt32 Release() override;
    SInt32 GetTarnAppMgrPtr(CTarnAppMgr** out) override;
    SInt32 GetWindowPos(CPoint* out) override;
    SInt32 SetWindowPos(CPoint pos) override;
    SInt32 GetWindowSize(CSize* out) override;
    SInt32 SetWindowSize(CSize size) override;

    // The merge jobs the window runs for the document.
    bool UpdateObjects() override;
    void ApplyObjects() override;
    void SyncObjects() override;
    void NewObjects() override;
    void AutoLoadObjects() override;

    // Re-reads the live network and merges it by GUID; false when the network could not be read back.
    bool SyncGUID();
    // What reading the live network into the file manager came to.
    enum class LiveRead { FolderUnusable, NothingRead, Read };
    LiveRead ReadLiveNetwork();
    void GetAllTarnInfo(int progress);
    int ReplaceNodeInfo2(bool asTemplate, int);
    int ReplaceNodeInfo3(bool asTemplate, int);
    int ReplaceNodeInfo4(bool asTemplate, int);
    int ReplaceNodeInfo5(bool asTemplate, int);
    int ReplaceConnectInfo(bool asTemplate, int);

    // The sheet's save: the chosen file as a configuration (template 0) or as a template; whether it was saved.
    // A file that is not there yet is named by fileSpec alone and made by the save; ref names it afterwards.
    bool SheetsSaveAs(FSSpec* fileSpec, UInt8 replacing, FSRef* ref, UInt32 asTemplate);
    // The document's name for a save (mode 0 configuration, 1 template) or as it is (any other mode), as a
    // length-prefixed UTF-8 string.
    unsigned char* GetMyDescriptor(unsigned char* name, UInt32 mode);
    void TarnRestoreDeviceClockStateWrong(unsigned char (&text)[256]);

    static void* threadRoutine(void* document);
    static void midiPortNamesCheckTimer(EventLoopTimerRef timer, CRoutaDoc* document);

    // The save sheet: open, and whether it was opened by a quit that it must resume.
    bool IsSaveSheetOpen() const override { return m_saveSheet != 0; }
    void SaveSheetClosed() { m_saveSheet = 0; }
    bool TakeQuitAfterSave();
    std::uint32_t GetTemplateFlag() const { return m_template; }
    CTarnAppMgr& GetManager() { return m_manager; }

    // What makes the document's window: the program's main window, a test's recording window. Without a maker a
    // document cannot be made (it throws).
    using WindowMaker = LWindow* (*)();
    static void SetWindowMaker(WindowMaker maker);
    // How the progress thread waits one tick between steps (tests make it not wait for real).
    using ProgressWait = void (*)();
    static void SetProgressWait(ProgressWait wait);
    // What the post-Apply timers call: the wrapper's port-name check (tests watch when it runs).
    using PortNameCheck = void (*)();
    static void SetPortNameCheck(PortNameCheck check);

private:
    // Apply, step by step (CRoutaDocApply.cpp). The file the enabler loads: its folder, its path, and whether it
    // holds a template.
    struct ApplyFile {
        HandOffFolder folder;
        std::string path;
        bool asTemplate = false;
        // The devices the check found sending for other programs (by GUID): the disconnection stops them.
        std::vector<std::uint64_t> othersLeft;
        // The file keeping the network as Apply found it, once kept.
        std::string kept;
    };
    // Check: the model's own checks, each failure told; whether Apply may look at the network.
    bool ModelReadyForApply();
    // Check: the network read by GUID into the document, the file written, and the document weighed against the
    // network (its devices there, their rates, the bus's room); the file, or none after the alert that says why.
    std::optional<ApplyFile> CheckWithTheNetwork();
    // Whether every device of the document is on the network, as the look before Apply found them; false after
    // an alert naming those that are not.
    bool DevicesAllFound();
    // Keep: the document as it is, and put back as it was kept (ApplyKeptDocument.h).
    KeptDocument KeepDocument();
    void PutDocumentBack(const KeptDocument& kept);
    // Keep: the network as it is, kept in a hand-off file of its own in the folder: its path, empty when it could
    // not be kept.
    std::string KeepNetwork(const HandOffFolder& folder);
    // The network, from the check to the read-back: whether it took the document, each failure told.
    bool ApplyToNetwork();
    // Load: the document written into the file the enabler loads; false after the alert that says why not.
    bool WriteApplyFile(ApplyFile& file);
    // Disconnect: everything on the network, and the bus's room measured again.
    void DisconnectForTheLoad();
    // Load: the wrapper's code, its words in errorText.
    SInt16 LoadTheFile(const ApplyFile& file, char (&errorText)[256]);
    // Tell: after a load that took, the network read back into the document and the connections it did not make;
    // false (after the alert that says so) where the network fell silent before it was read back.
    bool ReadBackTheLoad(const std::vector<DrawnConnection>& drawn, const ApplyFile& file);
    // Tell: the network fell silent once Apply had disconnected it (what Apply had done by then), naming what the
    // disconnection stopped of the streams other programs had left running; false.
    bool TellSilentAfterTheDisconnection(ApplyHad had, const ApplyFile& file);
    // After a load that took: each device that keeps a shorter name than the document gave it is named in the
    // document as the device keeps it.
    void TakeTheNamesTheDevicesKeep();
    // Put back: after a load that failed, the network kept put back, every device still on the bus, and read back
    // into the folder's read-back file: what could not be put back, and the line that says what the network holds
    // now (ApplyTell.h).
    PutBackTold PutNetworkBack(const HandOffFolder& folder, const std::string& kept);
    enum class MergeKind { Info5, Info2, Info3, Info4, Connections };
    int Merge(MergeKind kind, bool asTemplate, int timeout);
    // A merge job: the merge under a wait cursor, the plug data renewed, the views rebuilt.
    void RunMergeJob(MergeKind kind, bool renamePlugs);
    // SyncGUID's look at the network, and what it read.
    LiveRead SyncWithNetwork();
    // Reads a read-back file into the file manager and posts the merge job; false (after message) when it
    // cannot be read.
    bool ReadBack(FSSpec& file, short message, std::uint32_t job);
    // The progress thread: started unless running, stopped and joined.
    void StartProgress(std::uint32_t state);
    void StopProgress();
    // Whether Save and Save As may keep the document as a configuration: not while it holds devices not found on the
    // network that a configuration cannot name (a template's, or an offline device added).
    bool SavesAsConfiguration() const;
    // Runs a save sheet (template 0 configuration, 1 template): whether it saved. keepsDocument: the sheet stands
    // for the save a close asked for, so that once it saved, the document's changes are kept.
    bool OpenSaveSheet(UInt32 asTemplate, bool keepsDocument = false);
    // The sheet's chosen file written as a configuration (0) or a template; false when nothing was written.
    bool SaveChosenFile(FSSpec& fileSpec, FSRef& ref, UInt32 asTemplate);
    // The file the document is bound to (the window's proxy), or none.
    void SetProxy(const FSSpec* fileSpec);
    void SetTitleFromFile(const std::string& name);
    // A file just opened meets the network: the devices on the bus that the file does not name join the document
    // without connections; the node lists added.
    std::vector<const CTarnNodeList*> AddDevicesNotInFile();
    // After a bus change that stopped streams (WrapTakeDownStoppedStreams, asked at every tick of the timer while
    // neither Apply nor Update runs): what stopped and why is told, and the network, its stopped links taken down,
    // is read back into the document, as Reload reads it, so that no cable shows a link that no longer runs; the
    // hand-off file then holds the network as it is.
    void TakeDownStoppedStreams();
    // Tells which of the file's devices are not on the network, and which were added from it; nothing when none.
    void TellDevicesNotInBoth(const std::vector<const CTarnNodeList*>& added);
    void PostJob(std::uint32_t job);
    // The document's window as the document holds it; null without a window.
    IRoutaDocWindow* DocWindow() const;
    // Writes the document into an open stream; see the write family. withWindow: with the window's size and position
    // as the window has them now.
    bool WriteDocument(std::FILE* stream, UInt32 asTemplate, const std::string& name, bool ownMetadata,
                       UInt8 extension, bool withWindow = true);
    // What Save would write now, without the window's size and position, with the ids the file links its own elements
    // by numbered, its links in one order and the computer's word-clock outputs alike (ComparableContent.h): equal
    // before and after a merge when the merge changed nothing the person made. Empty when it cannot be written.
    std::string ComparableContent();
    // A save's write (the window's save target cleared around it): noErr, or why the stream did not take it.
    OSErr WriteSave(std::FILE* stream, UInt32 asTemplate, const std::string& name);
    // After a save's write and commit: true when it saved, and a saved configuration is clean.
    bool SaveEnded(OSErr status, UInt32 asTemplate);

    UInt8 m_saveSheet = 0;
    CTarnAppMgr m_manager;
    CTarnFileMgr m_fileMgr;
    std::uint32_t m_template = 0;
    CNavSaveDialog* m_saveDialog = nullptr;
    CPoint m_windowPos{0, 0};
    CSize m_windowSize{800, 720};
    std::thread m_progressThread;
    std::atomic<std::uint32_t> m_progressState{0};
    // How many of Apply and Update run now (Apply runs Update): a bus change heard meanwhile is theirs to meet.
    int m_exchanges = 0;
    // What Save would have written before the network was read back (ComparableContent); empty when none was
    // taken.
    std::string m_beforeReadBack;
    // Set when a quit opened the save sheet, so that its save resumes the quit.
    bool m_quitAfterSave = false;
    // Whether the last sheet wrote its file.
    bool m_sheetSaved = false;
    bool m_hasProxy = false;
    FSSpec m_proxy{};
};
