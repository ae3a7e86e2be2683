// Apply's file and load: the document written into the hand-off file the enabler loads, the network disconnected
// for it, the load, and after a load that took, the network read back and the port names checked
// (ApplyPortNameChecks.h).
#include <string>
#include <vector>

#include "ApplyPortNameChecks.h"
#include "ApplyTell.h"
#include "CRoutaDoc.h"
#include "DocumentFiles.h"
#include "ExchangeMessages.h"
#include "HandOffFolder.h"
#include "IRoutaDocWindow.h"
#include "ProgressSteps.h"
#include "RoutaCommandRecords.h"
#include "TarnBaseNode.h"
#include "TarnDrawnConnections.h"
#include "TarnMessageBox.h"
#include "TarnNicknameRegisters.h"
#include "TarnNodeList.h"
#include "TarnText.h"
#include "TarnWrap.h"
#include "TarnWrapDevices.h"

using namespace exchange_messages;

bool CRoutaDoc::WriteApplyFile(ApplyFile& file) {
    if (LocateHandOffFolder(file.folder) != noErr) {
        StopProgress();
        AfxMessageBox(kApplyUnreadable, kCaution, 0);
        return false;
    }
    // The network is disconnected only once the whole document is in the file the enabler will load.
    const std::string name = std::string(kApplyFileName) + (file.asTemplate ? ".tnx" : ".tnc");
    FSSpec fileSpec{};
    OSErr status = MakeHandOffFile(file.folder, name, fileSpec);
    if (status == noErr) {
        MyFFile stream(fileSpec);
        status = stream.OpenDataFork(fsRdWrPerm);
        if (status == noErr && !DoApplySave(&stream, file.asTemplate ? 1 : 0, 0)) status = kOpenWriteFailed;
        stream.CloseDataFork();
    }
    file.path = HandOffPath(fileSpec);
    if (status == noErr && file.path.empty()) status = bdNamErr;
    if (status != noErr) {
        StopProgress();
        FileOpenAlert(status, fileSpec);
        return false;
    }
    return true;
}

void CRoutaDoc::DisconnectForTheLoad() {
    WrapDisconnectAll();
    // Disconnected, the network holds the document again only once the load's read-back shows it.
    if (IRoutaDocWindow* window = DocWindow()) window->SetNetworkHoldsDocument(false);
    if (LCommander* super = GetSuperCommander()) super->ProcessCommand(cmd_CheckBandwidth, nullptr);
}

SInt16 CRoutaDoc::LoadTheFile(const ApplyFile& file, char (&errorText)[256]) {
    const SInt16 code = static_cast<SInt16>(WrapLoadConfiguration(file.path.c_str(), file.asTemplate, errorText));
    m_progressState = kProgressLoaded;
    return code;
}

bool CRoutaDoc::ReadBackTheLoad(const std::vector<DrawnConnection>& drawn, const ApplyFile& file) {
    InstallPortNameChecks(this);
    Update(500, true, false);
    StopProgress();
    if (!TarnNetworkAvailable()) return TellSilentAfterTheDisconnection(ApplyHad::Loaded, file);
    // The connections the person drew that the network, read back, does not hold: each named with why, below the
    // patchbay's sentence; the window shows what the network holds.
    TellConnections(kConnectionsNotMade, ConnectionsNotMade(m_manager, drawn));
    // And the names the devices keep shorter than the document gives them, each device named as its box named it;
    // the boxes then show the names the devices keep.
    TarnTellShortenedNicknames(m_manager);
    TakeTheNamesTheDevicesKeep();
    return true;
}

void CRoutaDoc::TakeTheNamesTheDevicesKeep() {
    const std::vector<WrapShortenedNickname> names = TarnShortenedNicknames();
    if (names.empty()) return;
    for (const WrapShortenedNickname& name : names) {
        CTarnBaseNode* node = m_manager.SearchNode(name.guid, nullptr, nullptr, nullptr);
        if (CTarnNodeList* device = node != nullptr ? node->GetOwner() : nullptr) {
            device->SetNickname(DupXMLstr(name.kept));
        }
    }
    PostJob(kJobReload);
}
