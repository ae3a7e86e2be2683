// The main window made from its layout under a recording document, with recording panels in place of the
// graphic panels and a recording window class whose handlers note that they ran.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "CConnectionView.h"
#include "CRoutaMainWind.h"
#include "PPTestSupport.h"
#include "RecordingDocument.h"
#include "StDialogHandler.h"
#include "TarnAppMgr.h"
#include "TarnCommandTarget.h"

namespace mainwind_test {

// A panel that notes every call the window makes of it: "SetNodeList", "SetConnectionsMap 0" (null) or
// "SetConnectionsMap 1", "MasterSlaveChanged", ... The current node and the selector answer are set by tests.
class RecordingPanel : public CConnectionView, public LBroadcaster {
public:
    explicit RecordingPanel(LStream* stream) : CConnectionView(stream) {}

    void ChangeNode(std::vector<strNodeInfo>*, std::vector<CTarnBaseNode*>*) override { Note("ChangeNode"); }
    void SetNodeList(std::vector<strNodeInfo>*) override { Note("SetNodeList"); }
    CTarnBaseNode* GetCurrentNode() override { return currentNode; }
    void RefreshError() override { Note("RefreshError"); }
    void AttributeChanged(CTarnBaseNode*) override { Note("AttributeChanged node"); }
    void AttributeChanged(CTarnBasePlug*) override { Note("AttributeChanged plug"); }
    // Noted with "rebuilding" while the window rebuilds cables and boxes together (no drawing at once then).
    void SetConnectionList(std::vector<CConnection*>*) override {
        const bool rebuilding = GetMainWindow() != nullptr && GetMainWindow()->IsRebuildingPanels();
        Note(rebuilding ? "SetConnectionList rebuilding" : "SetConnectionList");
    }
    void SetConnectionsMap(CConnectionMap* map) override {
        Note(map != nullptr ? "SetConnectionsMap 1" : "SetConnectionsMap 0");
    }
    void SetAreaInfo(ENodeAreaType, const Rect&) override { ++areas; }
    void MasterSlaveChanged(CTarnAudioNode*) override { Note("MasterSlaveChanged"); }
    void WindowMoved(short dh, short dv) override {
        Note("WindowMoved " + std::to_string(dh) + " " + std::to_string(dv));
    }
    bool CloseAllSelectorWind() override {
        Note("CloseAllSelectorWind");
        return selectorOpen;
    }
    void RefresNodes(std::vector<CTarnBaseNode*>*) override { Note("RefresNodes"); }
    bool SetSaveTarget(std::uint64_t guid) override {
        Note("SetSaveTarget " + std::to_string(guid));
        return saveTargetFound;
    }
    std::vector<CConnection*>* GetConnectionList() override { return nullptr; }

    void Note(const std::string& call) { calls.push_back(call); }
    // The calls noted whose text starts with prefix.
    int Count(const std::string& prefix) const;

    std::vector<std::string> calls;
    int areas = 0;
    CTarnBaseNode* currentNode = nullptr;
    bool selectorOpen = false;
    bool saveTargetFound = false;
};

// The window with its handlers noted: "Connect 0x...", by name and record.
class RecordingMainWind : public CRoutaMainWind {
public:
    explicit RecordingMainWind(LStream* stream) : CRoutaMainWind(stream) {}

