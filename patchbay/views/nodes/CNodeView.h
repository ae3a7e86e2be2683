// The box that stands for one node (one device side) in a graphic connection panel: name, icon, state pictures,
// captions, one button per plug where the panel's cables end and a bar over each connected plug group. Clicks,
// keys and drags on the box leave it as broadcast messages; the view never changes the model.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "LBroadcaster.h"
#include "LCommander.h"
#include "LView.h"
#include "QuickDrawTypes.h"
#include "strNodeInfo.h"

class CConnection;
class CNodeDragAndDrop;
class CPaintAttachment;
class CRoutaMainWind;
class CTarnBaseNode;
class CTarnBasePlug;
class CTarnWClkPlug;
class LFocusBox;

class CNodeView : public LView, public LCommander, public LListener, public LBroadcaster {
public:
    explicit CNodeView(LStream* stream);
    ~CNodeView() override;

    void ListenToMessage(MessageT message, void* param) override;
    void FindCommandStatus(CommandT command, bool& enabled, bool& usesMark, UInt16& mark, Str255 name) override;
    bool ObeyCommand(CommandT command, void* param) override;

    virtual void SetNode(const strNodeInfo& record, std::vector<CConnection*>* cables);
    virtual void RefreshNode();
    virtual void RefreshError();
    virtual void RefreshMaster() {}
    virtual void SetPosition(const CPoint& p, bool refresh);
    virtual CPoint GetSelectorPosition(bool isInput);
    virtual bool IsDisableNode();
    virtual bool SetReplaceStatus();
    virtual bool IsErrorNode();
    virtual std::uint64_t GetGuid();
    virtual ResIDT GetErrorPict();
    virtual std::uint32_t GetStatus();
    virtual std::uint32_t GetElementType();
    // The main window that built the box's panel: it hears everything the box says.
    virtual void SetMainWindow(CRoutaMainWind* window);
    virtual bool IsGrayoutNode();

    // The plug buttons and group bars.
    virtual void CreateNodePlug(std::vector<CConnection*>* cables);
    virtual bool IsGroupConnected(CTarnBaseNode* node, bool isInput, short& first, short& last, short from,
                                  std::vector<CConnection*>* cables);
    virtual bool IsConnected(CTarnBaseNode* node, short plug, bool isInput, std::vector<CConnection*>* cables);
    virtual ResIDT GetPlugResID(ENodeAreaType area, bool isInput, bool connected);
    virtual ResIDT GetGPaneResID(ENodeAreaType area, bool isInput);
    // How a cable holds a plug: kPlugMode... below.
    static SInt16 GetPlugMode(std::vector<CConnection*>* cables, bool isInput, CTarnBasePlug* plug);
    static SInt16 GetWClkPlugMode(std::vector<CConnection*>* cables, bool isInput, CTarnWClkPlug* plug);

    virtual void PopupDeleteNode(SMouseDownEvent& event);
    virtual COLORREF GetBackColor();
    virtual std::uint32_t GetNodeIcon();
    virtual const char* GetModuleName();
    virtual const char* GetNickname();

    void Click(SMouseDownEvent& event) override;
    void Draw(RgnHandle updateRegion) override;

    const strNodeInfo& GetNodeInfo() const { return mNodeInfo; }
    strNodeInfo* GetNodeInfoPtr() { return &mNodeInfo; }
    CTarnBaseNode* GetNode() const { return mNode; }
    CRoutaMainWind* GetMainWindow() const { return mMainWindow; }
    CNodeDragAndDrop* GetDropReceiver() const { return mDropReceiver; }
    LFocusBox* GetFocusBox() const { return mFocusBox; }
    CPaintAttachment* GetPaintAttachment() const { return mPaintAttachment; }
    bool IsDropHighlighted() const { return mDropHighlight; }
    bool GetReplaceStatus() const { return mReplaceStatus; }

    // The colours of a box; 16-bit QuickDraw components.
    static constexpr RGBColor Color_Disable = {0x4D4D, 0x6464, 0x6E6E};
    static constexpr RGBColor Color_ReplaceDisable = {0xB2B2, 0xB2B2, 0xB2B2};
    static constexpr RGBColor Color_DisableMax = {0x8383, 0x9494, 0x9C9C};
    static constexpr RGBColor Color_DisableEdge = {0xF4F4, 0xF4F4, 0x9999};
    static constexpr RGBColor Color_Shadow = {0x3A3A, 0x4242, 0x5151};
    // The transparent colour of every plug-button picture.
    static constexpr RGBColor Color_Red = {0xFFFF, 0x0000, 0x0000};

    enum : SInt16 {
        kPlugModeFree = 0,        // no cable holds the plug
        kPlugModeSingle = 1,      // the cable's side holds this one plug
        kPlugModeGroupFirst = 2,  // the first of several plugs on the cable's side
        kPlugModeGroupLater = 3,  // a later one of several
        kPlugModeNoCables = 4,    // there is no cable list
    };

protected:
    void FinishCreateSelf() override;
    bool AllowBeTarget(LCommander* newTarget) override;
    void BeTarget() override;
    void DontBeTarget() override;

    // The name the box shows: the nickname, or the module name for an empty nickname and the computer's node.
    std::string DisplayName();
    // The body's fill colour and the captions' text traits for the node's colour (steps shared by SetNode and
    // RefreshNode).
    void ApplyNameColourAndPictures();
    // What the box says when its attributes are asked for: the message of its kind's attribute dialog.
    virtual MessageT AttributesMessage() const = 0;
    // Asks for confirmation of deleting the node and tells the listeners when it is given.
    void ConfirmDeleteNode();
    // The plug buttons of one side at the record's points, their pictures from the connection test.
    void CreatePlugButtons(bool isInput, const std::function<bool(short)>& connected);
    // The next connected plug group at or after plug from among count plugs (plugAt answers null for a missing
    // plug): the audio and MIDI boxes share this search.
    bool FindConnectedGroup(CTarnBaseNode* node, bool isInput, short& first, short& last, short from,
                            std::vector<CConnection*>* cables, short count,
                            const std::function<CTarnBasePlug*(short)>& plugAt);
    // A direct sub-pane by id, or null.
    LPane* FindSubPane(PaneIDT id) const;
    // Deletes the sub-panes first, first + 1, ... up to the first missing id.
    void DeletePaneRun(PaneIDT first);
    // The document's save sheet is open: the commands that would change or close it are off.
    bool SaveSheetOpen() const;
    static bool IsSaveSheetCommand(CommandT command);

    strNodeInfo mNodeInfo;
    CTarnBaseNode* mNode = nullptr;
    CNodeDragAndDrop* mDropReceiver = nullptr;
    CPaintAttachment* mPaintAttachment = nullptr;
    LFocusBox* mFocusBox = nullptr;
    bool mDropHighlight = false;
    bool mReplaceStatus = false;
    CRoutaMainWind* mMainWindow = nullptr;

private:
    // The plug and attribute areas' clicks become the box's commands; false for any other message.
    bool ObeyAreaClick(MessageT message);
    void CreateGroupBars(bool isInput, std::vector<CConnection*>* cables);
    void DragNode(SMouseDownEvent& event);
    // The press is on the body and not on one of the controls inside it.
    bool PressIsOnBodyOnly(const SMouseDownEvent& event);
};
