// Audio and MIDI plugs: a direction and a group on top of what every plug has.
#pragma once

#include "TarnPlugCommon.h"

class CTarnAudioNode;
class CTarnMIDINode;

class CTarnBasePlug : public CTarnPlugCommon {
public:
    virtual ~CTarnBasePlug() = default;

    // Writes the group ID and answers whether the plug ever joined a group.
    bool IsGroup(std::uint32_t* groupID) const {
        if (groupID != nullptr) *groupID = m_groupID;
        return m_group;
    }
    // Joining group 0 is joining a group too; nothing leaves a group again.
    void SetGroupID(std::uint32_t id) {
        m_groupID = id;
        m_group = true;
    }
    std::uint32_t GetGroupID() const { return m_groupID; }
    void SetDirection(bool input) { m_input = input; }
    bool GetDirection() const { return m_input; }

private:
    bool m_group = false;
    bool m_input = false;
    std::uint32_t m_groupID = 0;
};

class CTarnAudioPlug : public CTarnBasePlug {
public:
    void SetFsParam(std::uint32_t rate, std::uint32_t list) {
        m_rate = rate;
        m_list = list;
    }
    std::uint32_t GetSampleRate() const { return m_rate; }
    std::uint32_t GetFsList() const { return m_list; }
    void SetOwner(CTarnAudioNode* owner) { m_owner = owner; }
    CTarnAudioNode* GetOwner() const { return m_owner; }

private:
    std::uint32_t m_rate = 0;
    std::uint32_t m_list = 0;
    CTarnAudioNode* m_owner = nullptr;
};

class CTarnMIDIPlug : public CTarnBasePlug {
public:
    void SetOwner(CTarnMIDINode* owner) { m_owner = owner; }
    CTarnMIDINode* GetOwner() const { return m_owner; }

private:
    CTarnMIDINode* m_owner = nullptr;
};
