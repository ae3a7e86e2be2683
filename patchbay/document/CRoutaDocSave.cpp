// Saving: in place, through the put-file sheet (Save As, the template save, and while quitting), the write
// family that puts the model into an open file with the configuration XML writer, and the proposed names.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "CNavSaveDialog.h"
#include "CRoutaDoc.h"
#include "CSaveACXMLData.h"
#include "ComparableContent.h"
#include "ConfigurationFileCheck.h"
#include "DocumentFiles.h"
#include "LApplication.h"
#include "LWindow.h"
#include "IRoutaDocWindow.h"
#include "TarnPaneText.h"
#include "XMLTarnDocInfo.h"

namespace {

constexpr ScriptCode kSystemScript = -1;

bool EndsWithNoCase(const std::string& text, const std::string& ending) {
    if (text.size() < ending.size()) return false;
    return std::equal(ending.begin(), ending.end(), text.end() - static_cast<std::ptrdiff_t>(ending.size()),
                      [](char a, char b) {
                          return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
                      });
}

// The name a configuration file's document carries inside: without ".tnc", then without ".tnx".
std::string StrippedName(std::string name) {
    for (const char* extension : {".tnc", ".tnx"}) {
        if (EndsWithNoCase(name, extension)) name.resize(name.size() - 4);
    }
    return name;
}

void ToPascal(const std::string& text, unsigned char* out) {
    const std::size_t n = std::min<std::size_t>(text.size(), 255);
    out[0] = static_cast<unsigned char>(n);
    std::memcpy(out + 1, text.data(), n);
}

// The proposed name of a save: mode 1 a template name, mode 0 a configuration name.
std::string WithExtension(const std::string& name, const char* wanted, const char* other) {
    if (EndsWithNoCase(name, wanted)) return name;
    if (EndsWithNoCase(name, other)) return name.substr(0, name.size() - 4) + wanted;
    return name + wanted;
}

// Clears the manager's first-synchronisation flag for a save through the sheet and sets it again however the
// save ends.
class StPlugRenamingOff {
public:
    explicit StPlugRenamingOff(CTarnAppMgr& manager) : mManager(manager) { mManager.SetPlugRenaming(false); }
    ~StPlugRenamingOff() { mManager.SetPlugRenaming(true); }
    StPlugRenamingOff(const StPlugRenamingOff&) = delete;
    StPlugRenamingOff& operator=(const StPlugRenamingOff&) = delete;

private:
    CTarnAppMgr& mManager;
};

// Ends a save's write: its commit, or for a write that stopped, the fork closed, so that nothing of it is left
// beside the file by the time the person hears why.
template <typename File>
OSErr EndWrite(File& file, OSErr written) {
    if (written != noErr) {
        file.CloseDataFork();
        return written;
    }
    return file.CommitDataFork();
}

}  // namespace

void CRoutaDoc::DoSave() {
    // A document bound to its configuration file is written there, also when Quit or Close asks for the save of an
    // offline device added to it.
    if (m_hasProxy) {
        MyFFile file(m_proxy);
        const SInt16 status = file.OpenDataFork(fsWrPerm);
        if (status != noErr) {
            FileOpenAlert(status, m_proxy);
        } else {
            DoSave(&file, 0);
        }
        file.CloseDataFork();
        return;
    }
    AEInteractWithUser(kAEDefaultTimeout, nullptr, nullptr);
    sUpdateCommandStatus = true;
    if (mWindow != nullptr) {
        mWindow->Deactivate();
        mWindow->Activate();
    }
    FSSpec unused{};
    AskSaveAs(unused, false);
}

// The sheet is answered before it returns: a close, new or open that asked for it goes on once it saved. An untitled
// document that is no configuration yet (Save and Save As wait for it) is kept as a template, so that closing it
// loses nothing.
bool CRoutaDoc::AskSaveAs(FSSpec&, bool) {
    if (!SavesAsConfiguration()) return OpenSaveSheet(1, true);
    return OpenSaveSheet(0);
}

bool CRoutaDoc::TmplFileSaveCmd() {
    OpenSaveSheet(1);
    return false;
}

