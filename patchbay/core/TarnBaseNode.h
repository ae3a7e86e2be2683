// What the audio side and the MIDI side of a device share: IDs, texts, position and plug counts. Several
// operations act on the owning node list and fall back to a neutral answer without one.
#pragma once

#include <cstdint>

#include "TarnText.h"
#include "TarnValueTypes.h"

class CTarnNodeList;

class CTarnBaseNode {
public:
    virtual ~CTarnBaseNode() = default;

    void SetOwner(CTarnNodeList* owner) { m_owner = owner; }
    CTarnNodeList* GetOwner() const { return m_owner; }
    bool IsNewNode() const { return m_newNode; }
    void ClearNewNodeFlag() { m_newNode = false; }
    void SetNewNodeFlag() { m_newNode = true; }
    void SetReplacedID(std::uint64_t id) { m_replacedID = id; }
    std::uint64_t GetReplacedID() const { return m_replacedID; }
    void SetModuleID(std::uint64_t id) { m_moduleID = id; }
    std::uint64_t GetModuleID() const { return m_moduleID; }
    void SetNodeID(std::uint64_t id) { m_nodeID = id; }
    std::uint64_t GetNodeID() const { return m_nodeID; }
    void SetModelID(std::uint64_t module, std::uint64_t node) {
        m_moduleID = module;
        m_nodeID = node;
    }
    void SetGuid(std::uint64_t guid) { m_guid = guid; }
    std::uint64_t GetGuid() const { return m_guid; }
    void SetVendorName(char* t) { m_vendorName.Adopt(t); }
    char* GetVendorName() const { return m_vendorName.Get(); }
    void SetVersion(char* t) { m_version.Adopt(t); }
    char* GetVersion() const { return m_version.Get(); }
    void SetNodeName(char* t) { m_nodeName.Adopt(t); }
    char* GetNodeName() const { return m_nodeName.Get(); }
    void SetGuidStr(char* t) { m_guidStr.Adopt(t); }
    char* GetGuidStr() const { return m_guidStr.Get(); }

    // The node keeps no disabled or greyed-out state: callers always hear false.
    void SetDisable(bool) {}
    bool IsDisableNode() const { return false; }
    void SetGrayoutNode(bool) {}
    bool IsGrayoutNode() const { return false; }

    void SetPosition(CPoint p) { m_position = p; }
    CPoint GetPosition() const { return m_position; }
    void SetInPlugNum(std::uint32_t n) { m_inPlugs = n; }
    void SetOutPlugNum(std::uint32_t n) { m_outPlugs = n; }
    std::uint32_t GetOutPlugNum() const { return m_outPlugs; }
    void SetMaxSpeed(std::uint32_t v) { m_maxSpeed = v; }
    std::uint32_t GetMaxSpeed() const { return m_maxSpeed; }
    void SetOutputSpeed(std::uint32_t v) { m_outputSpeed = v; }
    std::uint32_t GetOutputSpeed() const { return m_outputSpeed; }
    void SetMaxOutPlugNum(std::uint32_t n) { m_maxOutPlugs = n; }
    std::uint32_t GetMaxOutPlugNum() const { return m_maxOutPlugs; }
    void SetSeqStatusAll(bool input, std::uint32_t status) { (input ? m_seqStatusIn : m_seqStatusOut) = status; }
    std::uint32_t IsErrorNode() const { return m_seqStatusIn | m_seqStatusOut; }

    // Through the owning node list.
    std::uint32_t GetStatus() const;
    std::uint32_t GetNodeIcon() const;
    char* GetModuleName() const;
    char* GetSubModuleName() const;
    char* GetNickname() const;
    COLORREF GetBackColor() const;
    void SetNickname(char* text);
    void SetNodeIcon(std::uint32_t icon);
    void SetBackColor(COLORREF colour);
    void SetModuleName(char* text);
    void SetSubModuleName(char* text);

protected:
    std::uint32_t InPlugCount() const { return m_inPlugs; }

private:
    CTarnNodeList* m_owner = nullptr;
    bool m_newNode = true;
    std::uint64_t m_replacedID = kTarnUnsetID;
    std::uint64_t m_moduleID = kTarnUnsetID;
    std::uint64_t m_nodeID = kTarnUnsetID;
    std::uint64_t m_guid = kTarnUnsetID;
    CTarnText m_vendorName;
    CTarnText m_version;
    CTarnText m_nodeName;
    CTarnText m_guidStr;
    CPoint m_position;
    std::uint32_t m_inPlugs = 0;
    std::uint32_t m_outPlugs = 0;
    std::uint32_t m_maxSpeed = 0;
    std::uint32_t m_outputSpeed = 0;
    std::uint32_t m_seqStatusIn = 0;
    std::uint32_t m_seqStatusOut = 0;
    std::uint32_t m_maxOutPlugs = 0;
};
