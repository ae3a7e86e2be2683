// CFPlugIn stand-in: plug-ins are bundles whose Info.plist names factories and the types they make.
//   CFBundleExecutable   the shared object in Contents/MacOS/
//   CFPlugInFactories    factory UUID string -> name of the exported factory function
//   CFPlugInTypes        type UUID string -> array of factory UUID strings
// A factory function has the shape  extern "C" void* Factory(CFAllocatorRef allocator, CFUUIDRef typeUUID)
// and returns a new instance (a COM-style interface pointer) or null.
//
// The usual sequence: CFPlugInCreate, CFPlugInFindFactoriesForPlugInTypeInPlugIn, then CFPlugInInstanceCreate
// for each factory of the returned array, asking each instance for the wanted interface.
#pragma once

#include "CFArray.h"
#include "CFBase.h"
#include "CFBundle.h"
#include "CFURL.h"
#include "CFUUID.h"

using CFPlugInRef = CFBundleRef;
using CFPlugInFactoryFunction = void* (*)(CFAllocatorRef allocator, CFUUIDRef typeUUID);

// Loads the plug-in in the bundle folder: reads Info.plist and loads the executable (RTLD_NOW | RTLD_LOCAL, so
// plug-ins never see each other's symbols); a loaded plug-in is never unloaded. Null when the folder, its
// Info.plist or its executable is missing, the Info.plist is malformed (bad UUIDs, a type naming an unknown
// factory, an executable name that is not a plain file name) or the executable does not load. Creating the same
// folder again returns the same plug-in, retained once more.
CFPlugInRef CFPlugInCreate(CFAllocatorRef allocator, CFURLRef plugInURL);

// The factory UUIDs that the plug-in lists for the type, in Info.plist order (the caller releases the array);
// null when it lists none.
CFArrayRef CFPlugInFindFactoriesForPlugInTypeInPlugIn(CFUUIDRef typeUUID, CFPlugInRef plugIn);

// Calls the factory function with (allocator, typeUUID) and returns what it returns. The factory is looked up
// among the loaded plug-ins: a UUID object taken from CFPlugInFindFactoriesForPlugInTypeInPlugIn names the
// factory of that very plug-in, even when another plug-in uses the same factory UUID; any other UUID object
// names the first loaded plug-in's factory with those bytes. Null when no loaded plug-in has the factory, the
// factory is not listed for the type, or its function is not exported.
void* CFPlugInInstanceCreate(CFAllocatorRef allocator, CFUUIDRef factoryUUID, CFUUIDRef typeUUID);

// Instance bookkeeping of a factory: instances announce themselves when made and withdraw when destroyed.
// The count never goes below zero.
void CFPlugInAddInstanceForFactory(CFUUIDRef factoryID);
void CFPlugInRemoveInstanceForFactory(CFUUIDRef factoryID);

// Stand-in extension for tests: the number of live instances announced for the factory.
CFIndex TarnCFPlugInGetInstanceCountForFactory(CFUUIDRef factoryID);
