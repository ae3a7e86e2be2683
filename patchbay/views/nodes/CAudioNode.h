// The node box of a device's audio side: audio plug buttons and groups, word-clock and sample-rate captions.
#pragma once

#include "CNodeView.h"

class CAudioNode : public CNodeView {
public:
    static constexpr ClassIDT class_ID = 0x434E6F64;  // 'CNod', shared by the three kinds of node box

    explicit CAudioNode(LStream* stream) : CNodeView(stream) {}
    static CAudioNode* CreateFromStream(LStream* stream) { return new CAudioNode(stream); }

    void SetNode(const strNodeInfo& record, std::vector<CConnection*>* cables) override;
    void RefreshMaster() override;
    bool IsConnected(CTarnBaseNode* node, short plug, bool isInput, std::vector<CConnection*>* cables) override;
    bool IsGroupConnected(CTarnBaseNode* node, bool isInput, short& first, short& last, short from,
                          std::vector<CConnection*>* cables) override;
    bool ObeyCommand(CommandT command, void* param) override;
    void FindCommandStatus(CommandT command, bool& enabled, bool& usesMark, UInt16& mark, Str255 name) override;

protected:
    void FinishCreateSelf() override;
    MessageT AttributesMessage() const override;
};
