// CGenericTransporter: sequences and subsequences. Output streams are answered by the core space (the output
// port's VTRs); an input stream is an entry of the mapping table holding one VTR, so it carries exactly one
// sequence of one type, and setting its numbers or data type re-attaches that VTR.
#include <algorithm>
#include <cstring>

#include "CCoreSpace.h"
#include "CGenericTransporter.h"
#include "ITarnPlug.h"
#include "MacErrors.h"
#include "TarnSentinels.h"
#include "TarnStatus.h"

namespace {

// GetSequenceInfo's kinds of information (0, mute, is not supported).
constexpr UInt32 kInfoName = 1;
// The answer is one UInt32, so the caller's buffer must hold at least that much.
constexpr UInt32 kInfoStatus = 2;

}  // namespace

// Returns from the method that uses it. It expands to a bare if, so it must stand as a statement
// of its own; an else after it would bind to it.
#define KSV_UNDER_CONTROL() \
    if (!IsUnderControl()) return kTarnDeviceNotOurs

// Declares entry in the scope where it stands, so it can be used once per scope and needs braces
// under an if. A stream that InputEntry refuses ends the calling method with that status.
#define KSV_INPUT_ENTRY(id)                                                            \
    ISOCHID_MAPPING_STRUCT* entry = nullptr;                                           \
    if (OSStatus status_ = InputEntry((id), entry); status_ != noErr) return status_

// The list is emptied before the first check, so a call refused here leaves no old types behind.
OSStatus CGenericTransporter::GetSequenceTypeList(bool input, UInt32 stream, std::vector<UInt32>& types) {
    types.clear();
    KSV_UNDER_CONTROL();
    if (!input) return m_pCoreSpace->GetSequenceTypeList(false, stream, types);
    KSV_INPUT_ENTRY(stream);
    // The core space knows an input by the isochID in its mapping entry, not by the caller's
    // stream number, so the number is translated first.
    return m_pCoreSpace->GetSequenceTypeList(true, entry->isochID, types);
}

// For an input the answer comes from the entry alone: 1 when type is the entry's seqType, 0 for
// another type, which is not an error.
OSStatus CGenericTransporter::GetMaxSequences(bool input, UInt32 stream, UInt32 type, UInt32* max) {
    *max = 0;
    KSV_UNDER_CONTROL();
    if (!input) return m_pCoreSpace->GetMaxSequences(false, stream, type, max);
    KSV_INPUT_ENTRY(stream);
    *max = type == entry->seqType ? 1 : 0;
    return noErr;
}

// Unlike the overload without a rate, an input is passed on to the core space here, as the entry
// says nothing about rates.
OSStatus CGenericTransporter::GetMaxSequences(bool input, UInt32 stream, UInt32 type, UInt32 rate, UInt32* max) {
    *max = 0;
    KSV_UNDER_CONTROL();
    if (!input) return m_pCoreSpace->GetMaxSequences(false, stream, type, rate, max);
    KSV_INPUT_ENTRY(stream);
    return m_pCoreSpace->GetMaxSequences(true, entry->isochID, type, rate, max);
}

// An input has as many sequences as it can have, so its count is its maximum.
OSStatus CGenericTransporter::GetNumSequences(bool input, UInt32 stream, UInt32 type, UInt32* count) {
    *count = 0;
    KSV_UNDER_CONTROL();
    if (!input) return m_pCoreSpace->GetNumSequences(false, stream, type, count);
    return GetMaxSequences(true, stream, type, count);
}

// Only the count already in place is accepted. For an input whose type matches, 1 returns noErr
// and 2 ends in kTarnBadState; an output answers a different count with unimpErr.
OSStatus CGenericTransporter::SetNumSequences(bool input, UInt32 stream, UInt32 type, UInt32 count) {
    UInt32 current = 0;
    // A failed query is not returned here: the checks below run again and report the reason.
    if (GetNumSequences(input, stream, type, &current) == noErr && current == count) return noErr;
    KSV_UNDER_CONTROL();
    if (input) {
        // The entry itself is not used; the lookup makes an unknown stream return its own error
        // instead of kTarnBadState.
        KSV_INPUT_ENTRY(stream);
    }
    UpdateParameterGeneration();
    // The device fixes how many sequences a stream carries.
    return input ? OSStatus{kTarnBadState} : OSStatus{unimpErr};
}

