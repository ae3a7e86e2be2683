// One IEEE 1394 interface: its buses and its isochronous channel map.
#pragma once

#include <cstdint>

#include "TarnBusList.h"
#include "TarnOwnedArray.h"
#include "TarnText.h"

class CTarnInterfaceList {
public:
    virtual ~CTarnInterfaceList() = default;

    std::uint32_t GetNumberOfBuses() const { return m_busCount; }
    void SetIEEE1394InterfaceID(std::uint32_t id) { m_interfaceID = id; }
    std::uint32_t GetIEEE1394InterfaceID() const { return m_interfaceID; }
    // Bus i, or null for an index past the count.
    CTarnBusList* GetBusList(std::uint32_t i) const { return m_buses.At(i, m_busCount); }
    void SetParameter(std::uint32_t count, CTarnBusList* buses) {
        m_busCount = count;
        m_buses.Adopt(buses);
    }
    void ReleaseBusList() { m_buses.Release(); }
    void SetBusConfigGeneration(char* t) { m_generation.Adopt(t); }
    char* GetBusConfigGeneration() const { return m_generation.Get(); }
    std::uint64_t GetIsochChMap() const { return m_channelMap; }
    void ResetIsochChMap() { m_channelMap = kReservedChannels; }
    // ch when it is free, else the lowest free channel; all ones past channel 63 or with none free.
    std::uint32_t CheckIsochCH(std::uint32_t ch) const;
    // Marks ch taken and answers it; all ones past channel 63.
    std::uint32_t AssignIsochCH(std::uint32_t ch);
    void SetPCMIDINode(CTarnMIDINode* node) { m_pcMIDI = node; }
    CTarnMIDINode* GetPCMIDINode() const { return m_pcMIDI; }
    void SetPCAudioNode(CTarnAudioNode* node) { m_pcAudio = node; }
    CTarnAudioNode* GetPCAudioNode() const { return m_pcAudio; }

    // How many node lists of other share a module ID with one of this interface, each counted once.
    std::uint32_t CountSameModuleID(const CTarnInterfaceList& other) const;

    // Channels 0, 1, 31 and 63 are never handed out.
    static constexpr std::uint64_t kReservedChannels =
        (std::uint64_t{1} << 0) | (std::uint64_t{1} << 1) | (std::uint64_t{1} << 31) | (std::uint64_t{1} << 63);

private:
    std::uint32_t m_busCount = 0;
    std::uint32_t m_interfaceID = 0;
    TarnOwnedArray<CTarnBusList> m_buses;
    CTarnText m_generation;
    std::uint64_t m_channelMap = kReservedChannels;
    CTarnMIDINode* m_pcMIDI = nullptr;
    CTarnAudioNode* m_pcAudio = nullptr;
};
