// CZK16TarnTransporter: its nine HAL properties and the fixed identifiers of its plugs.
#include <iterator>
#include <span>
#include <string>

#include "CZK16TarnTransporter.h"
#include "ChannelMaskRows.h"
#include "ETarnException.h"
#include "HB7PlugIds.h"
#include "ZK16Tables.h"

using namespace zk16;

namespace {

enum Row : unsigned int {
    kWordClockMasterDelay, kAudioInputChanMask, kAudioOutputChanMask, kSelInputChanMask, kSelOutputChanMask,
    kInputConnectionOrder, kOutputConnectionOrder, kCurrentMode, kSupportedSFCList, kRowCount
};

constexpr char kAudioType = 'A';
constexpr unsigned int kWordClockDelay = 1;

}  // namespace

using PT = HALPropertyList;

const HALPropertyList::PROPERTYTABLE CZK16TarnTransporter::m_CZK16TarnPropertyTable[] = {
    {"WordClockMasterDelay", true, true, PT::kNumber},
    HALSHARED_CHANNEL_ROWS,
    {"CurrentMode", true, false, PT::kString},
    // The rates the card can be set to in its mode ("44100,48000" in the ZK8 mode).
    {"SupportedSFCList", true, false, PT::kString},
};
const UInt32 CZK16TarnTransporter::m_CZK16TarnnumProperties = kRowCount;
static_assert(std::size(CZK16TarnTransporter::m_CZK16TarnPropertyTable) == kRowCount);

bool CZK16TarnTransporter::CZK16TarnTransporterPropertyDispatch::getProperty(unsigned int row, unsigned int* number,
                                                                           bool*, std::string& text) {
    CZK16TarnTransporter& t = *m_owner;
    switch (row) {
        case kWordClockMasterDelay: *number = kWordClockDelay; return true;
        case kAudioInputChanMask:
        case kAudioOutputChanMask:
        case kSelInputChanMask:
        case kSelOutputChanMask:
        case kInputConnectionOrder:
        case kOutputConnectionOrder:
            return halshared::channelRowText(row - kAudioInputChanMask, t.m_inputChannelMap, t.m_outputChannelMap,
                                             text);
        case kCurrentMode: text = t.GetCurrentMode() == kModeZK16 ? "Others" : "ZC2"; return true;
        case kSupportedSFCList: {
            const std::span<const UInt32> rates = t.GetCurrentMode() == kModeZK16
                                                      ? std::span<const UInt32>(aZK16TarnSFCListOrgZK16)
                                                      : std::span<const UInt32>(aZK16TarnSFCListOrgZK8);
            text.clear();
            for (UInt32 rate : rates) text += (text.empty() ? "" : ",") + std::to_string(rate);
            return true;
        }
        default: return false;
    }
}

// The word-clock delay is fixed: a write is accepted and changes nothing, the master bits included (the master
// has its own property). Every accepted write reports true, so that restoring a saved selection is not taken
// for a failure.
bool CZK16TarnTransporter::CZK16TarnTransporterPropertyDispatch::setProperty(unsigned int row, unsigned int, bool,
                                                                           const std::string& text) {
    CZK16TarnTransporter& t = *m_owner;
    switch (row) {
        case kWordClockMasterDelay: return true;
        case kAudioInputChanMask:
        case kAudioOutputChanMask:
        case kSelInputChanMask:
        case kSelOutputChanMask:
        case kInputConnectionOrder:
        case kOutputConnectionOrder:
            if (halshared::setChannelRow(row - kAudioInputChanMask, t.m_inputChannelMap, text,
                                         [&t](const std::string& mask) {
                                             if (t.m_followMaximum) {
                                                 t.m_outputChannelMap.setSelChanCount(
                                                     kAudioType, t.m_outputChannelMap.getMaxChanCount(kAudioType));
                                             } else {
                                                 t.m_outputChannelMap.setChannelSelMask(mask);
                                             }
                                             t.SetOutputSequencesFromChanMask();
                                         }))
                return true;
            throw VelmorTarn::ETarnUnknownHALProperty();
        // The card throws the exception object itself rather than its code: callers catch it as the enabler's
        // exception class (or as a std::exception), not as a number.
        default: throw VelmorTarn::ETarnUnknownHALProperty();
    }
}

void CZK16TarnTransporter::setupPlugHALIDMaps() { hb7::FillPlugHALIDMaps(m_plugHALIDMaps, kPlugIds); }

// The card answers in the enabler's text form (braces, upper-case hexadecimal).
std::string CZK16TarnTransporter::lookupPlugHALID(PLUG_HALID_LOOKUP_TYPE type, UInt32 key) {
    return plugHALIDText(hb7::FindPlugHALID(m_plugHALIDMaps, type, key));
}
