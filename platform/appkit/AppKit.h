// The AppKit stand-in: the classes the connection manager uses, as C++ classes of the same names.
#pragma once

#include "NSApplication.h"
#include "NSAutoreleasePool.h"
#include "NSBundle.h"
#include "NSImage.h"
#include "NSMenu.h"
#include "NSPanel.h"
#include "NSStatusBar.h"
#include "NSTimer.h"
#include "NSUserDefaults.h"
#include "NSWorkspace.h"
