// What the audio side and the MIDI side of a device share: IDs, texts, position and plug counts. Several
// operations act on the owning node list and fall back to a neutral answer without one.
#pragma once

#include <cstdint>

#include "TarnStreamTables.h"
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
    char* TakeGuidStr() { return m_guidStr.Take(); }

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
    // Streams of a side (true input, false output).
    std::uint32_t GetNumberOfAvailIsochID(bool input) const { return Side(input).streams; }
    void SetNumberOfAvailIsochID(bool input, std::uint32_t n) { Side(input).streams = n; }
    std::uint32_t GetActualNumberOfAvailIsochID(bool input) const { return Side(input).actualStreams; }
    void SetActualNumberOfAvailIsochID(bool input, std::uint32_t n) { Side(input).actualStreams = n; }
    std::uint32_t GetIsochID(bool input, std::uint32_t j) const { return Side(input).isochID.At(j, 0); }
    void SetIsochID(bool input, std::uint32_t j, std::uint32_t id) { Side(input).isochID.Set(j, id); }
    std::uint32_t GetIsochCH(bool input, std::uint32_t id) const { return Side(input).channel.At(id, 0); }
    void SetIsochCH(bool input, std::uint32_t id, std::uint32_t ch) { Side(input).channel.Set(id, ch); }
    std::uint32_t GetNumberOfSeq(bool input, std::uint32_t id) const { return Side(input).numSeq.At(id, ~0u); }
    void SetNumberOfSeq(bool input, std::uint32_t id, std::uint32_t n) { Side(input).numSeq.Set(id, n); }
    std::uint32_t GetMaxOfSeq(bool input, std::uint32_t id) const { return Side(input).maxSeq.At(id, 0); }
    void SetMaxOfSeq(bool input, std::uint32_t id, std::uint32_t n) { Side(input).maxSeq.Set(id, n); }
    std::uint32_t GetMaxOfSubSeq(bool input, std::uint32_t id) const { return Side(input).maxSubSeq.At(id, 0); }
    void SetMaxOfSubSeq(bool input, std::uint32_t id, std::uint32_t n) { Side(input).maxSubSeq.Set(id, n); }
    // Word id x 32 + seq; nothing for a sequence past 32, a stream ID past the table or without a table.
    void SetSeqStatus(bool input, std::uint32_t id, std::uint32_t seq, std::uint32_t value) {
        if (seq < kTarnSeqStatusWords) Side(input).seqStatus.Set(id * kTarnSeqStatusWords + seq, value);
    }
    std::uint32_t GetSeqStatus(bool input, std::uint32_t id, std::uint32_t seq) const {
        return seq < kTarnSeqStatusWords ? Side(input).seqStatus.At(id * kTarnSeqStatusWords + seq, 0) : 0;
    }
    // Stores the overall status; true when it changed.
    bool SetSeqStatusAll(bool input, std::uint32_t status) {
        const bool changed = Side(input).seqStatusAll != status;
        Side(input).seqStatusAll = status;
        return changed;
    }
    std::uint32_t IsErrorNode() const { return m_in.seqStatusAll | m_out.seqStatusAll; }
    // The whole tables of a side, for handing them between nodes; the setters adopt.
    TarnStreamSide& StreamSide(bool input) { return Side(input); }
    const TarnStreamSide& StreamSide(bool input) const { return Side(input); }
    // The side's stream ID: the only one, or the first whose channel entry equals plugID; all ones when none.
    std::uint32_t GetIsochIDbyPlugID(bool input, std::uint32_t plugID) const;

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
    TarnStreamSide& Side(bool input) { return input ? m_in : m_out; }
    const TarnStreamSide& Side(bool input) const { return input ? m_in : m_out; }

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
    TarnStreamSide m_in;
    TarnStreamSide m_out;
    std::uint32_t m_maxOutPlugs = 0;
};
