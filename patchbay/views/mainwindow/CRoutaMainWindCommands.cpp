// The main window's command table, job table, menu states and messages.
#include "CConnectionView.h"
#include "CNodeManager.h"
#include "CRoutaMainWind.h"
#include "LControl.h"
#include "LMultiPanelView.h"
#include "TarnAppMgr.h"

namespace {

// The menu's check mark.
constexpr UInt16 kCheckMark = 18;
constexpr UInt16 kNoMark = 0;
// 'Rlod' and 'Aply' show the progress for this many steps.
constexpr UInt32 kExchangeSteps = 1000;

// A missing pane counts as off, so callers need not test for it.
bool ControlIsOn(LWindow& window, PaneIDT id) {
    LPane* pane = window.FindPaneByID(id);
    return pane != nullptr && pane->GetValue() == 1;
}

// The three panel selectors work as one group: the one turned on turns the others off.
void TurnSelectorOn(LWindow& window, PaneIDT id) {
    // All three are written each time, so the group is right whatever its state was before. An id
    // outside the group would turn them all off.
    for (PaneIDT selector : {kMainAudioSelector, kMainMIDISelector, kMainWordClockSelector}) {
        if (LPane* pane = window.FindPaneByID(selector)) pane->SetValue(selector == id ? 1 : 0);
    }
}

}  // namespace

