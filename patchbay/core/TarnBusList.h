// One bus of an interface: the chain of node lists, one per device, and the bus's texts.
#pragma once

#include <cstdint>

#include "TarnNodeList.h"
#include "TarnMetadataInfo.h"
#include "TarnText.h"

class CTarnInterfaceList;

class CTarnBusList {
public:
    CTarnBusList() = default;
    virtual ~CTarnBusList();
    CTarnBusList(const CTarnBusList&) = delete;
    CTarnBusList& operator=(const CTarnBusList&) = delete;

    std::uint32_t GetNumberOfDevice() const { return m_devices; }
    std::uint32_t GetNumberOfOnlineDev() const { return m_online; }
    void SetNumberOfDevice(std::uint32_t count, std::uint32_t online) {
        m_devices = count;
        m_online = online;
    }
    // The available bandwidth as a percentage of the bus's full 4915 allocation units.
    float GetAvailableBandWidth() const { return static_cast<float>(m_bandwidth) / 4915.0f * 100.0f; }
    void SetAvailableBandWidth(std::uint32_t units) { m_bandwidth = units; }
    void SetLocalDevice(CTarnNodeList* node) { m_local = node; }
    CTarnNodeList* GetLocalDevice() const { return m_local; }
    // The bus owns the whole chain that starts here.
    void SetRootNode(CTarnNodeList* first) { m_root = first; }
    CTarnNodeList* GetRootNode() const { return m_root; }
    bool IsRootNode() const { return m_root == nullptr; }
    void SetOwner(CTarnInterfaceList* owner) { m_owner = owner; }
    CTarnInterfaceList* GetOwner() const { return m_owner; }
    void SetVirtualBusUUID(char* t) { m_virtualBusUUID.Adopt(t); }
    char* GetVirtualBusUUID() const { return m_virtualBusUUID.Get(); }
    void SetDeviceGeneration(char* t) { m_deviceGeneration.Adopt(t); }
    char* GetDeviceGeneration() const { return m_deviceGeneration.Get(); }
    void SetBusUUID(char* t) { m_busUUID.Adopt(t); }
    char* GetBusUUID() const { return m_busUUID.Get(); }
    void SetBusName(char* t) { m_busName.Adopt(t); }
    char* GetBusName() const { return m_busName.Get(); }
    // The metadata records read from a configuration file.
    void SetMetadata(MetadataInfo* records) { m_metadata.SetMetadata(records); }
    MetadataInfo* GetMetadata(std::uint32_t i) const { return m_metadata.GetMetadata(i); }
    void SetNumberOfMetadata(std::uint32_t n) { m_metadata.SetNumberOfMetadata(n); }
    std::uint32_t GetNumberOfMetadata() const { return m_metadata.GetNumberOfMetadata(); }

    // Among the first device-count node lists of the chain.
    CTarnAudioNode* SearchAudioNode(std::uint64_t guid) const;
    CTarnMIDINode* SearchMIDINode(std::uint64_t guid) const;

private:
    std::uint32_t m_devices = 0;
    std::uint32_t m_online = 0;
    std::uint32_t m_bandwidth = 4915;
    CTarnNodeList* m_local = nullptr;
    CTarnNodeList* m_root = nullptr;
    CTarnInterfaceList* m_owner = nullptr;
    CTarnText m_virtualBusUUID;
    CTarnText m_deviceGeneration;
    CTarnText m_busUUID;
    CTarnText m_busName;
    TarnMetadataRecords m_metadata;
};
