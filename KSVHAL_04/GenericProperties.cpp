// CGenericTransporter: the HAL property table and its dispatch, the channel maps set up at the claim, and the
// stable identifiers of the plugs.
#include <vector>

#include <QString>
#include <QUuid>

#include "CCoreSpace.h"
#include "CGenericTransporter.h"
#include "GenericPlugIds.h"
#include "ChannelMaskRows.h"
#include "MacErrors.h"
#include "Subject.h"

namespace {

// Answers property reads and writes by row number and keeps the channel maps and plug ids. The
// dispatch switches on the row, so these names must stand in the order of m_CGTPropertyTable.
// InitializeChannelMap sizes both maps from the plug layout, sets the selected counts to the full
// counts and keys the ids; FollowPlugLayoutChannels adjusts the maps to a layout later. Changes to
// the output map end in SetOutputSequencesFromChanMask, which takes the device's sequence count
// from that map, so the map must be updated first.
enum Row : unsigned {
    kAudioInputChanMask, kAudioOutputChanMask, kSelInputChanMask, kSelOutputChanMask, kInputConnectionOrder,
    kOutputConnectionOrder, kWordClockMaster, kIsWordClockMaster, kActualSFC, kIdentify, kRecoverDefParams,
    kSupportedSFCList, kRowCount
};

constexpr char kConnectionOrder[] = "A";
// SetHALProperty compares names with this text, so it must match the table's row exactly.
constexpr char kRecoverDefParamsName[] = "RecoverDefParams";
constexpr UInt32 kAudio = 0;
constexpr UInt32 kMIDI = 1;
// The MIDI subsequences of an output sequence are keyed sequence * 8 + subsequence.
constexpr UInt32 kSubsequenceKeys = 8;


// Each row's key is shifted by firstKey: with firstKey 8, the row keyed 1 is inserted under 9. The
// array size is deduced, so a longer id table needs no change here.
template <std::size_t N, class Insert>
void insertAll(const ksvhal::PlugIdRow (&rows)[N], UInt32 firstKey, Insert insert) {
    for (const ksvhal::PlugIdRow& row : rows) insert(firstKey + row.key, QUuid::fromString(QLatin1String(row.uuid)));
}

// QUuid gives lower-case digits in braces, so the text differs in case from the literals in the id
// tables.
std::string text(const QUuid& id) { return id.toString().toStdString(); }

}  // namespace

using PT = HALPropertyList;

// In the rows written out here, the first flag goes with a case in getProperty and the second with
// one in setProperty; change them together.
const HALPropertyList::PROPERTYTABLE CGenericTransporter::m_CGTPropertyTable[] = {
    HALSHARED_CHANNEL_ROWS,
    {"WordClockMaster", true, true, PT::kOnOff},
    {"IsWordClockMaster", true, false, PT::kOnOff},
    {"ActualSFC", true, false, PT::kNumber},
    {"Identify", false, true, PT::kOnOff},
    {"RecoverDefParams", false, true, PT::kOnOff},
    // The rates the device can be set to: a rate its current plug layout lacks switches it to a layout that has
    // it ("44100,48000,88200,96000").
    {"SupportedSFCList", true, false, PT::kString},
};
const UInt32 CGenericTransporter::m_numCGTProperties = kRowCount;
// Catches a row added on one side alone. Two rows swapped would still compile and answer for each
// other.
static_assert(std::size(CGenericTransporter::m_CGTPropertyTable) == kRowCount);

