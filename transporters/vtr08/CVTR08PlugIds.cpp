// CVTR08Transporter: the stable plug identifiers and the output's sequence count from the channel selection.
#include <QString>
#include <QUuid>

#include "CVTR08Transporter.h"
#include "VTR08Tables.h"

using namespace vtr08;

namespace {

// Gives each plug position an identifier taken from fixed tables and sets the output's audio
// sequence count from the selected channels. setupPlugHALIDMaps must fill the four maps before a
// lookup can find a table identifier. getPlugHALID then turns direction, kind and position into a
// key, and lookupPlugHALID reads the map that belongs to it.
constexpr UInt32 kAudio = 0;
constexpr UInt32 kMIDI = 1;
// The MIDI sub-sequences of an output sequence are keyed sequence * 8 + sub-sequence.
constexpr UInt32 kSubsequenceKeys = 8;

template <std::size_t N, class Insert>
void insertAll(const PlugIdRow (&rows)[N], Insert insert) {
    for (const PlugIdRow& row : rows) insert(row.key, QUuid::fromString(QLatin1String(row.uuid)));
}

std::string text(const QUuid& id) { return id.toString().toStdString(); }

}  // namespace

void CVTR08Transporter::setupPlugHALIDMaps() {
    PlugHALIDMaps& maps = m_plugHALIDMaps;
    insertAll(kInputAudioPlugIds, [&](UInt32 k, QUuid id) { maps.insertIntoInAudioMap(k, id); });
    insertAll(kInputMIDIPlugIds, [&](UInt32 k, QUuid id) { maps.insertIntoInMIDIMap(k, id); });
    insertAll(kOutputAudioPlugIds, [&](UInt32 k, QUuid id) { maps.insertIntoOutAudioMap(k, id); });
    insertAll(kOutputMIDIPlugIds, [&](UInt32 k, QUuid id) { maps.insertIntoOutMIDIMap(k, id); });
}

std::string CVTR08Transporter::lookupPlugHALID(VTR08_PLUG_HALID_LOOKUP_TYPE type, UInt32 index) {
    switch (type) {
    case kInputAudio: return text(m_plugHALIDMaps.findFromInAudioMap(index));
    case kInputMIDI: return text(m_plugHALIDMaps.findFromInMIDIMap(index));
    case kOutputAudio: return text(m_plugHALIDMaps.findFromOutAudioMap(index));
    case kOutputMIDI: return text(m_plugHALIDMaps.findFromOutMIDIMap(index));
    }
    // A type outside the four gets a newly created UUID, which differs from call to call.
    return text(QUuid::createUuid());
}

std::string CVTR08Transporter::getPlugHALID(bool input, UInt32 kind, UInt32 sequence, UInt32 subsequence,
                                            UInt32 index) {
    if (kind == kAudio) return input ? lookupPlugHALID(kInputAudio, index) : lookupPlugHALID(kOutputAudio, sequence);
    if (kind == kMIDI) {
        // MIDI inputs use the plain index. For an output, sequence 2 with sub-sequence 3 gives key
        // 2 * 8 + 3 = 19, so sub-sequences must stay below 8 or they run into the next sequence's
        // keys.
        return input ? lookupPlugHALID(kInputMIDI, index)
                     : lookupPlugHALID(kOutputMIDI, sequence * kSubsequenceKeys + subsequence);
    }
    return text(QUuid::createUuid());
}

// The final true asks for a cached set: when the count is unchanged the output is not stopped and
// restarted.
OSStatus CVTR08Transporter::SetOutputSequencesFromChanMask() {
    return SetNumSequences(false, 0, kAudio, m_outputChannelMap.getSelChannelRange(), true);
}
