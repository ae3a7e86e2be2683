// One device on a bus, a link of the bus's chain: its audio and MIDI nodes and the device's texts.
#pragma once

#include <cstdint>
#include <memory>

#include "TarnAudioNode.h"
#include "TarnDeviceSays.h"
#include "TarnMIDINode.h"
#include "TarnPCNode.h"
#include "TarnMetadataInfo.h"
#include "TarnText.h"
#include "TarnValueTypes.h"

class CTarnBusList;

// How a configuration file describes a device, kept as its node list's element type.
enum ETarnElementType : std::uint32_t {
    kComputerElement = 0,     // "TarnPC": the computer's own streaming driver
    kChipDeviceElement = 1,   // "TarnWrenlet": a chip-based device; read, written back as a transporter device
    kTransporterElement = 2,  // "TarnTransporter": a device its transporter drives
};

class CTarnNodeList {
public:
    CTarnNodeList();
    virtual ~CTarnNodeList();
    CTarnNodeList(const CTarnNodeList&) = delete;
    CTarnNodeList& operator=(const CTarnNodeList&) = delete;

    // Adopts the marker (null removes it).
    void SetPCNode(CTarnPCNode* marker) {
        if (marker != m_pcNode.get()) m_pcNode.reset(marker);
    }
    CTarnPCNode* GetPCNode() const { return m_pcNode.get(); }
    std::uint32_t GetMaxIsochCHs(bool input) const { return input ? m_maxIn : m_maxOut; }
    void SetMaxIsochCHs(bool input, std::uint32_t n) { (input ? m_maxIn : m_maxOut) = n; }
    void SetID(std::uint32_t interfaceIndex, std::uint32_t busIndex) {
        m_interface = interfaceIndex;
        m_bus = busIndex;
    }
    std::uint32_t GetInterfaceID() const { return m_interface; }
    std::uint32_t GetBusID() const { return m_bus; }
    void SetReplaceNode() { m_replace = true; }
    void ResetReplaceNode() { m_replace = false; }
    bool IsReplaceNode() const { return m_replace; }
    // The node pointers are replaced only: whoever swaps a node decides what becomes of the old one.
    CTarnMIDINode* GetMIDINode() const { return m_midi; }
    void SetMIDINode(CTarnMIDINode* node) { m_midi = node; }
    CTarnAudioNode* GetAudioNode() const { return m_audio; }
    void SetAudioNode(CTarnAudioNode* node) { m_audio = node; }
    CTarnNodeList* GetNextNode() const { return m_next; }
    void SetNextNode(CTarnNodeList* next) { m_next = next; }
    void SetBackColor(COLORREF c) { m_backColor = c; }
    COLORREF GetBackColor() const { return m_backColor; }
    void SetNodeIcon(std::uint32_t icon) { m_icon = icon; }
    std::uint32_t GetNodeIcon() const { return m_icon; }
    void SetOwner(CTarnBusList* bus) { m_owner = bus; }
    CTarnBusList* GetOwner() const { return m_owner; }
    void SetElementType(std::uint32_t t) { m_elementType = t; }
    std::uint32_t GetElementType() const { return m_elementType; }
    void SetStatus(std::uint32_t s) { m_status = s; }
    std::uint32_t GetStatus() const { return m_status; }
    void SetMode(std::uint32_t m) { m_mode = m; }
    std::uint32_t GetMode() const { return m_mode; }
    // A ZK16 card, whose mode word tells its plug layout: its module name says so ("ZK16-Tarn"), or it has the
    // card's model id, under which the device table lists both modes (a card may name itself "ZK16").
    bool IsZK16Card() const;
    // A template's device, named by its model alone (its GUID text reads "ffffffffffffff"): Apply gives its place to
    // a device of that model on the network.
    bool IsTemplateNode() const;
    // What the device says of itself on the network; nothing told for a device that is not there.
    void SetDeviceSays(const STarnDeviceSays& says) { m_says = says; }
    const STarnDeviceSays& GetDeviceSays() const { return m_says; }

    void SetModuleName(char* t) { m_moduleName.Adopt(t); }
    char* GetModuleName() const { return m_moduleName.Get(); }
    void SetNickname(char* t) { m_nickname.Adopt(t); }
    char* GetNickname() const { return m_nickname.Get(); }
    void SetSubModuleName(char* t) { m_subModuleName.Adopt(t); }
    char* GetSubModuleName() const { return m_subModuleName.Get(); }
    void SetVendorID(char* t) { m_vendorID.Adopt(t); }
    char* GetVendorID() const { return m_vendorID.Get(); }
    void SetModelID(char* t) { m_modelID.Adopt(t); }
    char* GetModelID() const { return m_modelID.Get(); }
    void SetGuidStr(char* t) { m_guidStr.Adopt(t); }
    char* GetGuidStr() const { return m_guidStr.Get(); }
    void SetVendorName(char* t) { m_vendorName.Adopt(t); }
    char* GetVendorName() const { return m_vendorName.Get(); }
    void SetTransporterUUID(char* t) { m_transporterUUID.Adopt(t); }
    char* GetTransporterUUID() const { return m_transporterUUID.Get(); }
    void SetPortConType(char* t) { m_portConType.Adopt(t); }
    char* GetPortConType() const { return m_portConType.Get(); }
    void SetPortID(char* t) { m_portID.Adopt(t); }
    char* GetPortID() const { return m_portID.Get(); }
    // The metadata records read from a configuration file.
    void SetMetadata(MetadataInfo* records) { m_metadata.SetMetadata(records); }
    MetadataInfo* GetMetadata(std::uint32_t i) const { return m_metadata.GetMetadata(i); }
    void SetNumberOfMetadata(std::uint32_t n) { m_metadata.SetNumberOfMetadata(n); }
    std::uint32_t GetNumberOfMetadata() const { return m_metadata.GetNumberOfMetadata(); }

    // Takes over src's identity: module name, marker, IDs, GUID text, vendor, transporter, port, element type,
    // mode and stream counts; src is left without them. The nickname moves too unless keepNickname, in which
    // case src's is freed. Nodes, colour and icon are left to the caller.
    void TakeIdentityFrom(CTarnNodeList& src, bool keepNickname);

    // Both node lists given, both on buses of one interface.
    static bool CheckSameInterface(const CTarnNodeList* a, const CTarnNodeList* b);

private:
    std::unique_ptr<CTarnPCNode> m_pcNode;
    std::uint32_t m_maxIn = 0;
    std::uint32_t m_maxOut = 0;
    std::uint32_t m_interface = 0;
    std::uint32_t m_bus = 0;
    bool m_replace = false;
    CTarnMIDINode* m_midi;
    CTarnAudioNode* m_audio;
    CTarnNodeList* m_next = nullptr;
    COLORREF m_backColor{255, 255, 255};
    std::uint32_t m_icon = 0;
    CTarnText m_moduleName;
    CTarnText m_nickname;
    CTarnText m_subModuleName;
    CTarnBusList* m_owner = nullptr;
    CTarnText m_vendorID;
    CTarnText m_modelID;
    CTarnText m_guidStr;
    CTarnText m_vendorName;
    CTarnText m_transporterUUID;
    std::uint32_t m_elementType = 0;
    CTarnText m_portConType;
    CTarnText m_portID;
    std::uint32_t m_status = 0;
    std::uint32_t m_mode = 0;
    TarnMetadataRecords m_metadata;
    STarnDeviceSays m_says;
};