OSStatus CGenericTransporter::GetSequenceDataTypeList(bool input, UInt32 stream, UInt32 type, UInt32 seq,
                                                      std::vector<UInt32>& dataTypes) {
    dataTypes.clear();
    KSV_UNDER_CONTROL();
    if (!input) return m_pCoreSpace->GetSequenceDataTypeList(false, stream, type, seq, dataTypes);
    KSV_INPUT_ENTRY(stream);
    // The caller's seq is dropped for an input: its single VTR is named by its position, vtrPos.
    return m_pCoreSpace->GetSequenceDataTypeList(true, entry->isochID, type, entry->vtrPos, dataTypes);
}

// For an input, type and seq are ignored and the data type remembered in the entry is returned,
// without asking the core space.
OSStatus CGenericTransporter::GetSequenceDataType(bool input, UInt32 stream, UInt32 type, UInt32 seq,
                                                  UInt32* dataType) {
    *dataType = VelmorTarn::kDataTypeNone;
    KSV_UNDER_CONTROL();
    if (!input) return m_pCoreSpace->GetSequenceDataType(false, stream, type, seq, dataType);
    KSV_INPUT_ENTRY(stream);
    *dataType = entry->seqDataType;
    return noErr;
}

OSStatus CGenericTransporter::SetSequenceDataType(bool input, UInt32 stream, UInt32 type, UInt32 seq,
                                                  UInt32 dataType) {
    UInt32 current = VelmorTarn::kDataTypeNone;
    // Setting the value already in place must stay without effect, or an input's VTR would be
    // attached again for nothing.
    if (GetSequenceDataType(input, stream, type, seq, &current) == noErr && current == dataType) return noErr;
    KSV_UNDER_CONTROL();
    bool running = false;
    if (OSStatus status = IsRunning(input, &running); status != noErr) return status;
    UpdateParameterGeneration();
    if (!input) return m_pCoreSpace->SetSequenceDataType(false, stream, type, seq, dataType, this);
    KSV_INPUT_ENTRY(stream);
    // DoVTRAttach is given only the entry, so the new data type has to be stored before the call.
    entry->seqDataType = dataType;
    return DoVTRAttach(*entry);
}

OSStatus CGenericTransporter::GetSequenceNumber(bool input, UInt32 stream, UInt32 type, UInt32 seq,
                                                UInt32* number) {
    *number = VelmorTarn::kNoStreamNumber;
    KSV_UNDER_CONTROL();
    if (!input) return m_pCoreSpace->GetSequenceNumber(false, stream, type, seq, number);
    KSV_INPUT_ENTRY(stream);
    *number = entry->seqNum;
    return noErr;
}

OSStatus CGenericTransporter::SetSequenceNumber(bool input, UInt32 stream, UInt32 type, UInt32 seq, UInt32 number) {
    UInt32 current = VelmorTarn::kNoStreamNumber;
    if (GetSequenceNumber(input, stream, type, seq, &current) == noErr && current == number) return noErr;
    KSV_UNDER_CONTROL();
    // Runs before the change is tried, so it also happens when the change then fails.
    UpdateParameterGeneration();
    if (!input) return m_pCoreSpace->SetSequenceNumber(false, stream, type, seq, number, this);
    KSV_INPUT_ENTRY(stream);
    // As with the data type, the number reaches DoVTRAttach through the entry and must be stored
    // first.
    entry->seqNum = number;
    return DoVTRAttach(*entry);
}

// For an input seq is not looked at: the single sequence has one subsequence if the type matches,
// otherwise none.
OSStatus CGenericTransporter::GetMaxSubsequences(bool input, UInt32 stream, UInt32 type, UInt32 seq, UInt32* max) {
    *max = 0;
    KSV_UNDER_CONTROL();
    if (!input) return m_pCoreSpace->GetMaxSubsequences(false, stream, type, seq, max);
    KSV_INPUT_ENTRY(stream);
    *max = type == entry->seqType ? 1 : 0;
    return noErr;
}

OSStatus CGenericTransporter::GetNumSubsequences(bool input, UInt32 stream, UInt32 type, UInt32 seq,
                                                 UInt32* count) {
    *count = 0;
    KSV_UNDER_CONTROL();
    if (!input) return m_pCoreSpace->GetNumSubsequences(false, stream, type, seq, count);
    return GetMaxSubsequences(true, stream, type, seq, count);
}

