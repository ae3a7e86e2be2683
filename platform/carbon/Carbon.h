// Everything of the Carbon stand-in.
#pragma once

#include "CarbonEvents.h"
#include "CarbonMemory.h"
#include "CarbonSound.h"
#include "CarbonTypes.h"
#include "Multiprocessing.h"
