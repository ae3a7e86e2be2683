// The node box of a device's word-clock side. Its node is a CNodeAdapter; the box reads the device through it.
#pragma once

#include "CNodeView.h"

class CNodeAdapter;
class CTarnWClkNode;

class CWCNode : public CNodeView {
public:
    static constexpr ClassIDT class_ID = 0x434E6F64;  // 'CNod'

    explicit CWCNode(LStream* stream) : CNodeView(stream) {}
    static CWCNode* CreateFromStream(LStream* stream) { return new CWCNode(stream); }

    void SetNode(const strNodeInfo& record, std::vector<CConnection*>* cables) override;
    void RefreshMaster() override;
    void CreateNodePlug(std::vector<CConnection*>* cables) override;
    void ListenToMessage(MessageT message, void* param) override;
    bool ObeyCommand(CommandT command, void* param) override;
    void FindCommandStatus(CommandT command, bool& enabled, bool& usesMark, UInt16& mark, Str255 name) override;
    void Click(SMouseDownEvent& event) override { CNodeView::Click(event); }

    // The frame picture for the record's area and size class, with or without word-clock inputs; 0 past area 4.
    ResIDT GetNodeTagID(const strNodeInfo& record, bool hasInputs);
    bool IsWclkConnected(CTarnWClkNode* wclkNode, short plug, bool isInput, std::vector<CConnection*>* cables);

    bool IsDisableNode() override;
    bool IsErrorNode() override;
    std::uint64_t GetGuid() override;
    std::uint32_t GetStatus() override;
    std::uint32_t GetElementType() override;
    bool IsGrayoutNode() override;
    COLORREF GetBackColor() override;
    std::uint32_t GetNodeIcon() override;
    const char* GetModuleName() override;
    const char* GetNickname() override;

protected:
    MessageT AttributesMessage() const override;

private:
    CNodeAdapter* Adapter() const;
    CTarnWClkNode* WClkNode() const;
};
