// CHB7Transporter: the family's HAL property table, its dispatch and the three property operations.
#include <iterator>

#include "CHB7Transporter.h"
#include "CLQ6.h"
#include "ETarnException.h"
#include "HB7Status.h"
#include "Subject.h"

using namespace hb7;

namespace {

// The order is a contract: each enumerator is the index of its entry in
// CHB7TransporterPropertyList, and the dispatch below gets that index as row. A new property goes
// at the same position in both, before kRowCount, or values appear under a neighbour's name.
enum Row : unsigned int {
    kCachingModeForGet, kCachingModeForSet, kModel, kNumLQ6, kInitTableCorrupted, kHB7ExtClockFormat,
    kHB7ExtClockBitdepth, kHB7ExtClockEnable, kSYTCopy, kAutoMute, kLQ6InBitDepth, kLQ6OutBitDepth, kBlockingMode,
    kLQ6RegisterAddressReg, kLQ6RegisterAddressVal, kHB7DataFormat, kHB7BitDepth, kRowCount
};

// Writing it reboots the device and drops the claim: no observer is told of a change that is not there yet.
constexpr char kRecoverDefParamsName[] = "RecoverDefParams";

// Throws, so the default case of setProperty needs no return value: a refused row leaves by
// exception, while a failed device write answers false.
[[noreturn]] void refuseWrite() { VelmorTarn::raise<VelmorTarn::ETarnUnknownHALProperty>(); }

// Reads a value through `read` and answers it only when the read succeeded: a failed read shows "Error" rather
// than a made-up value.
template <class T, class U, class Read>
bool answerIfRead(U* out, Read read) {
    // T is the type the device call fills and U the type the property shows. With T as UInt8 and U
    // as bool, a register value of 2 becomes true.
    T value{};
    // On failure *out keeps what the caller put there.
    if (read(&value) != noErr) return false;
    *out = static_cast<U>(value);
    return true;
}

}  // namespace

using PT = HALPropertyList;

// The first flag marks a row that can be read, the second one that can be written; the last column
// says whether getProperty fills the flag or the number. HB7DataFormat is the one string row.
const HALPropertyList::PROPERTYTABLE CHB7Transporter::CHB7TransporterPropertyList[] = {
    {"CachingModeForGet", true, true, PT::kOnOff},
    {"CachingModeForSet", true, true, PT::kOnOff},
    {"Model", true, true, PT::kNumber},
    {"NumLQ6", true, true, PT::kNumber},
    {"InitTableCorrupted", true, false, PT::kOnOff},
    {"HB7ExtClockFormat", true, true, PT::kNumber},
    {"HB7ExtClockBitdepth", true, true, PT::kNumber},
    {"HB7ExtClockEnable", true, true, PT::kOnOff},
    {"SYTCopy", true, true, PT::kOnOff},
    {"AutoMute", true, true, PT::kOnOff},
    {"LQ6InBitDepth", true, true, PT::kNumber},
    {"LQ6OutBitDepth", true, true, PT::kNumber},
    {"BlockingMode", true, true, PT::kOnOff},
    {"LQ6RegisterAddressReg", true, true, PT::kNumber},
    {"LQ6RegisterAddressVal", true, true, PT::kNumber},
    {"HB7DataFormat", true, true, PT::kString},
    {"HB7BitDepth", false, true, PT::kNumber},
};
const UInt32 CHB7Transporter::m_numCHB7Properties = kRowCount;
// Compares lengths only: a forgotten row stops the build, two swapped rows do not, so the order
// has to be kept by hand.
static_assert(std::size(CHB7Transporter::CHB7TransporterPropertyList) == kRowCount);