bool CGenericTransporter::CGTPropertyDispatch::getProperty(unsigned row, unsigned* number, bool* flag,
                                                           std::string& value) {
    CGenericTransporter& t = *m_owner;
    switch (row) {
    case kAudioInputChanMask:
    case kAudioOutputChanMask:
    case kSelInputChanMask:
    case kSelOutputChanMask:
    case kInputConnectionOrder:
    case kOutputConnectionOrder:
        // The shared code numbers the channel rows from 0, so the row is passed relative to the
        // first of them: kInputConnectionOrder becomes 4.
        return halshared::channelRowText(row - kAudioInputChanMask, t.m_inputChannelMap, t.m_outputChannelMap,
                                         value, kConnectionOrder);
    case kWordClockMaster:
        *flag = t.m_wordClockMasterRole;
        return true;
    case kIsWordClockMaster: return t.IsWordClockMaster(flag) == noErr;
    case kActualSFC: {
        UInt32 rate = 0;
        // Without a counted sample period this fails, and the property then has no value rather
        // than a rate of 0.
        if (t.GetActualSFC(&rate) != noErr) return false;
        *number = rate;
        return true;
    }
    case kSupportedSFCList:
        // Its plug layouts are known once the device's spaces have been read.
        if (t.CoreSpace() == nullptr) return false;
        // The separator depends on the text being empty, so leftover text would stay in front of
        // the list and put a comma before the first rate.
        value.clear();
        for (UInt32 rate : t.CoreSpace()->GetPlugLayoutTable().SupportedSFCs())
            value += (value.empty() ? "" : ",") + std::to_string(rate);
        return true;
    default: return false;
    }
}

bool CGenericTransporter::CGTPropertyDispatch::setProperty(unsigned row, unsigned, bool flag,
                                                           const std::string& value) {
    CGenericTransporter& t = *m_owner;
    switch (row) {
    case kAudioInputChanMask:
    case kAudioOutputChanMask:
    case kSelInputChanMask:
    case kSelOutputChanMask:
    case kInputConnectionOrder:
    case kOutputConnectionOrder:
        return halshared::setChannelRow(row - kAudioInputChanMask, t.m_inputChannelMap, value,
                                        [&t](const std::string& mask) {
                                            // The mask must be stored first: the sequence count
                                            // sent next is taken from this map.
                                            t.m_outputChannelMap.setChannelSelMask(mask);
                                            // The device keeps its count; the selection stays as asked.
                                            t.SetOutputSequencesFromChanMask();
                                        });
    case kWordClockMaster:
        // Kept, not written: the device's clock follows its clock plugs, and the role is read back to tell
        // whether it does.
        t.m_wordClockMasterRole = flag;
        return true;
    case kIdentify: return t.Identify(flag ? 1 : 0) == noErr;
    // Runs whatever the flag says, and blocks while the device works and reboots: up to 30
    // one-second waits, then up to 11 more.
    case kRecoverDefParams: return t.RecoverDefaultParameters() == noErr;
    default: return false;
    }
}

std::vector<char> CGenericTransporter::GetHALPropertyList() const { return m_halPropertyList.getHALPropertyList(); }

// The status is noErr even when the dispatch has no value to give, so it does not tell a caller
// whether the property was read.
OSStatus CGenericTransporter::GetHALPropertyValue(const std::string& name, std::string& value) {
    m_halPropertyList.getHALProperty(name, value);
    return noErr;
}

// The event is raised whether or not the value was accepted; recovering the defaults is the one
// property that raises none here.
bool CGenericTransporter::SetHALProperty(const std::string& name, const std::string& value) {
    const bool handled = m_halPropertyList.setHALProperty(name, value);
    if (name != kRecoverDefParamsName && m_pSubject != nullptr) m_pSubject->raiseEvent();
    return handled;
}

// Output channels are the audio sequences of output stream 0; input channels are summed over the
// input streams, so streams with 1, 1 and 0 audio sequences give 2. On an error the counts may be
// partly filled, and both callers return before using them.
OSStatus CGenericTransporter::LayoutAudioChannelCounts(UInt32& inputCount, UInt32& outputCount) {
    UInt32 inputStreams = 0;
    if (OSStatus status = GetMaxSequences(false, 0, kAudio, &outputCount); status != noErr) return status;
    if (OSStatus status = GetMaxIsochChannels(true, &inputStreams); status != noErr) return status;
    // Every input stream carries one sequence: the audio ones are the input audio channels, as many as the
    // device's audio input plugs. The output MIDI ports tell nothing of them (a MIDI interface sends on four
    // and receives one audio channel beside one MIDI port).
    inputCount = 0;
    for (UInt32 stream = 0; stream < inputStreams; ++stream) {
        UInt32 audio = 0;
        if (OSStatus status = GetMaxSequences(true, stream, kAudio, &audio); status != noErr) return status;
        inputCount += audio;
    }
    return noErr;
}

