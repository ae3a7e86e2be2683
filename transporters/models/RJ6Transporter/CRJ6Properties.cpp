// CRJ6Transporter: its HAL property table and dispatch, and the fixed identifiers of its plugs.
#include "CRJ6Transporter.h"
#include "ChannelMaskRows.h"
#include "ETarnException.h"
#include "HB7ModelOutputPort.h"
#include "HB7PlugIds.h"
#include "RJ6Tables.h"
#include "TarnTrace.h"

namespace {

// Answers reads and writes of the RJ6's HAL properties by row number, and looks up plug
// identifiers in maps filled beforehand. These values index the property table, so both must keep
// the same order. The channel rows stand together from kAudioInputChanMask on, because both
// dispatch methods subtract it to get the index the shared helpers take: kSelOutputChanMask is 5,
// so it becomes 3. Input and output channel maps belong to the transporter and are reached through
// m_owner.
enum Row : unsigned {
    kWordClockMasterDelay, kFirstMonitorInput, kAudioInputChanMask, kAudioOutputChanMask, kSelInputChanMask,
    kSelOutputChanMask, kInputConnectionOrder, kOutputConnectionOrder, kRowCount
};

}  // namespace

using PT = HALPropertyList;

const HALPropertyList::PROPERTYTABLE CRJ6Transporter::m_CRJ6PropertyTable[] = {
    {"WordClockMasterDelay", true, false, PT::kNumber},
    {"FirstMonitorInput", true, false, PT::kNumber},
    HALSHARED_CHANNEL_ROWS,
};
const UInt32 CRJ6Transporter::m_numCRJ6Properties = kRowCount;
// This catches a missing or extra row, but not two rows in the wrong order: that would compile and
// answer one property with another's value.
static_assert(std::size(CRJ6Transporter::m_CRJ6PropertyTable) == kRowCount);

// "FirstMonitorInput" has no answer: the RJ6 has no monitor inputs, so the list shows it as failed.
bool CRJ6Transporter::CRJ6TransporterPropertyDispatch::getProperty(unsigned row, unsigned* number, bool*,
                                                                  std::string& text) {
    CRJ6Transporter& t = *m_owner;
    switch (row) {
    case kWordClockMasterDelay: *number = hb7model::kWordClockMasterDelayMs; return true;
    case kSelOutputChanMask:
        // With the force option on, reading this row changes state: it selects all output channels
        // and sets the stream's sequences, so the text returned shows the full selection.
        if (t.m_bForceMaxDeviceOutputChannels) {
            t.SelectAllOutputChannels();
            t.SetOutputSequencesFromChanMask();
        }
        [[fallthrough]];
    case kAudioInputChanMask:
    case kAudioOutputChanMask:
    case kSelInputChanMask:
    case kInputConnectionOrder:
    case kOutputConnectionOrder:
        return halshared::channelRowText(row - kAudioInputChanMask, t.m_inputChannelMap, t.m_outputChannelMap, text);
    default: return false;
    }
}

// Every write answers false; what counts is its effect. The delay row keeps its fixed value.
bool CRJ6Transporter::CRJ6TransporterPropertyDispatch::setProperty(unsigned row, unsigned, bool,
                                                                  const std::string& text) {
    CRJ6Transporter& t = *m_owner;
    switch (row) {
    case kWordClockMasterDelay: return false;
    case kAudioInputChanMask:
    case kAudioOutputChanMask:
    case kSelInputChanMask:
    case kSelOutputChanMask:
    case kInputConnectionOrder:
    case kOutputConnectionOrder:
        // The input map is handed over directly, while the output selection goes through the
        // callback because it must also change the transmit stream. A false result is turned into
        // the unknown-property exception.
        if (!halshared::setChannelRow(row - kAudioInputChanMask, t.m_inputChannelMap, text,
                                      [&t](const std::string& mask) {
                                          // The full selection comes first and the written mask
                                          // after it, so the mask has the last word here. The next
                                          // read of the row selects everything again.
                                          if (t.m_bForceMaxDeviceOutputChannels) {
                                              t.SelectAllOutputChannels();
                                              t.SetOutputSequencesFromChanMask();
                                          }
                                          TarnTrace("Set on Property_selOutputChanMask: -> %s\n", mask.c_str());
                                          TarnTrace("Channel map before\n");
                                          t.m_outputChannelMap.debug();
                                          t.m_outputChannelMap.setChannelSelMask(mask);
                                          TarnTrace("after\n");
                                          t.m_outputChannelMap.debug();
                                          // The sequence count is taken from the map, so this must
                                          // follow setChannelSelMask.
                                          t.SetOutputSequencesFromChanMask();
                                      }))
            VelmorTarn::raise<VelmorTarn::ETarnUnknownHALProperty>();
        return false;
    default: VelmorTarn::raise<VelmorTarn::ETarnUnknownHALProperty>();
    }
}

// Lookups read these maps, so the constructor fills them before anyone can ask for an identifier.
void CRJ6Transporter::setupPlugHALIDMaps() { hb7::FillPlugHALIDMaps(m_plugHALIDMaps, rj6::kPlugIds); }

std::string CRJ6Transporter::lookupPlugHALID(PLUG_HALID_LOOKUP_TYPE type, UInt32 key) {
    return hb7::LookupPlugHALID(m_plugHALIDMaps, type, key);
}
