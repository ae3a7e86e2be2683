// The two small floating windows in which a person picks the plugs of a new cable: the input selector lists the
// input plugs of one node (one row selectable), the output selector the output plugs of another (any number).
#pragma once

#include <cstdint>
#include <vector>

#include "CPaneTable.h"
#include "LBroadcaster.h"
#include "LWindow.h"
#include "TarnValueTypes.h"

class CConnection;
class CTarnBaseNode;
class CTarnBasePlug;
class LPicture;


class CSelectorTable : public CPaneTable {
public:
    static constexpr ClassIDT class_ID = 0x50535462;  // 'PSTb'

    explicit CSelectorTable(LStream* stream);
    static CSelectorTable* CreateFromStream(LStream* stream) { return new CSelectorTable(stream); }

    void HiliteSelection(bool active, bool hilite) override;
    void HiliteCell(const STableCell& cell, bool hilite) override;
    // Whether the press being handled is the second of a double click: the one that a row's number button
    // takes for the plug's attribute dialog.
    static bool IsNumberDoubleClick();

protected:
    void ClickSelf(const SMouseDownEvent& event) override;
    void HiliteCellActively(const STableCell& cell, bool hilite) override;
};

class CPlugSelectorWind : public LWindow, public LListener, public LBroadcaster {
public:
    static constexpr ClassIDT class_ID = 0x50537764;  // 'PSwd'

    explicit CPlugSelectorWind(LStream* stream) : LWindow(stream) {}
    static CPlugSelectorWind* CreateFromStream(LStream* stream) { return new CPlugSelectorWind(stream); }

    void SetNode(CTarnBaseNode* node, bool input);
    bool CreatePlugSelectList(void* nodeView, std::vector<CConnection*>* cables);
    void SetPosition(const CPoint& p);
    // Hiding also lets go of the node: a closed selector holds no node, so none it showed is read after the
    // panel's nodes were rebuilt.
    void SetShowHide(bool show);
    // The panel's nodes were rebuilt: node is the one that stands for the listed device now (null when it has
    // gone). The open selector lists its plugs in the same rows, with the new cables; when the device has gone or
    // has another number of plugs it closes. Nothing of the node listed before is read.
    void FollowDevice(CTarnBaseNode* node, std::vector<CConnection*>* cables);
    void SetSelectorMode(bool single);
    void ResetConnectPlug();
    void RemovePlugSelectList();
    void RefreshList(std::vector<CConnection*>* cables);
    void RefreshBackColor();
    COLORREF GetBackColor();
    UInt32 GetPlugNum();
    CTarnBasePlug* GetBasePlug(UInt32 index);
    bool IsConnected(short index, std::vector<CConnection*>* cables);
    short GetClickedPlugNum();
    bool GetSelectedPlugList(std::vector<CTarnBasePlug*>& plugs, UInt32 count, UInt32* firstIndex);
    bool GetSelectedPlugList(std::vector<CTarnBasePlug*>& plugs, UInt32* firstIndex);

    bool ObeyCommand(CommandT command, void* param) override;
    void DoSetBounds(const Rect& bounds) override;
    void ListenToMessage(MessageT message, void* param) override;

    bool IsPlugClicked() const { return mPlugClicked; }
    CTarnBaseNode* GetNode() const { return mNode; }
    // The GUID of the device whose plugs are listed, taken when the node was given; 0 without a node.
    std::uint64_t GetDeviceGuid() const { return mDeviceGuid; }
    bool IsInput() const { return mInput; }
    void SetPartner(CPlugSelectorWind* partner) { mPartner = partner; }
    CPlugSelectorWind* GetPartner() const { return mPartner; }
    CSelectorTable* GetTable();

protected:
    void FinishCreateSelf() override {}
    bool AllowBeTarget(LCommander*) override { return false; }

private:
    // Hides the window and empties its list, keeping its node.
    void HideList();
    void DoAddPaneToTable(CSelectorTable* table, short number, std::vector<CConnection*>* cables);
    // The row's state in its marker: its user constant, and its picture while the row is not selected.
    void ShowRowState(LPicture* marker, bool connected, bool plainWhenFree);

    bool mPlugClicked = false;
    CTarnBaseNode* mNode = nullptr;
    std::uint64_t mDeviceGuid = 0;
    bool mInput = false;
    CPlugSelectorWind* mPartner = nullptr;
};
