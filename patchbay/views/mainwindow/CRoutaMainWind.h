// The patchbay's one main window: it hosts the audio, MIDI and word-clock connection panels in a multi-panel
// view and is where every user action on the network model ends. Views post a command with a record; the window
// carries it out on the model through the node manager and the document's model manager, rebuilds its panels and
// marks the document modified. The model manager and the document post jobs (command 10205) that make it rebuild
// its panels or run the document's merge steps. It also drives the document's 50 ms timer, hosts the progress
// window and the connected-plug list windows, and keeps its own size and position in the document.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "CProgressCtrl.h"
#include "IRoutaDocWindow.h"
#include "LBroadcaster.h"
#include "LPeriodical.h"
#include "LTimerTask.h"
#include "LWindow.h"
#include "RoutaCommandRecords.h"
#include "TArray.h"
#include "TarnAppMgr.h"
#include "TarnDrawnConnections.h"
#include "strNodeInfo.h"

class CConnectedPlugListWindow;
class CConnection;
class CConnectionMap;
class CConnectionView;
class CNodeManager;
class CProgressBarWind;
class CTarnAppMgr;
class CTarnAudioNode;
class CTarnBaseNode;
class CTarnWClkPlug;
class StDialogHandler;
class CTarnBasePlug;
class IMPPrivateProp;
class IRoutaWindowDoc;
class LMultiPanelView;
class LPane;
class LStream;
struct SCreatedObject;

// The progress window's layout, the same on every system script; the main window's is PPob_TarnPbMainWind of
// the resource numbers (PatchbayResourceIds.h).
inline constexpr ResIDT PPob_ProgressBarWind = 3500;

// Panes of the main window's layout.
inline constexpr PaneIDT kMainMultiPanelView = 1001;
inline constexpr PaneIDT kMainCommandButton = 1012;
inline constexpr PaneIDT kMainAudioSelector = 1015;
inline constexpr PaneIDT kMainMIDISelector = 1016;
inline constexpr PaneIDT kMainWordClockSelector = 1017;
inline constexpr PaneIDT kMainListSwitch = 1018;
inline constexpr PaneIDT kMainTitleCaption = 1026;

// Panels of the multi-panel view; the connection view inside panel i has pane ID i.
inline constexpr SInt16 kAudioPanel = 1;
inline constexpr SInt16 kMIDIPanel = 2;
inline constexpr SInt16 kWordClockPanel = 3;

