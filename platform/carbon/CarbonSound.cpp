/*
 * Counts beeps in one atomic counter, so threads may beep at once.
 */
#include "CarbonSound.h"

#include <atomic>

#include "TarnCarbonTesting.h"

namespace {
std::atomic<UInt32> g_beeps{0};
}

void SysBeep(SInt16) { g_beeps.fetch_add(1); }

UInt32 TarnSysBeepCount() { return g_beeps.load(); }

void TarnSysBeepReset() { g_beeps.store(0); }
