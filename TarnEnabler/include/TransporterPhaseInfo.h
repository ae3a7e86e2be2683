// The record with which the service object asks a receiving transporter to align the phase of one input stream
// with its source (AdjustInputPhase). It is zeroed, then filled for one connection from the network's word-clock
// master and that master's output sample period and output transfer delay.
#pragma once

#include "MacTypes.h"

// Which end of the connection is the word-clock master (clockCase).
enum : UInt32 {
    kPhaseCaseSourceIsMaster = 1,
    kPhaseCaseDestinationIsMaster = 2,
    kPhaseCaseNeitherIsMaster = 3,
};

struct TransporterPhaseInfo {
    UInt32 clockCase;       // one of the cases above
    UInt32 period;          // the master's output sample period
    UInt32 senderSytDelay;  // the source transporter's SYT delay for the stream; 0 when the source is master
    UInt32 transferDelay;   // the master's output transfer delay; 0 when the source is master
    UInt32 transferDelay2;  // the same transfer delay again when neither end is master; 0 otherwise
    UInt32 reserved[3];     // zero
};

static_assert(sizeof(TransporterPhaseInfo) == 32, "eight 32-bit words");
