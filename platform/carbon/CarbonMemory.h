// Memory Manager stand-in.
#pragma once

#include "CarbonTypes.h"
#include "MacErrors.h"

// Copies count bytes from src to dst; the ranges may overlap. A count of 0 or less copies nothing.
void BlockMove(const void* src, void* dst, Size count);

// Relocatable blocks. A handle points to the block's master pointer; blocks never move here, so locking only
// keeps the Mac's call shapes. Calls on a null handle or one that is not a live block of this heap do nothing and
// set MemError (nilHandleErr, memWZErr); sizes below 0 are paramErr.
Handle NewHandle(Size byteCount);
// The temporary heap is the same heap here; resultCode receives MemError.
Handle TempNewHandle(Size byteCount, OSErr* resultCode);
void DisposeHandle(Handle h);
Size GetHandleSize(Handle h);
// Keeps the bytes up to the smaller size; new bytes are zero.
void SetHandleSize(Handle h, Size newSize);
void HLock(Handle h);
void HLockHi(Handle h);
void HUnlock(Handle h);
OSErr MemError();
