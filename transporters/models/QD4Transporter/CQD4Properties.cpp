// CQD4Transporter: its HAL property table and dispatch, and the fixed identifiers of its plugs.
#include "CQD4Transporter.h"
#include "ChannelMaskRows.h"
#include "ETarnException.h"
#include "HB7PlugIds.h"
#include "QD4Tables.h"

namespace {

// The values index the property table, so their order must be that of its rows. The six channel
// rows must also stay adjacent and in sequence, because the dispatch subtracts kAudioInputChanMask
// to get a position from 0 to 5; kSelInputChanMask, for example, becomes 4 - 2 = 2.
enum Row : unsigned {
    kWordClockMasterDelay, kMonitorInputsEnabled, kAudioInputChanMask, kAudioOutputChanMask, kSelInputChanMask,
    kSelOutputChanMask, kInputConnectionOrder, kOutputConnectionOrder, kRowCount
};

}  // namespace

using PT = HALPropertyList;

const HALPropertyList::PROPERTYTABLE CQD4Transporter::m_CQD4PropertyTable[] = {
    {"WordClockMasterDelay", true, true, PT::kNumber},
    {"MonitorInputsEnabled", true, false, PT::kOnOff},
    HALSHARED_CHANNEL_ROWS,
};
const UInt32 CQD4Transporter::m_numCQD4Properties = kRowCount;
// This catches a missing or extra row but not two swapped ones.
static_assert(std::size(CQD4Transporter::m_CQD4PropertyTable) == kRowCount);

// Only the output that fits the row's type is written: number, flag or text. The others keep what
// the caller put in them.
bool CQD4Transporter::CQD4TransporterPropertyDispatch::getProperty(unsigned row, unsigned* number, bool* flag,
                                                                  std::string& text) {
    CQD4Transporter& t = *m_owner;
    switch (row) {
    case kWordClockMasterDelay: *number = qd4::kWordClockMasterDelayMs; return true;
    case kMonitorInputsEnabled: *flag = t.m_bMonitorInputsEnabled; return true;
    case kAudioInputChanMask:
    case kAudioOutputChanMask:
    case kSelInputChanMask:
    case kSelOutputChanMask:
    case kInputConnectionOrder:
    case kOutputConnectionOrder:
        return halshared::channelRowText(row - kAudioInputChanMask, t.m_inputChannelMap, t.m_outputChannelMap, text);
    default: return false;
    }
}

// Every write answers false; what counts is its effect. The delay row keeps its fixed value.
bool CQD4Transporter::CQD4TransporterPropertyDispatch::setProperty(unsigned row, unsigned, bool,
                                                                  const std::string& text) {
    CQD4Transporter& t = *m_owner;
    switch (row) {
    // The delay needs its own case, since the default would raise an exception for it.
    case kWordClockMasterDelay: return false;
    case kAudioInputChanMask:
    case kAudioOutputChanMask:
    case kSelInputChanMask:
    case kSelOutputChanMask:
    case kInputConnectionOrder:
    case kOutputConnectionOrder:
        // The input map is handed over directly, while the output mask goes through a callback,
        // because a new output selection must also reach the device's sequence count. With the
        // maximum forced, the mask is ignored and the full channel count is selected. A refused
        // row raises the same exception as an unknown one.
        if (!halshared::setChannelRow(row - kAudioInputChanMask, t.m_inputChannelMap, text,
                                      [&t](const std::string& mask) {
                                          if (t.m_bForceMaxDeviceOutputChannels)
                                              t.m_outputChannelMap.setSelChanCount(
                                                  'A', t.m_outputChannelMap.getMaxChanCount('A'));
                                          else
                                              t.m_outputChannelMap.setChannelSelMask(mask);
                                          t.SetOutputSequencesFromChanMask();
                                      }))
            VelmorTarn::raise<VelmorTarn::ETarnUnknownHALProperty>();
        return false;
    // kMonitorInputsEnabled has no case above, so writing it ends here although it can be read.
    default: VelmorTarn::raise<VelmorTarn::ETarnUnknownHALProperty>();
    }
}

void CQD4Transporter::setupPlugHALIDMaps() { hb7::FillPlugHALIDMaps(m_plugHALIDMaps, qd4::kPlugIds); }

// The lookup uses the maps that setupPlugHALIDMaps() fills, so that call has to come first.
std::string CQD4Transporter::lookupPlugHALID(PLUG_HALID_LOOKUP_TYPE type, UInt32 key) {
    return hb7::LookupPlugHALID(m_plugHALIDMaps, type, key);
}