// Needed again whenever the input count changes, since the keys start there: with 10 audio inputs
// the four ids get keys 10 to 13.
void CGenericTransporter::keyInputMIDIPlugIds(UInt32 inputCount) {
    insertAll(ksvhal::kInputMIDIPlugIds, inputCount,
              [&](UInt32 k, QUuid id) { m_plugHALIDMaps.insertIntoInMIDIMap(k, id); });
}

OSStatus CGenericTransporter::InitializeChannelMap() {
    UInt32 inputCount = 0;
    UInt32 outputCount = 0;
    if (OSStatus status = LayoutAudioChannelCounts(inputCount, outputCount); status != noErr) return status;
    m_inputChannelMap.setMaxChanCount('A', inputCount);
    m_outputChannelMap.setMaxChanCount('A', outputCount);
    m_inputChannelMap.setSelChanCount('A', inputCount);
    m_outputChannelMap.setSelChanCount('A', outputCount);
    // The status is not passed on, so a refused sequence count does not stop the ids from being
    // set up.
    SetOutputSequencesFromChanMask();
    setupPlugHALIDMaps();
    keyInputMIDIPlugIds(inputCount);
    return noErr;
}

// Unlike InitializeChannelMap, this does not set the selected counts outright, and it leaves the
// ids with fixed keys alone. The input MIDI ids are keyed again because their keys move with the
// input count.
OSStatus CGenericTransporter::FollowPlugLayoutChannels() {
    UInt32 inputCount = 0;
    UInt32 outputCount = 0;
    if (OSStatus status = LayoutAudioChannelCounts(inputCount, outputCount); status != noErr) return status;
    m_inputChannelMap.setMaxChanCountSelectingGained('A', inputCount);
    m_outputChannelMap.setMaxChanCountSelectingGained('A', outputCount);
    SetOutputSequencesFromChanMask();
    keyInputMIDIPlugIds(inputCount);
    return noErr;
}

OSStatus CGenericTransporter::SetOutputSequencesFromChanMask() {
    return SetNumSequences(false, 0, kAudio, m_outputChannelMap.getSelChannelRange());
}

// The input MIDI ids are left out because their keys depend on the input count;
// keyInputMIDIPlugIds adds them.
void CGenericTransporter::setupPlugHALIDMaps() {
    PlugHALIDMaps& maps = m_plugHALIDMaps;
    insertAll(ksvhal::kInputAudioPlugIds, 0, [&](UInt32 k, QUuid id) { maps.insertIntoInAudioMap(k, id); });
    insertAll(ksvhal::kOutputAudioPlugIds, 0, [&](UInt32 k, QUuid id) { maps.insertIntoOutAudioMap(k, id); });
    insertAll(ksvhal::kOutputMIDIPlugIds, 0, [&](UInt32 k, QUuid id) { maps.insertIntoOutMIDIMap(k, id); });
}

std::string CGenericTransporter::lookupPlugHALID(PLUG_HALID_LOOKUP_TYPE type, UInt32 key) {
    switch (type) {
    case kInputAudio: return text(m_plugHALIDMaps.findFromInAudioMap(key));
    case kInputMIDI: return text(m_plugHALIDMaps.findFromInMIDIMap(key));
    case kOutputAudio: return text(m_plugHALIDMaps.findFromOutAudioMap(key));
    case kOutputMIDI: return text(m_plugHALIDMaps.findFromOutMIDIMap(key));
    }
    // A type outside the four gets a random id, different on each call, so it cannot be found
    // again in a saved configuration.
    return text(QUuid::createUuid());
}

// Inputs are looked up by index, outputs by sequence. An input MIDI index has to count on from the
// audio inputs (the first is 8 after 8 audio plugs); output MIDI sequence 1, subsequence 2 has key
// 10.
std::string CGenericTransporter::getPlugHALID(bool input, UInt32 plugType, UInt32 sequence, UInt32 subsequence,
                                              UInt32 index) {
    if (plugType == kAudio) return input ? lookupPlugHALID(kInputAudio, index) : lookupPlugHALID(kOutputAudio, sequence);
    if (plugType == kMIDI) {
        return input ? lookupPlugHALID(kInputMIDI, index)
                     : lookupPlugHALID(kOutputMIDI, sequence * kSubsequenceKeys + subsequence);
    }
    return text(QUuid::createUuid());
}
