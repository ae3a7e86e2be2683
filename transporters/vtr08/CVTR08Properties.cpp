// CVTR08Transporter: the HAL property table, its dispatch and the three property operations.
#include "CVTR08Transporter.h"
#include "ChannelMaskRows.h"
#include "MacErrors.h"
#include "Subject.h"

namespace {

// Exposes the transporter's settings as named properties. These numbers index the property table,
// so both must keep the same order. The dispatch methods switch on the row number and call the
// owning transporter, returning false for a row they do not handle or an operation that fails. The
// three property operations go by name through m_halPropertyList, and a set also notifies the
// subject.
enum Row : unsigned {
    kCachingModeForSet, kCachingModeForGet, kModel, kInitTableCorrupted, kRecoverDefParams, kLQ5DataFormat,
    kLQ5BitDepth, kLQ5ExtClockFormat, kLQ5ExtClockBitdepth, kLQ5ExtClockEnable, kLQ5AutoMute, kAudioInputChanMask,
    kAudioOutputChanMask, kSelInputChanMask, kSelOutputChanMask, kInputConnectionOrder, kOutputConnectionOrder,
    kWordClockMaster, kIsWordClockMaster, kActualSFC, kRegisterDump, kRowCount
};

// The channel types of the device's streams, in the order they are counted.
constexpr char kConnectionOrder[] = "A";

}  // namespace

using PT = HALPropertyList;

// The two flags are read and write access: ActualSFC can only be read, RecoverDefParams only set.
// HALSHARED_CHANNEL_ROWS has to supply exactly the six rows from kAudioInputChanMask to
// kOutputConnectionOrder.
const HALPropertyList::PROPERTYTABLE CVTR08Transporter::m_CVTR08PropertyTable[] = {
    {"CachingModeForSet", true, true, PT::kOnOff},
    {"CachingModeForGet", true, true, PT::kOnOff},
    {"Model", true, false, PT::kNumber},
    {"InitTableCorrupted", true, false, PT::kOnOff},
    {"RecoverDefParams", false, true, PT::kOnOff},
    {"LQ5DataFormat", true, true, PT::kString},
    {"LQ5BitDepth", true, true, PT::kNumber},
    {"LQ5ExtClockFormat", true, true, PT::kString},
    {"LQ5ExtClockBitdepth", true, true, PT::kNumber},
    {"LQ5ExtClockEnable", true, true, PT::kOnOff},
    {"LQ5AutoMute", true, true, PT::kOnOff},
    HALSHARED_CHANNEL_ROWS,
    {"WordClockMaster", true, true, PT::kOnOff},
    {"IsWordClockMaster", true, false, PT::kOnOff},
    {"ActualSFC", true, false, PT::kNumber},
    {"RegisterDump", true, true, PT::kOnOff},
};
const UInt32 CVTR08Transporter::kPropertyRows = kRowCount;
// Catches a row added or dropped on one side only. Two swapped rows still pass, so the order has
// to be checked by eye.
static_assert(std::size(CVTR08Transporter::m_CVTR08PropertyTable) == kRowCount);

bool CVTR08Transporter::VTR08TransporterPropertyDispatch::getProperty(unsigned row, unsigned* number, bool* flag,
                                                                      std::string& text) {
    CVTR08Transporter& t = *m_owner;
    switch (row) {
    case kAudioInputChanMask:
    case kAudioOutputChanMask:
    case kSelInputChanMask:
    case kSelOutputChanMask:
    case kInputConnectionOrder:
    case kOutputConnectionOrder:
        // The six channel rows are contiguous, so the subtraction gives the shared helper an index
        // from 0 to 5; kSelInputChanMask, for instance, becomes 2.
        return halshared::channelRowText(row - kAudioInputChanMask, t.m_inputChannelMap, t.m_outputChannelMap,
                                         text, kConnectionOrder);
    case kWordClockMaster:
    case kIsWordClockMaster:
        // The device never drives the network's word clock.
        *flag = false;
        return true;
    case kActualSFC: {
        UInt32 rate = 0;
        // On failure *number is left alone and the property reads as unavailable.
        if (t.GetActualSFC(&rate) != noErr) return false;
        *number = rate;
        return true;
    }
    default: return false;
    }
}

bool CVTR08Transporter::VTR08TransporterPropertyDispatch::setProperty(unsigned row, unsigned, bool,
                                                                      const std::string& text) {
    CVTR08Transporter& t = *m_owner;
    switch (row) {
    case kRecoverDefParams: return t.RecoverDefaultParameters() == noErr;
    case kAudioInputChanMask:
    case kAudioOutputChanMask:
    case kSelInputChanMask:
    case kSelOutputChanMask:
    case kInputConnectionOrder:
    case kOutputConnectionOrder:
        // The input map is handed over directly, while an output selection comes back through the
        // callback, because it also changes the device's sequence count.
        return halshared::setChannelRow(row - kAudioInputChanMask, t.m_inputChannelMap, text,
                                        [&t](const std::string& mask) {
                                            // The mask must be set first:
                                            // SetOutputSequencesFromChanMask takes its count from
                                            // the selection held in this map.
                                            t.m_outputChannelMap.setChannelSelMask(mask);
                                            t.SetOutputSequencesFromChanMask();
                                        });
    case kWordClockMaster:
        // The device cannot become the word-clock master: say so, so that the clock-master logic does not take
        // it for one.
        return false;
    case kRegisterDump: t.RegisterDump(); return true;
    default: return false;
    }
}

std::vector<char> CVTR08Transporter::GetHALPropertyList() const { return m_halPropertyList.getHALPropertyList(); }

OSStatus CVTR08Transporter::GetHALPropertyValue(const std::string& name, std::string& value) {
    m_halPropertyList.getHALProperty(name, value);
    return noErr;
}

bool CVTR08Transporter::SetHALProperty(const std::string& name, const std::string& value) {
    const bool handled = m_halPropertyList.setHALProperty(name, value);
    // The event follows the set, whether or not the property was handled. RecoverDefParams raises
    // none here, and without a subject there is nobody to tell.
    if (name != m_CVTR08PropertyTable[kRecoverDefParams].name && m_pSubject != nullptr) m_pSubject->raiseEvent();
    return handled;
}