// The type behind param depends on the command, and the casts are not checked at run time: a
// sender must pass exactly the record its command expects. True means the command was handled,
// even if its handler found nothing to do; unknown commands go to LWindow.
bool CRoutaMainWind::ObeyCommand(CommandT command, void* param) {
    switch (command) {
        case cmd_RoutaConnect: Connect(static_cast<SConnectParams*>(param)); return true;
        case cmd_RoutaDisconnect: {
            // The model posts job 1 from inside the disconnection; it runs once, when this one is done.
            m_disconnecting = 1;
            m_disconnectUpdateDeferred = 0;
            try {
                // Disconnect sees the flag already raised, puts it back to 1 when it ends and
                // leaves the postponed update to this case.
                Disconnect(static_cast<SDisconnectParams*>(param), true);
            } catch (...) {
                // Without this reset, an exception would leave the window believing a
                // disconnection is still running, and later updates could be held back.
                m_disconnecting = 0;
                m_disconnectUpdateDeferred = 0;
                throw;
            }
            m_disconnecting = 0;
            if (m_disconnectUpdateDeferred != 0) {
                // Cleared before the call, with m_disconnecting already down, so the update starts
                // with neither flag set and is not repeated for the same request.
                m_disconnectUpdateDeferred = 0;
                UpdateJobDisconnect();
            }
            return true;
        }
        case cmd_RoutaRemoveNode: DisposeNode(static_cast<SDisposeNodeParam*>(param)); return true;
        case cmd_RoutaReplaceNode: ReplaceNode(static_cast<SReplaceNodeParam*>(param)); return true;
        case cmd_RoutaMoveNode: MoveNode(static_cast<SMoveNodeParam*>(param)); return true;
        case cmd_RoutaIdentifyNode: IdentifyNode(static_cast<SIdentifyNodeParam*>(param)); return true;
        case cmd_RoutaNodeError:
            // Here param points to a variable holding the node, unlike the attribute commands,
            // where param is the node itself. A null param becomes a null node, which
            // DispNodeError ignores.
            DispNodeError(param != nullptr ? *static_cast<CTarnBaseNode**>(param) : nullptr);
            return true;
        case cmd_RoutaSetWordClockMaster:
            SetWordClockMaster(static_cast<SSetWordClockMasterParam*>(param));
            return true;
        case cmd_RoutaWCConnect: WCConnect(static_cast<SWCConnectionParam*>(param)); return true;
        case cmd_RoutaWCDisconnect: WCDisconnect(static_cast<SWCDisconnectParam*>(param)); return true;
        case cmd_RoutaSetOneMaster: SetOneMaster(static_cast<SSetOneMasterParam*>(param)); return true;
        case cmd_RoutaAudioAttributes: DoAudioAttrDlog(static_cast<CTarnBaseNode*>(param)); return true;
        case cmd_RoutaMIDIAttributes: DoMIDIAttrDlog(static_cast<CTarnBaseNode*>(param)); return true;
        case cmd_RoutaAudioOutputPlug: DoOutputPlugAttrDlog(static_cast<CTarnBasePlug*>(param), true); return true;
        case cmd_RoutaMIDIOutputPlug: DoOutputPlugAttrDlog(static_cast<CTarnBasePlug*>(param), false); return true;
        case cmd_RoutaAudioInputPlug: DoInputPlugAttrDlog(static_cast<CTarnBasePlug*>(param), true); return true;
        case cmd_RoutaMIDIInputPlug: DoInputPlugAttrDlog(static_cast<CTarnBasePlug*>(param), false); return true;
        case cmd_RoutaRefreshPlugList:
        case cmd_RoutaShowPlugList:
            // The two commands differ only in the flag, which is true for a refresh. Without a
            // current node nothing happens, but the command still counts as handled.
            if (CTarnBaseNode* node = GetCurrentNode()) ShowConnectedPlugList(node, command == cmd_RoutaRefreshPlugList);
            return true;
        case cmd_RoutaAddNode: NodeAdditionCmd(); return true;
        case cmd_RoutaReload:
            ShowProgressBarWindow(kExchangeSteps);
            // Takes the same constant as the progress bar, so the work and the length of the bar
            // agree; change them together.
            Update(static_cast<int>(kExchangeSteps));
            HideProgressBarWindow();
            return true;
        case cmd_RoutaApply:
            ShowProgressBarWindow(kExchangeSteps);
            Apply(static_cast<int>(kExchangeSteps));
            HideProgressBarWindow();
            return true;
        case cmd_RoutaShowAudio:
            // The command can come from the menu as well as from the selector, so the selectors
            // are set here. FindCommandStatus takes the menu's check mark from them.
            TurnSelectorOn(*this, kMainAudioSelector);
            SwitchViewControl(kAudioPanel);
            return true;
        case cmd_RoutaShowMIDI:
            TurnSelectorOn(*this, kMainMIDISelector);
            SwitchViewControl(kMIDIPanel);
            return true;
        case cmd_RoutaShowWordClock:
            TurnSelectorOn(*this, kMainWordClockSelector);
            SwitchViewControl(kWordClockPanel);
            return true;
        // Accepted without doing anything; FindCommandStatus keeps its menu item disabled.
        case cmd_RoutaResourceInfo: return true;
        case cmd_RoutaNewNodeDetected: NewNodeDetected(param); return true;
        case cmd_RoutaNodeDisabled: DisableNodeDetected(param); return true;
        case cmd_RoutaShowProgress:
            // The step count is passed by address; a null param leaves the progress bar alone.
            if (param != nullptr) ShowProgressBarWindow(*static_cast<UInt32*>(param));
            return true;
        case cmd_RoutaProgressPos:
            if (param != nullptr) SetPosProgressBarWinddow(*static_cast<UInt32*>(param));
            return true;
        case cmd_RoutaHideProgress: HideProgressBarWindow(); return true;
        case cmd_RoutaJob:
            if (param != nullptr) RunJob(static_cast<SRoutaJob*>(param)->code);
            return true;
        case cmd_RoutaSaveWindowSize: SaveWindowSize(); return true;
        default: return LWindow::ObeyCommand(command, param);
    }
}

