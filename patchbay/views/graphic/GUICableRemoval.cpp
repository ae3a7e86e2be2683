// Choosing and removing cables: a click selects the cable under it, a control-click offers its removal (the
// whole cable or one pair of a group), the Delete key removes the selected cable after a caution alert. Either
// way the removal goes to the main window as 'DCon'.
#include <string>
#include <vector>

#include "CGUIConnectionView.h"
#include "CLMenuAdapter.h"
#include "CPlugSelectorWind.h"
#include "CRoutaMainWind.h"
#include "LMenu.h"
#include "LString.h"
#include "PatchbayResourceIds.h"
#include "RoutaCommandRecords.h"
#include "TarnMessageBox.h"
#include "UDesktopServices.h"

namespace {

// The caution text asked before the selected cable is removed: string 48 of the message list.
constexpr SInt16 kConfirmDisconnectString = 48;
// The MFC style bits of a caution.
constexpr UInt16 kCautionStyle = 0x30;
// Items of the removal menu before the plug items: the menu's own item, a separator and, for a group, "ALL".
// Choosing up to item 3 removes the whole cable; item 3 + n removes pair n.
constexpr SInt32 kWholeCableItems = 3;

// The main window's periodic task must not run inside a nested menu or alert loop; it resumes on every path,
// an exception from a command handler included.
class StPausedTimer {
public:
    explicit StPausedTimer(CRoutaMainWind* window) : mWindow(window) {
        if (mWindow != nullptr) mWindow->PauseTimer();
    }
    ~StPausedTimer() {
        if (mWindow != nullptr) mWindow->ResumeTimer();
    }
    StPausedTimer(const StPausedTimer&) = delete;
    StPausedTimer& operator=(const StPausedTimer&) = delete;

private:
    CRoutaMainWind* mWindow;
};

void AppendLiteral(CLMenuAdapter& menu, const std::string& text) {
    const LString item(text.c_str());
    menu.AppendMenu(item, 0, true);
}

void AppendSeparator(CLMenuAdapter& menu) {
    const LString line("-");
    menu.AppendMenu(line, 0, false);
}

}  // namespace

void CGUIConnectionView::PostDisconnect(CConnection* cable, std::uint32_t pair) {
    SDisconnectParams record;
    record.byPlugs = 0;
    record.outputOrPair = pair;
    record.inputOrCable = reinterpret_cast<std::uintptr_t>(cable);
    PostCommand(static_cast<long>(cmd_RoutaDisconnect), &record);
}

CPoint CGUIConnectionView::PortToImage(Point port) const {
    return CPoint{port.h - mImageLocation.h, port.v - mImageLocation.v};
}

void CGUIConnectionView::AdjustMouseSelf(Point portMouse, const EventRecord&, RgnHandle) {
    if (m_pConnectionsMap != nullptr && m_pConnectionsMap->GetConnection(PortToImage(portMouse)) != nullptr) {
        UCursor::SetCross();
    } else {
        UCursor::SetArrow();
    }
}

void CGUIConnectionView::ClickSelf(const SMouseDownEvent& event) {
    if (!IsOnDuty()) SwitchTarget(this);
    if (m_pConnectionsMap == nullptr) return;
    // The press point comes in port coordinates; the map is laid over the panel's image.
    CConnection* hit = m_pConnectionsMap->GetConnection(PortToImage(event.whereLocal));
    if (hit != m_pSelectedCable) {
        CConnection* before = m_pSelectedCable;
        m_pSelectedCable = hit;
        RefreshSelectedCable(before, hit);
    }
    if (m_pSelectedCable == nullptr || (event.macEvent.modifiers & controlKey) == 0) return;

    Point where = event.whereLocal;
    PortToGlobalPoint(where);
    LMenu menu(static_cast<ResIDT>(PatchbayResources().rMENU_Disconnect));
    InsertMenu(menu.GetMacMenuH(), hierMenu);
    CLMenuAdapter adapter(&menu);
    StPausedTimer paused(GetMainWindow());
    CConnection* cable = m_pSelectedCable;
    std::vector<CTarnBasePlug*> outputs;
    cable->GetOutputPlugs(outputs);
    AppendSeparator(adapter);
    if (cable->IsGroupConnection()) {
        AppendLiteral(adapter, "ALL");
        for (CTarnBasePlug* plug : outputs) AppendLiteral(adapter, std::to_string(GetPlugID(plug) + 1));
    } else if (!outputs.empty()) {
        AppendLiteral(adapter, std::to_string(GetPlugID(outputs.front()) + 1));
    }
    const SInt32 item = adapter.PopupMenuSelect(where, 1) & 0xFFFF;
    try {
        if (item > 0) PostDisconnect(cable, item <= kWholeCableItems ? 0u : static_cast<std::uint32_t>(item - 3));
    } catch (...) {
        DeleteMenu(menu.GetMenuID());
        throw;
    }
    DeleteMenu(menu.GetMenuID());
}

bool CGUIConnectionView::HandleKeyPress(const EventRecord& event) {
    if ((event.message & charCodeMask) != char_Backspace) {
        // The selector windows are this panel's sub commanders but take no keys: out of the list while the key
        // climbs to the tab group.
        std::vector<CPlugSelectorWind*> selectors;
        for (CPlugSelectorWind* selector : {m_pInputSelector, m_pOutputSelector}) {
            if (selector != nullptr) {
                RemoveSubCommander(selector);
                selectors.push_back(selector);
            }
        }
        bool handled = false;
        try {
            handled = LCommander::HandleKeyPress(event);
        } catch (...) {
            for (CPlugSelectorWind* selector : selectors) AddSubCommander(selector);
            throw;
        }
        for (CPlugSelectorWind* selector : selectors) AddSubCommander(selector);
        return handled;
    }
    if (m_pSelectedCable == nullptr) return true;

    LCommander* target = LCommander::GetTarget();
    StPausedTimer paused(GetMainWindow());
    // Asked as every caution of the patchbay is, so that what goes before an alert goes before it too.
    if (AfxMessageBoxConfirm(kConfirmDisconnectString, kCautionStyle, 0) == kAlertStdAlertOKButton) {
        SwitchTarget(target);
        PostDisconnect(m_pSelectedCable, 0);
    }
    return true;
}