bool CRoutaDoc::OpenSaveSheet(UInt32 asTemplate, bool keepsDocument) {
    m_saveSheet = 1;
    sUpdateCommandStatus = true;
    if (mWindow != nullptr) {
        mWindow->Deactivate();
        mWindow->Activate();
    }
    if (LApplication::sApplication != nullptr) LApplication::sApplication->UpdateMenus();
    if (mWindow == nullptr || mWindow->GetMacWindow() == nullptr) {
        m_saveSheet = 0;
        m_quitAfterSave = false;
        return false;
    }
    m_sheetSaved = false;
    if (m_saveDialog == nullptr) {
        m_saveDialog = new CNavSaveDialog;
        m_saveDialog->SetSaveCallback(WriteFileCallback, this);
        m_saveDialog->Init(mWindow->GetMacWindow(), asTemplate);
    } else {
        m_saveDialog->ReInit(mWindow->GetMacWindow(), asTemplate);
    }
    m_saveDialog->Run();
    // The sheet has been answered and closed. A quit that opened it goes on once the document is saved.
    const bool saved = m_sheetSaved;
    if (saved && keepsDocument) SetModified(false);
    if (TakeQuitAfterSave() && saved) {
        if (LCommander* super = GetSuperCommander()) super->ProcessCommand(cmd_Quit, nullptr);
        // The quit may have deleted this document: nothing of it is touched any more.
    }
    return saved;
}

bool CRoutaDoc::SheetsSaveAs(FSSpec* fileSpec, UInt8, FSRef* ref, UInt32 asTemplate) {
    m_sheetSaved = false;
    if (asTemplate == 0) {
        DoAESave(*fileSpec, *ref, FOUR_CHAR_CODE("TEXT"));
    } else {
        DoAESaveTmpl(*fileSpec, *ref, FOUR_CHAR_CODE("TEXT"));
    }
    return m_sheetSaved;
}

void CRoutaDoc::DoAESave(FSSpec& fileSpec, FSRef& ref, UInt32) {
    if (!SaveChosenFile(fileSpec, ref, 0)) return;
    SetTitleFromFile(routa_files::NameOf(ref));
    SetSpecified(true);
    SetProxy(&fileSpec);
    // The document is the saved file's now: the file it was opened from, if any, is no longer open, and an Open
    // of it opens it again; an Open of the saved file brings this document to the front.
    SetFile(new MyFFile(fileSpec));
    IsModified();
}

// A template save leaves the title, the specified state and the file binding as they were.
void CRoutaDoc::DoAESaveTmpl(FSSpec& fileSpec, FSRef& ref, UInt32) { SaveChosenFile(fileSpec, ref, 1); }

// A file chosen in the sheet that is not there yet is named by its record alone: the save's commit makes it,
// once its whole text is written, and its reference is made then.
bool CRoutaDoc::SaveChosenFile(FSSpec& fileSpec, FSRef& ref, UInt32 asTemplate) {
    MyFFile file(fileSpec);
    const SInt16 status = file.OpenDataForkForSave(asTemplate != 0 ? fsRdWrPerm : fsWrPerm);
    if (status != noErr) {
        FileOpenAlert(status, fileSpec);
        return false;
    }
    bool saved = false;
    {
        // The live network is read back by GUID first, without giving its plugs their default names.
        StPlugRenamingOff renaming(m_manager);
        SyncGUID();
        saved = DoSave(&file, asTemplate);
    }
    file.CloseDataFork();
    // The patchbay's type and creator go to the new text only: a file the save could not replace keeps its own.
    if (saved) {
        FSpCreateResFile(&fileSpec, kRoutaCreator, asTemplate != 0 ? kTemplateFileType : kConfigurationFileType,
                         kSystemScript);
        FSpMakeFSRef(&fileSpec, &ref);
    }
    m_sheetSaved = saved;
    return saved;
}

bool CRoutaDoc::WriteDocument(std::FILE* stream, UInt32 asTemplate, const std::string& name, bool ownMetadata,
                              UInt8 extension, bool withWindow) {
    std::rewind(stream);
    CSaveACXMLData writer;
    XMLTarnDocInfo info;
    m_manager.GetIsochCHAll();
    info.templateFlag = asTemplate;
    if (withWindow) {
        if (IRoutaDocWindow* window = DocWindow()) window->StoreGeometry();
        CPoint position;
        CSize size;
        GetWindowPos(&position);
        GetWindowSize(&size);
        info.windowX = position.x;
        info.windowY = position.y;
        info.windowWidth = size.cx;
        info.windowHeight = size.cy;
    } else {
        // Negative: the writer leaves the window's size and position out.
        info.windowX = info.windowY = info.windowWidth = info.windowHeight = -1;
    }
    info.ownMetadata = ownMetadata ? 1 : 0;
    if (!name.empty()) ToPascal(name, info.name);
    m_manager.SetConnectPlugData();
    return writer.SaveACXMLData(stream, &m_manager, &info, extension) == 0;
}

