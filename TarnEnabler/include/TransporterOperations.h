// The virtual operations of the transporter interface (CMetaTransporter.h) as one list, in the order of its virtual
// table. Code that has to treat every operation alike (a transporter that answers them all, a forwarding or
// recording double, a stub, a layout check) expands the list instead of writing the operations out again, so that
// a change of the interface is made here and in CMetaTransporter.h only, and every such class follows.
//
// TARN_TRANSPORTER_OPERATIONS(DEVICE, BASE, SHARED) expands to one macro call per operation,
//     KIND(Result, Name, (Parameters), (Arguments), Qualifier)
// with KIND the one of the three macro names that says who answers the operation:
//   DEVICE  every transporter answers it itself: a plug-in transporter, the computer's own transporter, a double;
//   BASE    CTransporter, the base class of the plug-ins, answers it; the computer's transporter and doubles do;
//   SHARED  CMetaTransporter answers it from the other operations; a transporter may override it.
// Parameters is the parenthesised parameter list with names, Arguments the same names as a call's argument list
// (empty parentheses for none), Qualifier `const` or nothing. Pass TARN_TRANSPORTER_OMIT for a kind to leave out.
//
// A plug-in transporter declares what the base leaves to it, then by hand any base operation it answers itself:
//     TARN_TRANSPORTER_OPERATIONS(TARN_TRANSPORTER_OVERRIDE, TARN_TRANSPORTER_OMIT, TARN_TRANSPORTER_OMIT)
// A class that answers every operation but the shared ones:
//     TARN_TRANSPORTER_OPERATIONS(TARN_TRANSPORTER_OVERRIDE, TARN_TRANSPORTER_OVERRIDE, TARN_TRANSPORTER_OMIT)
// Forwarding to another transporter, with FORWARD(Result, Name, Parameters, Arguments, Qualifier) defined as
//     Result Name Parameters Qualifier override { return m_target.Name Arguments; }
// and TARN_TRANSPORTER_OPERATIONS(FORWARD, FORWARD, TARN_TRANSPORTER_OMIT) in the class.
//
// The enabler's interface tests check the list against CMetaTransporter.h and CTransporter.h: the signatures,
// who answers each operation, their order and that none is missing. The parameter names are those of
// CMetaTransporter.h, except where a double's scripted values carry that name.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "MacTypes.h"
#include "TransporterModelID.h"
#include "TransporterPhaseInfo.h"