    void Connect(SConnectParams* p) override {
        Note("Connect", p);
        if (realHandlers) CRoutaMainWind::Connect(p);
    }
    void Disconnect(SDisconnectParams* p, bool update) override;
    void DisposeNode(SDisposeNodeParam* p) override {
        Note("DisposeNode", p);
        if (realHandlers) CRoutaMainWind::DisposeNode(p);
    }
    void ReplaceNode(SReplaceNodeParam* p) override {
        Note("ReplaceNode", p);
        if (realHandlers) CRoutaMainWind::ReplaceNode(p);
    }
    void MoveNode(SMoveNodeParam* p) override {
        Note("MoveNode", p);
        if (realHandlers) CRoutaMainWind::MoveNode(p);
    }
    void IdentifyNode(SIdentifyNodeParam* p) override {
        Note("IdentifyNode", p);
        if (realHandlers) CRoutaMainWind::IdentifyNode(p);
    }
    void DispNodeError(CTarnBaseNode* node) override {
        Note("DispNodeError", node);
        if (realHandlers) CRoutaMainWind::DispNodeError(node);
    }
    void SetWordClockMaster(SSetWordClockMasterParam* p) override {
        Note("SetWordClockMaster", p);
        if (realHandlers) CRoutaMainWind::SetWordClockMaster(p);
    }
    void WCConnect(SWCConnectionParam* p) override {
        Note("WCConnect", p);
        if (realHandlers) CRoutaMainWind::WCConnect(p);
    }
    void WCDisconnect(SWCDisconnectParam* p) override {
        Note("WCDisconnect", p);
        if (!realHandlers) return;
        wordClockRemovals.push_back(*p);
        CRoutaMainWind::WCDisconnect(p);
    }
    void SetOneMaster(SSetOneMasterParam* p) override {
        Note("SetOneMaster", p);
        if (realHandlers) CRoutaMainWind::SetOneMaster(p);
    }
    void DoAudioAttrDlog(CTarnBaseNode* node) override {
        Note("DoAudioAttrDlog", node);
        if (realHandlers) CRoutaMainWind::DoAudioAttrDlog(node);
    }
    void DoMIDIAttrDlog(CTarnBaseNode* node) override {
        Note("DoMIDIAttrDlog", node);
        if (realHandlers) CRoutaMainWind::DoMIDIAttrDlog(node);
    }
    void DoOutputPlugAttrDlog(CTarnBasePlug* plug, bool audio) override {
        Note(audio ? "DoOutputPlugAttrDlog audio" : "DoOutputPlugAttrDlog midi", plug);
        if (realHandlers) CRoutaMainWind::DoOutputPlugAttrDlog(plug, audio);
    }
    void DoInputPlugAttrDlog(CTarnBasePlug* plug, bool audio) override {
        Note(audio ? "DoInputPlugAttrDlog audio" : "DoInputPlugAttrDlog midi", plug);
        if (realHandlers) CRoutaMainWind::DoInputPlugAttrDlog(plug, audio);
    }
    void ShowConnectedPlugList(CTarnBaseNode* node, bool refreshOnly) override {
        Note(refreshOnly ? "ShowConnectedPlugList refresh" : "ShowConnectedPlugList show", node);
        if (openPlugLists) CRoutaMainWind::ShowConnectedPlugList(node, refreshOnly);
    }
    void UpdateJobConnection() override {
        Note("UpdateJobConnection", nullptr);
        CRoutaMainWind::UpdateJobConnection();
    }
    void RefreshError() override {
        Note("RefreshError", nullptr);
        CRoutaMainWind::RefreshError();
    }
    void Reload() override {
        Note("Reload", nullptr);
        CRoutaMainWind::Reload();
    }
    void MasterSlaveChanged(CTarnAudioNode* node) override {
        Note("MasterSlaveChanged", node);
        CRoutaMainWind::MasterSlaveChanged(node);
    }

    // A modal dialog is worked by the test's script, which answers OK or Cancel; without one it runs as usual.
    MessageT RunModalDialog(StDialogHandler& handler) override {
        Note("RunModalDialog", handler.GetDialog());
        return dialogScript ? dialogScript(handler.GetDialog()) : CRoutaMainWind::RunModalDialog(handler);
    }

    // What a word-clock edit leaves for job 2.
    void LeavePending(CTarnAudioNode* node, SWCDisconnectParam params) {
        PendingMasterSlave().push_back(node);
        PendingWCDisconnects().push_back(params);
    }

    // Whether a word-clock edit left anything for job 2.
    bool NothingPending() { return PendingMasterSlave().empty() && PendingWCDisconnects().empty(); }

    void Note(const std::string& name, const void* record);
    // The handlers that ran, "Name" alone, in order.
    std::vector<std::string> Names() const;
    std::vector<std::pair<std::string, const void*>> calls;
    // Posted by Disconnect from inside, as the model does: job 1 this many times.
    int disconnectJobs = 0;
    std::function<MessageT(LWindow* dialog)> dialogScript;
    // Whether the connection, word-clock and node and attribute handlers go on to the window's own.
    bool realHandlers = false;
    // The word-clock removals the window's own handlers asked for, in order.
    std::vector<SWCDisconnectParam> wordClockRemovals;
    // Whether ShowConnectedPlugList goes on to the window's own (the node must then be a real one).
    bool openPlugLists = false;
};

// Every test: virtual time, a fixed 1024 x 768 screen with a 22-pixel menu bar, the layouts and the recording
// panel classes registered, the window made through Instance under a recording document.
class MainWindowTest : public pptest::PPTest {
protected:
    void SetUp() override;
    void TearDown() override;

    RecordingPanel* Panel(SInt16 index) const;
    // The job posted as the model and the document post it.
    void PostJob(std::uint32_t code);
    // What FindCommandStatus answers: enabled, and the mark (0 when none is used).
    std::pair<bool, UInt16> Status(CommandT command);

    RecordingDocument* document = nullptr;
    RecordingMainWind* window = nullptr;
    RecordingProp prop;
};

// The window over a model built in code: three devices (GUIDs 1 to 3, "Rack 1" to "Rack 3") of two audio and MIDI
// plugs each way and one word-clock plug each way, every one able to be word-clock master or slave at any rate; the
// model's jobs go to the window as the running program sends them, and are noted. The window's handlers are its
// own.
class ModelWindowTest : public MainWindowTest {
protected:
    void SetUp() override;
    void TearDown() override;

    CTarnAudioNode* Node(std::uint64_t guid) { return manager.SearchAudioNode(guid); }

    CTarnAppMgr manager;
    TarnCommandSender previous;
    std::vector<std::uint32_t> jobs;
};

}  // namespace mainwind_test