class CRoutaMainWind : public LWindow,
                       public LListener,
                       public LPeriodical,
                       public CProgressTarget,
                       public IRoutaDocWindow {
public:
    static constexpr ClassIDT class_ID = FOUR_CHAR_CODE("PtBM");

    // The one main window, made from its layout on first use; throws 'nilP' when the layout does not make one.
    // The classes the layout names are registered first (the GUI services' Initialize).
    static CRoutaMainWind* Instance();
    static SCreatedObject CreateFromStream(LStream* stream);

    explicit CRoutaMainWind(LStream* stream);
    ~CRoutaMainWind() override;

    // The window's title is the text of its caption 1026.
    StringPtr GetDescriptor(Str255 outDescriptor) const override;
    void SetDescriptor(ConstStr255Param descriptor) override;
    // The document's name with every character, in the bar under the menus and in the title bar.
    CFStringRef CopyCFDescriptor() const override;
    void SetCFDescriptor(CFStringRef descriptor) override;
    void EstablishPort() override;
    bool ObeyCommand(CommandT command, void* param) override;
    void FindCommandStatus(CommandT command, bool& enabled, bool& usesMark, UInt16& mark, Str255 name) override;
    void ClickInDrag(const EventRecord& event) override;
    void ListenToMessage(MessageT message, void* param) override;
    void SpendTime(const EventRecord& event) override;

    // The window's own operations, in this order.
    void SetMPPrivateProp(IMPPrivateProp* prop, bool restore) override;
    virtual CTarnBaseNode* GetCurrentNode();
    virtual void RestoreWindowSize();
    virtual void SaveWindowSize();
    virtual void DoAudioAttrDlog(CTarnBaseNode* node);
    virtual void DoMIDIAttrDlog(CTarnBaseNode* node);
    virtual void DoOutputPlugAttrDlog(CTarnBasePlug* plug, bool audio);
    virtual void DoInputPlugAttrDlog(CTarnBasePlug* plug, bool audio);
    virtual void ShowConnectedPlugList(CTarnBaseNode* node, bool refreshOnly);
    virtual void ShowResourceInfo();
    virtual void Connect(SConnectParams* params);
    virtual void Disconnect(SDisconnectParams* params, bool update);
    virtual void DisposeNode(SDisposeNodeParam* params);
    virtual void ReplaceNode(SReplaceNodeParam* params);
    virtual void MoveNode(SMoveNodeParam* params);
    // Apply, by the bar's button (1012) and the Network menu alike, is offered while the window has a document that
    // the network does not hold as it is: from an edit or a file opened until a read-back shows the network (Reload,
    // the read-back of a successful Apply).
    bool OffersApply() const;
    void SetNetworkHoldsDocument(bool holds) override;
    virtual void IdentifyNode(SIdentifyNodeParam* params);
    virtual void ChangeNodeAttribute(SChangeNodeAttrParam* params);
    virtual void ChangePlugAttribute(SChangePlugAttrParam* params);
    virtual void SetWordClockMaster(SSetWordClockMasterParam* params);
    virtual void SetWordClockMasterSimple(SSetWordClockMasterParam* params);
    virtual void WCConnect(SWCConnectionParam* params);
    virtual void WCDisconnect(SWCDisconnectParam* params);
    // Removes every connection of the listed audio and MIDI plugs (inputs: the plugs are inputs).
    void FindDisconnectPlug(std::vector<CTarnBasePlug*> plugs, bool inputs);
    // Appends each node's word-clock input 0 (inputs) or output 0.
    void CreateWCPlugList(const std::vector<CTarnAudioNode*>& nodes, std::vector<CTarnWClkPlug*>& plugs, bool inputs);
    // False when node is in nodes.
    bool CheckSameNode(CTarnBaseNode* node, std::vector<CTarnBaseNode*> nodes);
    // Reads the network back into the document; the document is marked changed only when the read-back merged.
    virtual void Update(int code);
    virtual void Apply(int code);
    virtual void Reload();
    virtual void NewNodeDetected(void* param);
    virtual void DisableNodeDetected(void* param);
    virtual void ShowProgressBarWindow(UInt32 steps);
    void SetPosProgressBarWinddow(UInt32 position) override;
    virtual void HideProgressBarWindow();
    virtual void UpdateJobConnection();
    virtual void UpdateJobDisconnect();
    virtual void UpdateJobSetWClk();
    virtual void UpdateJobSetWClkForceUpdate();
    virtual void UpdateJobUpdateObjects();
    virtual void UpdateJobApplyObjects();
    virtual void UpdateJobSyncObjects();
    virtual void NewJobSyncObjects();
    virtual void AutoLoadJobSyncObjects();
    void SetTarnAppMgrPtr(CTarnAppMgr* manager) override;
    virtual void PauseTimer();
    virtual void ResumeTimer();
    virtual bool IsEnableTimer();
    virtual void SetOneMaster(SSetOneMasterParam* params);
    bool CheckAttrDialog() override;
    virtual void SwitchViewControl(short panel);
    // Control 1018: the audio and MIDI panels shown as lists (true) or graphic panels (false), the panel kind on
    // show kept. Word clock has only its graphic panel.
    void ShowListPanels(bool lists);
    bool ShowsListPanels() const { return m_listPanels; }
    virtual LPane* GetPane(long id);
    virtual void UpdateNODEINFOList();
    virtual void UpdateConnectionList();
    virtual void RefreshContents();
    // The cables, node lists and (at the next idle time) hit-test map of every panel, rebuilt together. While it
    // runs the panels only invalidate: one rebuilt part must not be drawn with the other still the old one.
    void RebuildPanels();
    bool IsRebuildingPanels() const { return m_rebuildingPanels; }
    virtual void UpdateConnectionsMap();
    virtual void UpdateNodeView(std::vector<CTarnBaseNode*>* nodes);
    virtual void RefreshError();
    virtual void AttributeChanged(CTarnBaseNode* node);
    virtual void AttributeChanged(CTarnBasePlug* plug);
    virtual void MasterSlaveChanged(CTarnAudioNode* node);
    virtual bool SetNumOfOutPlug(CTarnAudioNode* node, UInt32 inPlugs, UInt32 outPlugs);
    virtual bool SetSampleRate(CTarnAudioNode* node, UInt32 rate);
    virtual bool CheckSetSampleRate(CTarnAudioNode* node, UInt32 rate);
    virtual bool CloseAllSelectorWind();
    virtual void DispNodeError(CTarnBaseNode* node);
    virtual void SetModified();

    void TimerCallback(LTimerTask* task);
    // The visible panel's save target (0 clears); its answer, false when no panel is visible.
    bool SetSaveTarget(std::uint64_t guid) override;
    void UpdateConnectionsMap2();
    void CloseConnectedPlugListWindow();
    void NodeAdditionCmd();
    void NodeAddition(SNodeAdditionParam* params);
    void StreamNodeAddition() override;
    // Runs the job as the command 10205 the model posts; stores the geometry as the command 10206.
    void PostJob(std::uint32_t job) override;
    void StoreGeometry() override;

    // What the document, the dialogs and the views read.
    CNodeManager* GetNodeManager() const { return m_pNodeManager; }
    CTarnAppMgr* GetTarnAppMgr() const { return m_pAppMgr; }
    IMPPrivateProp* GetMPPrivateProp() const { return m_pPrivateProp; }
    CProgressCtrl* GetProgressCtrl() { return &m_progress; }
    CProgressBarWind* GetProgressBarWind() const { return m_pProgressWind; }
    LMultiPanelView* GetMultiPanelView() const { return m_pMultiPanelView; }
    // The connection view of panel 1 (audio), 2 (MIDI) or 3 (word clock); null for any other.
    CConnectionView* GetConnectionView(SInt16 panel) const;
    const std::vector<strNodeInfo>* GetNodeList(SInt16 panel) const;
    const std::vector<CConnection*>* GetConnectionList(SInt16 panel) const;
    CConnectionMap* GetConnectionsMap() const { return m_pConnectionsMap; }
    // The computer's own node beeps on every timer run while it is being identified.
    void SetIdentifyBeep(bool on) { m_identifyBeep = on ? 1 : 0; }
    bool IsDialogRunning() const { return m_dialogRunning != 0; }
    void SetDialogRunning(bool running) { m_dialogRunning = running ? 1 : 0; }
    LTimerTask& GetTimerTask() { return m_timerTask; }
    const TArray<CConnectedPlugListWindow*>& GetConnectedPlugListWindows() const { return m_connectedPlugWindows; }

protected:
    // Runs a modal dialog until OK (900) or Cancel (901), the dialog-running flag set while it is open.
    virtual MessageT RunModalDialog(StDialogHandler& handler);
    // What OK in a node dialog does: the changes applied, the node made the save target.
    void ApplyNodeDialog(SChangeNodeAttrParam& record, std::uint64_t guid);
    // The panels let go of their connection lists while the model rebuilds the node's plugs.
    void DetachConnectionLists();
    // The audio and MIDI connections the model holds before an edit that may rebuild a device's plugs (its rate,
    // its channels), and one message naming each of them the edit removed, with why, afterwards.
    std::vector<DrawnConnection> ConnectionsBeforeEdit() const;
    void TellConnectionsRemoved(const std::vector<DrawnConnection>& before) const;
    void FinishCreateSelf() override;

    // Word-clock edits (SetWordClockMaster) leave these for job 2.
    std::vector<CTarnAudioNode*>& PendingMasterSlave() { return m_pendingMasterSlave; }
    std::vector<SWCDisconnectParam>& PendingWCDisconnects() { return m_pendingWCDisconnects; }
    bool IsDisconnecting() const { return m_disconnecting != 0; }

private:
    void RunJob(std::uint32_t code);
    // A connected-plug list window went away (its broadcaster part) or is closing (the window).
    void ForgetConnectedPlugListWindow(void* broadcaster);
    void PlugListClosing(void* window);
    void RefreshConnectedPlugLists();
    void DeleteConnectedPlugListWindows();
    // The document, when the super commander is a patchbay document; null otherwise.
    IRoutaWindowDoc* GetRoutaDoc() const;
    // Moves the bar to a position another thread left for the GUI thread.
    void TakeProgressFromOtherThread();
    void DeleteLists();
    // Finds the connection view of each panel and hooks it to the window.
    void AttachPanels();
    // The list switch only where a list form exists; the word-clock selector only while the switch is off.
    void EnablePanelControls();
    // A new audio or MIDI panel in the graphic or list form (the multi-panel view hides it when it takes it in);
    // throws when its layout makes none.
    LView* MakePanelForm(SInt16 panel, bool lists);

    CTarnAppMgr* m_pAppMgr = nullptr;
    CNodeManager* m_pNodeManager = nullptr;
    std::vector<strNodeInfo>* m_pAudioNodeList = nullptr;
    std::vector<strNodeInfo>* m_pMIDINodeList = nullptr;
    std::vector<strNodeInfo>* m_pWClkNodeList = nullptr;
    std::vector<CConnection*>* m_pAudioConnections = nullptr;
    std::vector<CConnection*>* m_pMIDIConnections = nullptr;
    std::vector<CConnection*>* m_pWClkConnections = nullptr;
    CConnectionMap* m_pConnectionsMap = nullptr;
    LMultiPanelView* m_pMultiPanelView = nullptr;
    CConnectionView* m_pAudioView = nullptr;
    CConnectionView* m_pMIDIView = nullptr;
    CConnectionView* m_pWClkView = nullptr;
    TArray<CConnectedPlugListWindow*> m_connectedPlugWindows;
    IMPPrivateProp* m_pPrivateProp = nullptr;
    CProgressBarWind* m_pProgressWind = nullptr;
    std::vector<CTarnAudioNode*> m_pendingMasterSlave;
    std::vector<SWCDisconnectParam> m_pendingWCDisconnects;
    UInt8 m_disconnecting = 0;
    UInt8 m_disconnectUpdateDeferred = 0;
    UInt8 m_timerEnabled = 0;
    TTimerTask<CRoutaMainWind> m_timerTask;
    UInt32 m_lastTick = 0;
    UInt8 m_identifyBeep = 0;
    UInt8 m_dialogRunning = 0;
    CProgressCtrl m_progress;
    UInt8 m_mapPending = 0;
    bool m_listPanels = false;
    bool m_rebuildingPanels = false;
    // How many read-backs of an Update changed the document: an Update that read nothing back (the network gone,
    // the file unreadable), or read back the network as the document has it, changed nothing.
    std::uint32_t m_updateChanges = 0;
    // Whether the network holds the document as it is (OffersApply).
    bool m_networkHolds = true;
    // A position set by a thread other than the GUI thread waits here for the GUI thread's next timer run.
    std::atomic<SInt64> m_progressFromThread{kNoProgressFromThread};
    static constexpr SInt64 kNoProgressFromThread = -1;
    // The thread that made the window; only it draws.
    std::thread::id m_guiThread = std::this_thread::get_id();

    static CRoutaMainWind* sMainWind;
};