#define TARN_TRANSPORTER_OPERATIONS(DEVICE, BASE, SHARED)                                                              \
    /* Identity and names. */                                                                                          \
    BASE(OSStatus, GetModelID, (UInt32 which, TransporterModelID* id), (which, id), )                                  \
    BASE(OSStatus, EnumerateNameStrings, (std::map<unsigned int, std::string>& nameStrings), (nameStrings), )          \
    BASE(OSStatus, GetNameString, (unsigned int id, std::string& value), (id, value), )                                \
    DEVICE(OSStatus, SetNameString, (unsigned int id, const std::string& value), (id, value), )                        \
    /* Speeds, stream counts and streaming. */                                                                         \
    DEVICE(OSStatus, GetMaxSpeed, (UInt32* speed), (speed), )                                                          \
    BASE(UInt32, GetMaxBusSpeedToDevice, (), (), )                                                                     \
    DEVICE(OSStatus, GetMaxIsochChannels, (bool input, UInt32* count), (input, count), )                              \
    DEVICE(OSStatus, IsRunning, (bool input, bool* isRunning), (input, isRunning), )                                  \
    DEVICE(OSStatus, Start, (bool input), (input), )                                                                   \
    DEVICE(OSStatus, Stop, (bool input), (input), )                                                                    \
    DEVICE(OSStatus, GetSYTSynchChannel, (UInt32* channel), (channel), )                                               \
    DEVICE(OSStatus, SetSYTSynchChannel, (UInt32 channel), (channel), )                                                \
    /* Output stream parameters. */                                                                                    \
    DEVICE(OSStatus, GetOutputSpeed, (UInt32 stream, UInt32* speed), (stream, speed), )                                \
    DEVICE(OSStatus, SetOutputSpeed, (UInt32 stream, UInt32 speed), (stream, speed), )                                 \
    DEVICE(OSStatus, GetOutputMaxDataBlocks, (UInt32 stream, UInt32* blocks), (stream, blocks), )                      \
    DEVICE(OSStatus, SetOutputMaxDataBlocks, (UInt32 stream, UInt32 blocks), (stream, blocks), )                       \
    DEVICE(OSStatus, GetOutputOverhead, (UInt32 stream, UInt32* overhead), (stream, overhead), )                       \
    DEVICE(OSStatus, SetOutputOverhead, (UInt32 stream, UInt32 overhead), (stream, overhead), )                        \
    DEVICE(OSStatus, GetOutputTransferDelay, (UInt32 stream, UInt32* delay), (stream, delay), )                        \
    DEVICE(OSStatus, SetOutputTransferDelay, (UInt32 stream, UInt32 delay), (stream, delay), )                         \
    DEVICE(OSStatus, GetOutputSamplePeriod, (UInt32 stream, UInt32* period), (stream, period), )                       \
    DEVICE(OSStatus, GetSYTDelay, (UInt32 stream, UInt32* delay), (stream, delay), )                                   \
    DEVICE(OSStatus, AdjustInputPhase, (UInt32 stream, const TransporterPhaseInfo* info), (stream, info), )            \
    /* Per-stream parameters of either side. */                                                                       \
    DEVICE(OSStatus, GetIsochChannel, (bool input, UInt32 stream, UInt32* channel), (input, stream, channel), )        \
    DEVICE(OSStatus, SetIsochChannel, (bool input, UInt32 stream, UInt32 channel), (input, stream, channel), )         \
    DEVICE(OSStatus, GetEventTypeList, (bool input, UInt32 stream, std::vector<UInt32>& types),                        \
           (input, stream, types), )                                                                                   \
    DEVICE(OSStatus, GetSFCList, (bool input, UInt32 stream, std::vector<UInt32>& rates), (input, stream, rates), )    \
    DEVICE(OSStatus, GetEventType, (bool input, UInt32 stream, UInt32* type), (input, stream, type), )                 \
    DEVICE(OSStatus, SetEventType, (bool input, UInt32 stream, UInt32 type), (input, stream, type), )                  \
    DEVICE(OSStatus, GetSFC, (bool input, UInt32 stream, UInt32* rate), (input, stream, rate), )                       \
    DEVICE(OSStatus, SetSFC, (bool input, UInt32 stream, UInt32 rate), (input, stream, rate), )                        \
    /* Sequences and sub-sequences. */                                                                                 \
    DEVICE(OSStatus, GetSequenceTypeList, (bool input, UInt32 stream, std::vector<UInt32>& types),                     \
           (input, stream, types), )                                                                                   \
    DEVICE(OSStatus, GetMaxSequences, (bool input, UInt32 stream, UInt32 type, UInt32* max),                           \
           (input, stream, type, max), )                                                                               \
    DEVICE(OSStatus, GetNumSequences, (bool input, UInt32 stream, UInt32 type, UInt32* count),                         \
           (input, stream, type, count), )                                                                             \
    DEVICE(OSStatus, SetNumSequences, (bool input, UInt32 stream, UInt32 type, UInt32 count),                          \
           (input, stream, type, count), )                                                                             \
    DEVICE(OSStatus, GetSequenceDataTypeList,                                                                          \
           (bool input, UInt32 stream, UInt32 type, UInt32 sequence, std::vector<UInt32>& dataTypes),                 \
           (input, stream, type, sequence, dataTypes), )                                                               \
    DEVICE(OSStatus, GetSequenceDataType, (bool input, UInt32 stream, UInt32 type, UInt32 sequence, UInt32* dataType), \
           (input, stream, type, sequence, dataType), )                                                                \
    DEVICE(OSStatus, SetSequenceDataType, (bool input, UInt32 stream, UInt32 type, UInt32 sequence, UInt32 dataType),  \
           (input, stream, type, sequence, dataType), )                                                                \
    DEVICE(OSStatus, GetSequenceNumber, (bool input, UInt32 stream, UInt32 type, UInt32 sequence, UInt32* number),     \
           (input, stream, type, sequence, number), )                                                                  \
    DEVICE(OSStatus, SetSequenceNumber, (bool input, UInt32 stream, UInt32 type, UInt32 sequence, UInt32 number),      \
           (input, stream, type, sequence, number), )                                                                  \
    DEVICE(OSStatus, GetMaxSubsequences, (bool input, UInt32 stream, UInt32 type, UInt32 sequence, UInt32* max),       \
           (input, stream, type, sequence, max), )                                                                     \
    DEVICE(OSStatus, GetNumSubsequences, (bool input, UInt32 stream, UInt32 type, UInt32 sequence, UInt32* count),     \
           (input, stream, type, sequence, count), )                                                                   \
    DEVICE(OSStatus, SetNumSubsequences, (bool input, UInt32 stream, UInt32 type, UInt32 sequence, UInt32 count),      \
           (input, stream, type, sequence, count), )                                                                   \
    DEVICE(OSStatus, GetSubsequenceNumber,                                                                             \
           (bool input, UInt32 stream, UInt32 type, UInt32 sequence, UInt32 subsequence, UInt32* number),             \
           (input, stream, type, sequence, subsequence, number), )                                                     \
    DEVICE(OSStatus, SetSubsequenceNumber,                                                                             \
           (bool input, UInt32 stream, UInt32 type, UInt32 sequence, UInt32 subsequence, UInt32 number),              \
           (input, stream, type, sequence, subsequence, number), )                                                     \
    BASE(OSStatus, GetSequenceInfo,                                                                                    \
         (bool input, UInt32 stream, UInt32 type, UInt32 sequence, UInt32 subsequence, UInt32 size, void* data),      \
         (input, stream, type, sequence, subsequence, size, data), )                                                   \
    BASE(OSStatus, SetSequenceInfo,                                                                                    \
         (bool input, UInt32 stream, UInt32 type, UInt32 sequence, UInt32 subsequence, UInt32 size, const void* data),\
         (input, stream, type, sequence, subsequence, size, data), )                                                   \
    /* Plug ids and identity. */                                                                                       \
    DEVICE(std::string, getPlugHALID, (bool input, UInt32 kind, UInt32 sequence, UInt32 subsequence, UInt32 index),    \
           (input, kind, sequence, subsequence, index), )                                                              \
    BASE(OSStatus, GetGUID, (UInt64* value), (value), const)                                                           \
    /* Output bandwidth and sequence count. */                                                                         \
    SHARED(OSStatus, GetOutputBandwidth, (UInt32 stream, UInt32* units), (stream, units), )                            \
    SHARED(OSStatus, GetOutputNumSequences, (UInt32 stream, UInt32* count), (stream, count), )                         \
    /* Counted open and close. */                                                                                      \
    BASE(bool, IsOpen, (), (), const)                                                                                  \
    BASE(OSStatus, Open, (), (), )                                                                                     \
    BASE(OSStatus, Close, (), (), )                                                                                    \
    DEVICE(bool, IsOnline, (), (), const)                                                                              \
    BASE(OSStatus, GetNodeID, (UInt16* node, UInt32* busGeneration), (node, busGeneration), const)                     \
    /* HAL properties. */                                                                                              \
    DEVICE(std::vector<char>, GetHALPropertyList, (), (), const)                                                       \
    DEVICE(OSStatus, GetHALPropertyValue, (const std::string& name, std::string& value), (name, value), )              \
    DEVICE(bool, SetHALProperty, (const std::string& name, const std::string& value), (name, value), )

// Leaves the operations of a kind out.
#define TARN_TRANSPORTER_OMIT(Result, Name, Parameters, Arguments, Qualifier)

// Declares the operation as an override.
#define TARN_TRANSPORTER_OVERRIDE(Result, Name, Parameters, Arguments, Qualifier) \
    Result Name Parameters Qualifier override;

// The number of operations in the list: 61, the interface's whole virtual table but for its two destructor entries.
#define TARN_TRANSPORTER_COUNT_ONE(Result, Name, Parameters, Arguments, Qualifier) +1
inline constexpr int kTransporterOperationCount =
    0 TARN_TRANSPORTER_OPERATIONS(TARN_TRANSPORTER_COUNT_ONE, TARN_TRANSPORTER_COUNT_ONE, TARN_TRANSPORTER_COUNT_ONE);
#undef TARN_TRANSPORTER_COUNT_ONE
