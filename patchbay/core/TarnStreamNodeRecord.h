// The node-addition record of the computer's own streaming-driver node, from the device table's
// "Streaming Driver" entry and the computer's current sample rate.
#pragma once

#include <cstdint>

#include "CFArray.h"
#include "TarnAppMgr.h"
#include "TarnValueTypes.h"

// The computer's rate when the wrapper library cannot say.
inline constexpr std::uint32_t kStreamNodeDefaultRate = 48000;

// Fills a record for the streaming driver from the table (the last matching entry wins; with none the record
// keeps its empty texts and zero counts); colour is the node's colour.
SNodeAdditionParam TarnStreamNodeRecord(CFArrayRef deviceTable, COLORREF colour);
