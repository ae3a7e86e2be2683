// Everything of the Carbon stand-in.
#pragma once

#include "Alerts.h"
#include "CarbonEvents.h"
#include "CarbonMemory.h"
#include "CarbonSound.h"
#include "CarbonTimers.h"
#include "CarbonTypes.h"
#include "Files.h"
#include "Multiprocessing.h"
#include "Resources.h"
#include "Script.h"