// Runs the work behind a job code that reaches the window through cmd_RoutaJob. Both connection
// jobs share one update.
void CRoutaMainWind::RunJob(std::uint32_t code) {
    switch (code) {
        case kJobConnection:
        case kJobConnectionWClk: UpdateJobConnection(); break;
        case kJobDisconnect: UpdateJobDisconnect(); break;
        case kJobSetWClk: UpdateJobSetWClk(); break;
        case kJobReload:
            // The manager is brought up to date first, so that Reload works from the new state.
            if (m_pNodeManager != nullptr) m_pNodeManager->Update(0);
            Reload();
            break;
        case kJobUpdateObjects: UpdateJobUpdateObjects(); break;
        case kJobSetWClkForceUpdate: UpdateJobSetWClkForceUpdate(); break;
        case kJobRefreshError: RefreshError(); break;
        case kJobApplyObjects: UpdateJobApplyObjects(); break;
        case kJobSyncObjects: UpdateJobSyncObjects(); break;
        case kJobNewObjects: NewJobSyncObjects(); break;
        case kJobAutoLoadObjects: AutoLoadJobSyncObjects(); break;
        default: break;  // 11 and codes above 12 are accepted and ignored
    }
}

// Only the three panel commands set usesMark and mark; the other cases handled here leave those
// two as the caller passed them. Commands not listed are answered by LWindow.
void CRoutaMainWind::FindCommandStatus(CommandT command, bool& enabled, bool& usesMark, UInt16& mark, Str255 name) {
    switch (command) {
        case cmd_RoutaReload:
        case cmd_RoutaAddNode: enabled = true; return;
        // As the bar's button: only while the network does not hold the document.
        case cmd_RoutaApply: enabled = OffersApply(); return;
        case cmd_RoutaResourceInfo: enabled = false; return;
        // The same condition as in ObeyCommand, so the item is offered only when the command has a
        // node to work on.
        case cmd_RoutaShowPlugList: enabled = GetCurrentNode() != nullptr; return;
        case cmd_RoutaShowAudio:
            enabled = true;
            usesMark = true;
            mark = ControlIsOn(*this, kMainAudioSelector) ? kCheckMark : kNoMark;
            return;
        case cmd_RoutaShowMIDI:
            enabled = true;
            usesMark = true;
            mark = ControlIsOn(*this, kMainMIDISelector) ? kCheckMark : kNoMark;
            return;
        case cmd_RoutaShowWordClock:
            // The word-clock panel is not offered while the list switch is on; audio and MIDI stay
            // available in both states.
            enabled = !ControlIsOn(*this, kMainListSwitch);
            usesMark = true;
            mark = ControlIsOn(*this, kMainWordClockSelector) ? kCheckMark : kNoMark;
            return;
        default: LWindow::FindCommandStatus(command, enabled, usesMark, mark, name); return;
    }
}

void CRoutaMainWind::ListenToMessage(MessageT message, void* param) {
    switch (message) {
        // The message number doubles as a command number and goes through the command chain
        // instead of being handled here.
        case msg_RoutaOpen: ProcessCommand(msg_RoutaOpen, nullptr); break;
        // The broadcaster is going away, so the window must let go of it before the pointer
        // becomes invalid.
        case msg_BroadcasterDied: ForgetConnectedPlugListWindow(param); break;
        case msg_RoutaPlugListClosing: PlugListClosing(param); break;
        case kMainListSwitch:
            // The switch sends its new value: 1 shows the list panels, any other value hides them,
            // the same reading of "on" as in ControlIsOn.
            if (param != nullptr) ShowListPanels(*static_cast<SInt32*>(param) == 1);
            break;
        case msg_RoutaSelectNode: {
            if (m_pAppMgr == nullptr || param == nullptr) break;
            const auto* record = static_cast<const SSelectNodeMessage*>(param);
            std::vector<CTarnBaseNode*> changed;
            // The model's selection changes in either case; the list of affected nodes is
            // requested only when visible is 1, since it serves the redraw alone.
            m_pAppMgr->SelectNode(record->guid, record->visible == 1 ? &changed : nullptr);
            if (record->visible != 1 || m_pMultiPanelView == nullptr) break;
            // Only the panel now in front is refreshed, and only for the nodes whose selection
            // changed. An index without a connection view gives null and is skipped.
            if (CConnectionView* view = GetConnectionView(static_cast<SInt16>(m_pMultiPanelView->GetCurrentIndex()))) {
                view->RefresNodes(&changed);
            }
            break;
        }
        default: break;
    }
}
