// The node box of a device's MIDI side: MIDI plug buttons and groups; no word-clock captions or master button.
#pragma once

#include "CNodeView.h"

class CMIDINode : public CNodeView {
public:
    static constexpr ClassIDT class_ID = 0x434E6F64;  // 'CNod'

    explicit CMIDINode(LStream* stream) : CNodeView(stream) {}
    static CMIDINode* CreateFromStream(LStream* stream) { return new CMIDINode(stream); }

    void SetNode(const strNodeInfo& record, std::vector<CConnection*>* cables) override;
    bool IsConnected(CTarnBaseNode* node, short plug, bool isInput, std::vector<CConnection*>* cables) override;
    bool IsGroupConnected(CTarnBaseNode* node, bool isInput, short& first, short& last, short from,
                          std::vector<CConnection*>* cables) override;

protected:
    void FinishCreateSelf() override;
    MessageT AttributesMessage() const override;
};
