// CHB7CustomTransporter: the eight HAL properties every device of the family adds after the family's own.
#include <iterator>

#include "CHB7CustomTransporter.h"
#include "ETarnException.h"

namespace {

// Connects the rows of the custom property table to calls on the owning transporter. The row
// values double as positions in the table, so both must keep the same order; the size check
// catches a missing entry but not two swapped ones. A read hands its value out through number or
// flag and returns false when the device call fails. A write returns whether its call gave noErr,
// while a row without a write case raises an error instead.
enum Row : unsigned int {
    kWordClockMaster, kIsWordClockMaster, kActualSFC, kNodeType, kModelDependMode, kDetectionFastFlag, kIdentify,
    kRecoverDefParams, kRowCount
};

[[noreturn]] void refuseWrite() { VelmorTarn::raise<VelmorTarn::ETarnUnknownHALProperty>(); }

// The value is copied out only after a successful read, so on failure the caller's variable keeps
// its old content and the answer is false.
template <class T, class Read>
bool answerIfRead(T* out, Read read) {
    T value{};
    if (read(&value) != noErr) return false;
    *out = value;
    return true;
}

}  // namespace

using PT = HALPropertyList;

const HALPropertyList::PROPERTYTABLE CHB7CustomTransporter::CTTransporterPropertyList[] = {
    {"WordClockMaster", true, true, PT::kOnOff},
    {"IsWordClockMaster", true, false, PT::kOnOff},
    {"ActualSFC", true, false, PT::kNumber},
    {"NodeType", true, false, PT::kNumber},
    {"ModelDependMode", true, false, PT::kNumber},
    {"DetectionFastFlag", true, true, PT::kOnOff},
    {"Identify", true, true, PT::kOnOff},
    {"RecoverDefParams", false, true, PT::kOnOff},
};
const UInt32 CHB7CustomTransporter::m_numCTProperties = kRowCount;
static_assert(std::size(CHB7CustomTransporter::CTTransporterPropertyList) == kRowCount);

// "NodeType" and "ModelDependMode" are answered crosswise: the first shows the model-dependent mode, the second the
// node type, as the devices' control panels expect them.
bool CHB7CustomTransporter::CCTTransporterPropertyDispatch::getProperty(unsigned int row, unsigned int* number,
                                                                      bool* flag, std::string&) {
    CHB7CustomTransporter& t = *m_owner;
    UInt32 value = 0;
    switch (row) {
        // Both rows give the same answer; they differ only in that "WordClockMaster" can also be
        // written.
        case kWordClockMaster:
        case kIsWordClockMaster: return answerIfRead(flag, [&](bool* v) { return t.IsWordClockMaster(v); });
        case kActualSFC:
            if (t.GetActualSFC(&value) != noErr) return false;
            *number = value;
            return true;
        case kNodeType:
            if (t.GetModelDependMode(&value) != noErr) return false;
            *number = value;
            return true;
        case kModelDependMode:
            if (t.GetNodeType(&value) != noErr) return false;
            *number = value;
            return true;
        case kDetectionFastFlag: return answerIfRead(flag, [&](bool* v) { return t.IsDetectionFast(v); });
        // Taken from the transporter's own member with no status to check, so this read has no
        // failure path.
        case kIdentify: *flag = t.m_identify; return true;
        default: return false;  // "RecoverDefParams" is not readable
    }
}

bool CHB7CustomTransporter::CCTTransporterPropertyDispatch::setProperty(unsigned int row, unsigned int, bool flag,
                                                                      const std::string&) {
    CHB7CustomTransporter& t = *m_owner;
    switch (row) {
        case kWordClockMaster: return t.SetWordClockMaster(flag) == noErr;
        case kDetectionFastFlag: return t.SetDetectionFast(flag) == noErr;
        case kIdentify: return t.SetIdentify(flag) == noErr;
        case kRecoverDefParams: return t.RecoverDefaultParametersCustom() == noErr;  // whatever the value
        // refuseWrite never returns, so this case needs no return value.
        default: refuseWrite();  // the read-only rows and rows beyond the table
    }
}
