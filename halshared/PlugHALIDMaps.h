// The stable identifiers of one transporter's plugs. Saved configurations name plugs by these UUIDs, so a
// plug's identifier never changes once given: inserting a key that is present keeps the first UUID.
#pragma once

#include <map>
#include <string>

#include <QUuid>

#include "MacTypes.h"

class PlugHALIDMaps {
public:
    void insertIntoInAudioMap(UInt32 key, QUuid id) { insert(m_inAudio, key, id); }
    void insertIntoInMIDIMap(UInt32 key, QUuid id) { insert(m_inMIDI, key, id); }
    void insertIntoOutAudioMap(UInt32 key, QUuid id) { insert(m_outAudio, key, id); }
    void insertIntoOutMIDIMap(UInt32 key, QUuid id) { insert(m_outMIDI, key, id); }

    // The UUID stored for the key, or the null UUID when there is none.
    QUuid findFromInAudioMap(UInt32 key) const { return find(m_inAudio, key); }
    QUuid findFromInMIDIMap(UInt32 key) const { return find(m_inMIDI, key); }
    QUuid findFromOutAudioMap(UInt32 key) const { return find(m_outAudio, key); }
    QUuid findFromOutMIDIMap(UInt32 key) const { return find(m_outMIDI, key); }

private:
    using Map = std::map<UInt32, QUuid>;
    static void insert(Map& map, UInt32 key, const QUuid& id);
    static QUuid find(const Map& map, UInt32 key);

    Map m_inAudio;
    Map m_inMIDI;
    Map m_outAudio;
    Map m_outMIDI;
};

// The text form of a plug identifier: braces and upper-case hex, "{D7F53D7D-6879-11DA-B813-000A9567373A}".
std::string plugHALIDText(const QUuid& id);