// Answers one row by filling either *number or *flag, as the row's kind asks; false means there is
// no value to show. The string argument is unused.
bool CHB7Transporter::CHB7TransporterPropertyDispatch::getProperty(unsigned int row, unsigned int* number,
                                                                   bool* flag, std::string&) {
    CHB7Transporter& t = *m_owner;
    switch (row) {
        case kCachingModeForGet: *flag = t.m_cachingModeForGet; return true;
        case kCachingModeForSet: *flag = t.m_cachingModeForSet; return true;
        case kModel: *number = t.m_model; return true;
        case kNumLQ6: *number = t.m_numLQ6; return true;
        case kInitTableCorrupted: *flag = t.m_initTableCorrupted; return true;
        // The external clock rows pass true for cached whatever m_cachingModeForGet says; the
        // caching switches steer only SYTCopy, AutoMute and BlockingMode here.
        case kHB7ExtClockFormat:
            return answerIfRead<UInt32>(number, [&](UInt32* v) { return t.GetHB7ExtClockFormat(v, true); });
        case kHB7ExtClockBitdepth:
            return answerIfRead<UInt32>(number, [&](UInt32* v) { return t.GetHB7ExtClockBitSize(v, true); });
        case kHB7ExtClockEnable: t.GetHB7ExtClockEnable(flag, true); return true;
        // Chip 0 answers for all chips, because setProperty writes the same flag to each of them.
        // Without chips *flag is left as it came in.
        case kSYTCopy:
            if (t.m_numLQ6 > 0) t.GetSYTCopy(0, flag, t.m_cachingModeForGet);
            return true;
        case kAutoMute:
            return answerIfRead<UInt8>(flag, [&](UInt8* v) { return t.GetHB7AutoMute(v, t.m_cachingModeForGet); });
        case kLQ6InBitDepth:
        case kLQ6OutBitDepth:
            // One case serves both directions: the row decides the side argument. Interface 0
            // stands for the rest, as setProperty gives all interfaces of a side the same size.
            return answerIfRead<UInt32>(
                number, [&](UInt32* v) { return t.GetDAFormatBitSize(0, row == kLQ6InBitDepth, 0, v, false); });
        case kBlockingMode: {
            // Every transmitter of the device: the HB7's and each LQ6 chip's; the last answer is reported.
            bool blocking = false;
            // With answers on, on, off for three streams the row shows off. One failed read ends
            // the loop before *flag is touched.
            for (UInt32 n = 0; n < t.m_numOutputStreams; ++n) {
                if (t.GetBlockingMode(n, &blocking, t.m_cachingModeForGet) != noErr) return false;
            }
            *flag = blocking;
            return true;
        }
        case kLQ6RegisterAddressReg: *number = t.m_lq6RegisterAddress; return true;
        // Reads the register of chip 0 whose address was last written to LQ6RegisterAddressReg,
        // past the cache, so the value is the chip's current one.
        case kLQ6RegisterAddressVal: {
            if (t.m_numLQ6 == 0) return true;
            return answerIfRead<UInt8>(
                number, [&](UInt8* v) { return t.m_lq6[0]->GetRegisterData(t.m_lq6RegisterAddress, v, false); });
        }
        default: return false;  // kHB7DataFormat has no value to show; kHB7BitDepth is not readable
    }
}

// True means the write was accepted, false that a device call failed or there is no chip to write
// to.
bool CHB7Transporter::CHB7TransporterPropertyDispatch::setProperty(unsigned int row, unsigned int number, bool flag,
                                                                   const std::string&) {
    CHB7Transporter& t = *m_owner;
    switch (row) {
        case kCachingModeForGet: t.m_cachingModeForGet = flag; return true;
        case kCachingModeForSet: t.m_cachingModeForSet = flag; return true;
        // Only the low byte is passed on, so 0x102 arrives as 2; the bit depth in the next case
        // goes through whole.
        case kHB7ExtClockFormat: return t.SetHB7ExtClockFormat(number & 0xFF, true) == noErr;
        case kHB7ExtClockBitdepth: return t.SetHB7ExtClockBitSize(number, true) == noErr;
        case kHB7ExtClockEnable: return t.SetHB7ExtClockEnable(flag, true) == noErr;
        case kSYTCopy:
            for (UInt32 chip = 0; chip < t.m_numLQ6; ++chip) t.SetSYTCopy(chip, flag, t.m_cachingModeForSet);
            return true;
        case kLQ6InBitDepth:
        case kLQ6OutBitDepth: {
            const bool side = row == kLQ6InBitDepth;
            UInt32 interfaces = 0;
            // The interface count is asked per side first. If a later interface fails, the ones
            // before it keep the new size.
            if (t.GetNumDigitalAudio(0, side, &interfaces) != noErr) return false;
            for (UInt32 n = 0; n < interfaces; ++n) {
                if (t.SetDAFormatBitSize(0, side, n, number, false) != noErr) return false;
            }
            return true;
        }
        case kBlockingMode:
            for (UInt32 n = 0; n < t.m_numOutputStreams; ++n) {
                if (t.SetBlockingMode(n, flag, t.m_cachingModeForSet) != noErr) return false;
            }
            return true;
        // Only remembers the address, with no device access. It must be set before
        // LQ6RegisterAddressVal is read or written, as both use it.
        case kLQ6RegisterAddressReg: t.m_lq6RegisterAddress = number; return true;
        case kLQ6RegisterAddressVal:
            // Without a chip a write fails, whereas a read of the same row succeeds and leaves the
            // number alone.
            if (t.m_numLQ6 == 0) return false;
            return t.m_lq6[0]->SetRegisterData(t.m_lq6RegisterAddress, static_cast<UInt8>(number & 0xFF)) == noErr;
        case kAutoMute:
        case kHB7DataFormat:
        case kHB7BitDepth: return true;  // accepted and ignored
        default: refuseWrite();          // the board facts and rows beyond the table
    }
}

std::vector<char> CHB7Transporter::GetHALPropertyList() const { return m_propertyList.getHALPropertyList(); }

// The status is noErr for any name; a value that could not be read shows in the text, not in the
// return code.
OSStatus CHB7Transporter::GetHALPropertyValue(const std::string& name, std::string& value) {
    m_propertyList.getHALProperty(name, value);
    return noErr;
}

bool CHB7Transporter::SetHALProperty(const std::string& name, const std::string& value) {
    const bool result = m_propertyList.setHALProperty(name, value);
    // Raised after the write, so observers that read back find the new state, and also when the
    // write answered false. m_subject may be null.
    if (name != kRecoverDefParamsName && m_subject != nullptr) m_subject->raiseEvent();
    return result;
}
