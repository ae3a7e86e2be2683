// What every plug of the model has, audio, MIDI and word clock alike: identity, names, UUID texts, stream
// placement and the connection records.
#pragma once

#include <cstdint>
#include <memory>

#include "TarnConnectInfo.h"
#include "TarnText.h"

// The class has no virtual destructor, so a plug must not be deleted through a pointer to this
// base; CTarnBasePlug brings a virtual one for the kinds derived from it.
class CTarnPlugCommon {
public:
    // Only stores the number and neither allocates nor trims records. It must not exceed the
    // length of the adopted array, because GetConnectionPoint checks the index against this count
    // alone.
    void SetNumberOfConnection(std::uint32_t n) { m_connections = n; }
    std::uint32_t GetNumberOfConnection() const { return m_connections; }
    // Adopts the array (null clears it); the count is set apart.
    void SetConnectionPoint(tag_TarnConnectInfo* records) {
        // Setting the array already held must do nothing: reset would delete it and keep the
        // dangling pointer.
        if (records != m_records.get()) m_records.reset(records);
    }
    // Record i; null without records or past the connection count.
    tag_TarnConnectInfo* GetConnectionPoint(std::uint32_t i) const {
        // Count and array are set separately, so both are checked. With a count of 2, indexes 0
        // and 1 reach a record and 2 gives null; after the array is cleared, each index gives null
        // even though the count remains.
        return (m_records && i < m_connections) ? &m_records[i] : nullptr;
    }
    void SetDataType(std::uint32_t t) { m_dataType = t; }
    std::uint32_t GetDataType() const { return m_dataType; }
    void SetPlugID(std::uint32_t id) { m_plugID = id; }
    std::uint32_t GetPlugID() const { return m_plugID; }
    // The text setters pass the pointer on to its holder without copying it here, and the getters
    // return the holder's pointer, so fetch it again after a set.
    void SetPlugName(char* t) { m_name.Adopt(t); }
    char* GetPlugName() const { return m_name.Get(); }
    void SetNickname(char* t) { m_nickname.Adopt(t); }
    char* GetNickname() const { return m_nickname.Get(); }
    void SetUniqueUUID(char* t) { m_uniqueUUID.Adopt(t); }
    char* GetUniqueUUID() const { return m_uniqueUUID.Get(); }
    void SetSubUUID(char* t) { m_subUUID.Adopt(t); }
    char* GetSubUUID() const { return m_subUUID.Get(); }
    void SetImplementsUUID(char* t) { m_implementsUUID.Adopt(t); }
    char* GetImplementsUUID() const { return m_implementsUUID.Get(); }
    void SetMuxPlugUUID(char* t) { m_muxUUID.Adopt(t); }
    char* GetMuxPlugUUID() const { return m_muxUUID.Get(); }
    void SetDataTypeCapabilities(char* t) { m_capabilities.Adopt(t); }
    char* GetDataTypeCapabilities() const { return m_capabilities.Get(); }
    // The stream placement numbers start at 0 and may also be set to 0, so a 0 does not show that
    // a plug is still unplaced.
    void SetSubSequence(std::uint32_t v) { m_subSequence = v; }
    std::uint32_t GetSubSequence() const { return m_subSequence; }
    void SetSequence(std::uint32_t v) { m_sequence = v; }
    std::uint32_t GetSequence() const { return m_sequence; }
    void SetIsochID(std::uint32_t v) { m_isochID = v; }
    std::uint32_t GetIsochID() const { return m_isochID; }
    void SetPlugType(char* t) { m_plugType.Adopt(t); }
    char* GetPlugType() const { return m_plugType.Get(); }
    // Independent of the input flag CTarnBasePlug keeps: setting this text does not change what
    // GetDirection answers.
    void SetPlugDirection(char* t) { m_plugDirection.Adopt(t); }
    char* GetPlugDirection() const { return m_plugDirection.Get(); }

private:
    std::uint32_t m_connections = 0;
    // Released with delete[], so the records must come from new[]; this member also makes plugs
    // impossible to copy.
    std::unique_ptr<tag_TarnConnectInfo[]> m_records;
    std::uint32_t m_dataType = 0;
    std::uint32_t m_plugID = 0;
    CTarnText m_name;
    CTarnText m_nickname;
    CTarnText m_uniqueUUID;
    CTarnText m_subUUID;
    CTarnText m_implementsUUID;
    CTarnText m_muxUUID;
    CTarnText m_capabilities;
    std::uint32_t m_subSequence = 0;
    std::uint32_t m_sequence = 0;
    std::uint32_t m_isochID = 0;
    CTarnText m_plugType;
    CTarnText m_plugDirection;
};
