// Memory Manager stand-in.
#pragma once

#include "CarbonTypes.h"

// Copies count bytes from src to dst; the ranges may overlap. A count of 0 or less copies nothing.
void BlockMove(const void* src, void* dst, Size count);