// The number of subsequences cannot be changed in either direction; asking for the present count
// succeeds, any other ends in an error.
OSStatus CGenericTransporter::SetNumSubsequences(bool input, UInt32 stream, UInt32 type, UInt32 seq, UInt32 count) {
    UInt32 current = 0;
    if (GetNumSubsequences(input, stream, type, seq, &current) == noErr && current == count) return noErr;
    bool running = false;
    // IsRunning also makes the control check, so a device not under control returns
    // kTarnDeviceNotOurs here, ahead of kTarnBadState.
    if (OSStatus status = IsRunning(input, &running); status != noErr) return status;
    if (input) {
        KSV_INPUT_ENTRY(stream);
    }
    return kTarnBadState;
}

OSStatus CGenericTransporter::GetSubsequenceNumber(bool input, UInt32 stream, UInt32 type, UInt32 seq, UInt32 sub,
                                                   UInt32* number) {
    *number = VelmorTarn::kNoStreamNumber;
    KSV_UNDER_CONTROL();
    if (!input) return m_pCoreSpace->GetSubsequenceNumber(false, stream, type, seq, sub, number);
    KSV_INPUT_ENTRY(stream);
    *number = entry->subNum;
    return noErr;
}

OSStatus CGenericTransporter::SetSubsequenceNumber(bool input, UInt32 stream, UInt32 type, UInt32 seq, UInt32 sub,
                                                   UInt32 number) {
    UInt32 current = VelmorTarn::kNoStreamNumber;
    if (GetSubsequenceNumber(input, stream, type, seq, sub, &current) == noErr && current == number) return noErr;
    KSV_UNDER_CONTROL();
    UpdateParameterGeneration();
    if (!input) return m_pCoreSpace->SetSubsequenceNumber(false, stream, type, seq, sub, number, this);
    KSV_INPUT_ENTRY(stream);
    // The VTR is looked up before the entry is touched, so a missing one returns paramErr with the
    // old subNum kept.
    const CVTR* vtr = m_pCoreSpace->GetVTRFromVTRSpace(entry->vtrPos);
    if (vtr == nullptr) return paramErr;
    entry->subNum = number;
    // Taking the number away from an attached VTR goes straight to the core space and clears only
    // the subsequence number; the entry keeps its seqNum and data type. Every other case attaches
    // again from the entry.
    if (vtr->IsAttached() && number == VelmorTarn::kNoStreamNumber) {
        return m_pCoreSpace->SetSubsequenceNumber(true, entry->isochID, type, entry->vtrPos, sub, VelmorTarn::kNoStreamNumber, this);
    }
    return DoVTRAttach(*entry);
}

OSStatus CGenericTransporter::GetSequenceInfo(bool input, UInt32 stream, UInt32 type, UInt32 seq, UInt32 sub,
                                              UInt32 infoType, void* buffer, UInt32 size) {
    if (infoType != kInfoName && infoType != kInfoStatus) return unimpErr;
    // Tests for the core space itself rather than for control, so this method does not demand
    // control of the device for an output's information. Stop reads the streaming state through
    // here.
    if (!m_pCoreSpace) return kTarnDeviceNotOurs;  // no spaces read yet
    UInt32 id = stream;
    if (input) {
        KSV_INPUT_ENTRY(stream);
        id = entry->isochID;
        // From here on id and seq are the core space's own numbers, so both directions share the
        // calls below.
        seq = entry->vtrPos;
    }
    if (infoType == kInfoName) return m_pCoreSpace->GetSequenceInfo_Name(input, id, type, seq, sub, buffer, size);
    // Checked for the status only; the name request above hands buffer and size on as they came.
    if (buffer == nullptr || size < sizeof(UInt32)) return paramErr;
    UInt32 status = 0;
    const OSStatus result = m_pCoreSpace->GetSequenceInfo_Status(input, id, type, seq, sub, &status, this);
    // Copied bytewise because a void buffer need not be aligned for a UInt32. The copy is made on
    // failure too, so the caller must look at the result before using the value.
    std::memcpy(buffer, &status, sizeof status);
    return result;
}

// No kind of information can be set, so every call is refused before its arguments are looked at.
OSStatus CGenericTransporter::SetSequenceInfo(bool, UInt32, UInt32, UInt32, UInt32, UInt32, const void*, UInt32) {
    return unimpErr;
}

#undef KSV_INPUT_ENTRY
#undef KSV_UNDER_CONTROL
