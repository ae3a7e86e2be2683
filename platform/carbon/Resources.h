// Resource Manager stand-in: resources by type and id, from tables the program registers at start-up
// (TarnResources.h), as if they all lay in one resource file. A missing resource answers as on the Mac: a null
// handle and ResError() == resNotFound.
#pragma once

#include "CarbonTypes.h"
#include "MacErrors.h"

// The resource's handle, the same one until it is released or detached. With resource loading off
// (SetResLoad(false)) the handle is empty and the bytes are reached with ReadPartialResource.
Handle GetResource(ResType type, SInt16 id);
// There is one resource file, so this is GetResource.
Handle Get1Resource(ResType type, SInt16 id);
// The 'STR ' resource id as a handle to a Pascal string.
StringHandle GetString(SInt16 id);
// Item index (from 1) of the 'STR#' list strListID as a Pascal string; an empty string when the list or the
// item is missing (ResError says which).
void GetIndString(Str255 theString, SInt16 strListID, SInt16 index);
void SetResLoad(Boolean load);
// Frees a resource's handle (the next GetResource makes a new one).
void ReleaseResource(Handle theResource);
// Makes a resource's handle a plain handle that the caller disposes.
void DetachResource(Handle theResource);
OSErr ResError();
// The resource's size in its table, loaded or not; -1 for a handle that is not a resource.
SInt32 GetResourceSizeOnDisk(Handle theResource);
// Copies count bytes from offset of the resource's table; inputOutOfBounds when the range passes its end (the
// bytes up to the end are copied).
void ReadPartialResource(Handle theResource, SInt32 offset, void* buffer, SInt32 count);
// Writes count bytes at offset into the resource's table; inputOutOfBounds when the range passes its end
// (SetResourceSize grows it first).
void WritePartialResource(Handle theResource, SInt32 offset, const void* buffer, SInt32 count);
void SetResourceSize(Handle theResource, SInt32 newSize);
// Makes the plain handle theData the resource type/id with its bytes; addResFailed when that resource exists,
// resAttrErr when the handle is a resource already.
void AddResource(Handle theData, ResType theType, SInt16 theID, ConstStr255Param name);
