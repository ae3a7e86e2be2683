// The word-clock side of a device dressed as a node and plugs of the kind the node lists and cables hold, so the
// word-clock panel can share the audio and MIDI panels' code. The wrapped objects belong to the model.
#pragma once

#include <cstdint>

#include "TarnAudioNode.h"
#include "TarnBaseNode.h"
#include "TarnNodeList.h"
#include "TarnPlug.h"
#include "TarnWClkNode.h"
#include "TarnWClkPlug.h"

class CNodeAdapter : public CTarnBaseNode {
public:
    CNodeAdapter() = default;
    ~CNodeAdapter() override = default;

    // Deliberately hide the base accessors: through an adapter pointer they answer for the whole device, read from
    // the audio node the word-clock node belongs to. Without a wrapped node they answer as an empty node does.
    COLORREF GetBackColor() const { return Device().GetBackColor(); }
    std::uint32_t GetNodeIcon() const { return Device().GetNodeIcon(); }
    char* GetModuleName() const { return Device().GetModuleName(); }
    char* GetNickname() const { return Device().GetNickname(); }
    bool IsDisableNode() const { return Device().IsDisableNode(); }
    std::uint64_t GetGuid() const { return Device().GetGuid(); }
    std::uint32_t IsErrorNode() const { return Device().IsErrorNode(); }
    bool IsGrayoutNode() const { return Device().IsGrayoutNode(); }
    std::uint32_t GetStatus() const { return Device().GetStatus(); }

    // The audio node owning the wrapped word-clock node; null without one.
    CTarnAudioNode* GetAudioNode() const {
        if (m_pAudioNode != nullptr) return m_pAudioNode;
        return m_pWClkNode != nullptr ? m_pWClkNode->GetOwner() : nullptr;
    }

    CTarnWClkNode* m_pWClkNode = nullptr;
    // The owner as it was when the node manager made the adapter. A panel still holds its adapters for a moment
    // after a merge has freed the nodes they wrap, while it matches its boxes to the new list by device; that
    // matching compares this pointer and reads nothing through it.
    CTarnAudioNode* m_pAudioNode = nullptr;

private:
    const CTarnBaseNode& Device() const {
        const CTarnAudioNode* audio = GetAudioNode();
        return audio != nullptr ? static_cast<const CTarnBaseNode&>(*audio) : static_cast<const CTarnBaseNode&>(*this);
    }
};

class CPlugAdapter : public CTarnBasePlug {
public:
    CPlugAdapter() = default;
    ~CPlugAdapter() override = default;

    CTarnWClkPlug* m_pWClkPlug = nullptr;
};

// The GUID of the device a node of any panel stands for, the identity that outlasts a rebuild of the document's
// nodes: an adapter's device's, else the GUID of the device's audio node (a MIDI node need not carry it), else the
// node's own.
inline std::uint64_t TarnDeviceGuidOf(const CTarnBaseNode* node) {
    if (const auto* adapter = dynamic_cast<const CNodeAdapter*>(node)) return adapter->GetGuid();
    const CTarnNodeList* device = node != nullptr ? node->GetOwner() : nullptr;
    if (device != nullptr && device->GetAudioNode() != nullptr) return device->GetAudioNode()->GetGuid();
    return node != nullptr ? node->GetGuid() : 0;
}