std::string CRoutaDoc::ComparableContent() {
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* stream = open_memstream(&buffer, &size);
    if (stream == nullptr) return {};
    // Where the window lies is no part of what the person made: a window manager may move it at any time.
    const bool written = WriteDocument(stream, 0, {}, true, 0, false);
    std::fclose(stream);
    const std::string text = written && buffer != nullptr ? std::string(buffer, size) : std::string();
    std::free(buffer);
    return WithLinksSorted(WithComputerClockOutputsAlike(WithIdsNumbered(text)));
}

OSErr CRoutaDoc::WriteSave(std::FILE* stream, UInt32 asTemplate, const std::string& name) {
    if (IRoutaDocWindow* window = DocWindow()) window->SetSaveTarget(0);
    OSErr status = noErr;
    if (!WriteDocument(stream, asTemplate, StrippedName(name), true, 0)) {
        // The writer stopped: why, when the stream knows (the disk is full), else a failed write.
        status = routa_files::StreamFailure(stream);
        if (status == noErr) status = kOpenWriteFailed;
    }
    if (IRoutaDocWindow* window = DocWindow()) window->SetSaveTarget(0);
    return status;
}

bool CRoutaDoc::SaveEnded(OSErr status, UInt32 asTemplate) {
    if (status != noErr) return false;
    m_manager.SetPlugRenaming(true);
    if (asTemplate == 0) SetModified(false);
    return true;
}

bool CRoutaDoc::DoSave(MyFFile* file, UInt32 asTemplate) {
    bool saved = false;
    if (file != nullptr && file->GetStream() != nullptr) {
        FSSpec fileSpec;
        file->GetSpecifier(fileSpec);
        OSErr status = WriteSave(file->GetStream(), asTemplate, FileNameOf(fileSpec));
        status = EndWrite(*file, status);
        saved = SaveEnded(status, asTemplate);
        if (!saved) FileOpenAlert(status, fileSpec);
    }
    if (mWindow != nullptr) mWindow->Activate();
    return saved;
}

bool CRoutaDoc::DoSave(MyFFile2* file, UInt32 asTemplate) {
    bool saved = false;
    if (file != nullptr && file->GetStream() != nullptr) {
        CFStringRef name = file->CreateFileStrigRef(nullptr);
        char text[256] = {0};
        if (name != nullptr) {
            CFStringGetCString(name, text, sizeof text, kCFStringEncodingUTF8);
            CFRelease(name);
        }
        OSErr status = WriteSave(file->GetStream(), asTemplate, text);
        status = EndWrite(*file, status);
        saved = SaveEnded(status, asTemplate);
        if (!saved) FileOpenAlertFSRef(status, &file->GetRef());
    }
    if (mWindow != nullptr) mWindow->Activate();
    return saved;
}

bool CRoutaDoc::DoApplySave(MyFFile* file, UInt32 asTemplate, UInt8 extension) {
    if (file == nullptr || file->GetStream() == nullptr) return false;
    return WriteDocument(file->GetStream(), asTemplate, std::string(), false, extension) &&
           file->CommitDataFork() == noErr;
}

unsigned char* CRoutaDoc::GetMyDescriptor(unsigned char* name, UInt32 mode) {
    std::string text;
    FSRef ref;
    if (m_hasProxy && IsSpecified() && FSpMakeFSRef(&m_proxy, &ref) == noErr) {
        text = routa_files::NameOf(ref);
    } else if (mWindow != nullptr) {
        text = TarnPaneText(*mWindow);
    }
    if (mode == 1 || (mode == 0 && m_manager.ChkNodeTemplete())) {
        text = WithExtension(text, ".tnx", ".tnc");
    } else if (mode == 0) {
        text = WithExtension(text, ".tnc", ".tnx");
    }
    ToPascal(text, name);
    return name;
}
