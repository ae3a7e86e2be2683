// Everything of the Carbon stand-in.
#pragma once

#include "Alerts.h"
#include "AppleEvents.h"
#include "CarbonEvents.h"
#include "CarbonMemory.h"
#include "CarbonSound.h"
#include "CarbonTimers.h"
#include "CarbonTypes.h"
#include "ColorPicker.h"
#include "Files.h"
#include "Gestalt.h"
#include "Menus.h"
#include "Multiprocessing.h"
#include "Navigation.h"
#include "Processes.h"
#include "Resources.h"
#include "Script.h"
