// The three graphic panels of the main window: audio, MIDI and word clock. They differ in the node box they make,
// in plug numbering and, for word clock, in how cables are made and removed and how nodes are matched (the
// word-clock panel shows each device through an adapter of its word-clock node; its audio node stands for it).
#pragma once

#include "CGUIConnectionView.h"

class CGUIAudioView : public CGUIConnectionView {
public:
    static constexpr ClassIDT class_ID = 0x47417677;  // 'GAvw'

    CGUIAudioView() = default;
    explicit CGUIAudioView(LStream* stream) : CGUIConnectionView(stream) {}

    CNodeView* CreateNodeView(const strNodeInfo& info) override;
    std::uint32_t GetPlugID(CTarnBasePlug* plug) override;
    void MasterSlaveChanged(CTarnAudioNode* node) override;
};

class CGUIMIDIView : public CGUIConnectionView {
public:
    static constexpr ClassIDT class_ID = 0x474D7677;  // 'GMvw'

    CGUIMIDIView() = default;
    explicit CGUIMIDIView(LStream* stream) : CGUIConnectionView(stream) {}

    CNodeView* CreateNodeView(const strNodeInfo& info) override;
    std::uint32_t GetPlugID(CTarnBasePlug* plug) override;
};

class CGUIWCView : public CGUIConnectionView {
public:
    static constexpr ClassIDT class_ID = 0x47577677;  // 'GWvw'

    CGUIWCView() = default;
    explicit CGUIWCView(LStream* stream) : CGUIConnectionView(stream) {}

    CNodeView* CreateNodeView(const strNodeInfo& info) override;
    // Word-clock plugs are not numbered: a cable's single menu item reads "1".
    std::uint32_t GetPlugID(CTarnBasePlug*) override { return 0; }
    void AttributeChanged(CTarnBaseNode* node) override;
    using CGUIConnectionView::AttributeChanged;
    void MasterSlaveChanged(CTarnAudioNode* node) override;
    void RefresNodes(std::vector<CTarnBaseNode*>* nodes) override;
    // Whole word-clock cables are removed as 'wcDC'; every other command goes up unchanged.
    void PostCommand(long command, void* param) override;
    void ListenToMessage(MessageT message, void* param) override;
    // The audio node behind an adapter; null for anything else.
    CTarnBaseNode* PickOutBaseNode(CTarnBaseNode* node) override;
};
