// CTarnWV9Transporter: its HAL property table and dispatch, and the fixed identifiers of its plugs.
#include <mutex>

#include "CTarnWV9Transporter.h"
#include "ChannelMaskRows.h"
#include "ETarnException.h"
#include "HB7PlugIds.h"
#include "WV9Tables.h"

namespace {

// The order matters: the dispatch subtracts the first row's value and passes the result on as the
// shared channel row's index, so kSelOutputChanMask arrives as 3. kRowCount must stay last to give
// the table's length.
enum Row : unsigned {
    kAudioInputChanMask, kAudioOutputChanMask, kSelInputChanMask, kSelOutputChanMask, kInputConnectionOrder,
    kOutputConnectionOrder, kRowCount
};

}  // namespace

using PT = HALPropertyList;

const HALPropertyList::PROPERTYTABLE CTarnWV9Transporter::m_CTarnWV9PropertyTable[] = {
    HALSHARED_CHANNEL_ROWS,
};
const UInt32 CTarnWV9Transporter::m_numCTarnWV9Properties = kRowCount;
// Stops the build when the shared rows and the enum differ in number; a mere difference in order
// would pass.
static_assert(std::size(CTarnWV9Transporter::m_CTarnWV9PropertyTable) == kRowCount);

// Reading the output selection with "ForceMaxDeviceOutputChannels" set selects every output channel first.
bool CTarnWV9Transporter::CTarnWV9TransporterPropertyDispatch::getProperty(unsigned row, unsigned*, bool*,
                                                                           std::string& text) {
    CTarnWV9Transporter& t = *m_owner;
    // The lock is needed even for reading, because the forced selection below alters the output
    // map, and the text must be built from that same state.
    std::lock_guard model(t.m_modelMutex);
    switch (row) {
    case kSelOutputChanMask:
        if (t.m_bForceMaxDeviceOutputChannels)
            t.m_outputChannelMap.setSelChanCount('A', t.m_outputChannelMap.getMaxChanCount('A'));
        [[fallthrough]];
    case kAudioInputChanMask:
    case kAudioOutputChanMask:
    case kSelInputChanMask:
    case kInputConnectionOrder:
    case kOutputConnectionOrder:
        // The shared code formats all six rows from the two maps. Its answer is returned as it is,
        // while a row outside the table gives false instead of an exception.
        return halshared::channelRowText(row - kAudioInputChanMask, t.m_inputChannelMap, t.m_outputChannelMap, text);
    default: return false;
    }
}

// Every write answers false; what counts is its effect.
bool CTarnWV9Transporter::CTarnWV9TransporterPropertyDispatch::setProperty(unsigned row, unsigned, bool,
                                                                           const std::string& text) {
    CTarnWV9Transporter& t = *m_owner;
    std::lock_guard model(t.m_modelMutex);
    switch (row) {
    case kAudioInputChanMask:
    case kAudioOutputChanMask:
    case kSelInputChanMask:
    case kSelOutputChanMask:
    case kInputConnectionOrder:
    case kOutputConnectionOrder:
        // The input map is handed over directly, but the output mask goes through a callback,
        // because changing it must also reach the sequences. The map is set first, as
        // SetOutputSequencesFromChanMask works from the selection. A refused row or text raises
        // the same exception as an unknown row, and the guard releases the mutex on the way out.
        if (!halshared::setChannelRow(row - kAudioInputChanMask, t.m_inputChannelMap, text,
                                      [&t](const std::string& mask) {
                                          t.m_outputChannelMap.setChannelSelMask(mask);
                                          t.SetOutputSequencesFromChanMask();
                                      }))
            VelmorTarn::raise<VelmorTarn::ETarnUnknownHALProperty>();
        return false;
    default: VelmorTarn::raise<VelmorTarn::ETarnUnknownHALProperty>();
    }
}

// Fills the maps that lookupPlugHALID searches, so it has to run before the first lookup. The
// tables go in as input audio, input MIDI, output audio, output MIDI.
void CTarnWV9Transporter::setupPlugHALIDMaps() {
    hb7::FillPlugHALIDMaps(m_plugHALIDMaps, {wv9::kInputAudioPlugIds, wv9::kInputMIDIPlugIds,
                                             wv9::kOutputAudioPlugIds, wv9::kOutputMIDIPlugIds});
}

std::string CTarnWV9Transporter::lookupPlugHALID(PLUG_HALID_LOOKUP_TYPE type, UInt32 key) {
    return hb7::LookupPlugHALID(m_plugHALIDMaps, type, key);
}
