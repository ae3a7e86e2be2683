// The Drag Manager: a drag holds items, each with flavours (a type, bytes and flags), and TrackDrag follows the
// mouse until the button is released, calling the tracking handlers of the windows it passes over and, on
// release, the receive handlers of the window under the mouse. Drags stay inside this program: every window is one
// of its own, flavour data is copied into the drag when added, and nothing is offered to other programs.
#pragma once

#include "CarbonEvents.h"
#include "CarbonTypes.h"
#include "QDWindows.h"

using DragRef = struct OpaqueDragRef*;
using DragReference = DragRef;
using DragItemRef = UInt32;
using ItemReference = DragItemRef;
using FlavorType = OSType;
using FlavorFlags = UInt32;
using DragAttributes = UInt32;
using DragTrackingMessage = SInt16;

enum : FlavorFlags {
    flavorSenderOnly = 1,
    flavorSenderTranslated = 2,
    flavorNotSaved = 4,
    flavorSystemTranslated = 0x100,
};

enum : DragAttributes {
    kDragHasLeftSenderWindow = 1,
    kDragInsideSenderApplication = 2,
    kDragInsideSenderWindow = 4,
};

enum : DragTrackingMessage {
    kDragTrackingEnterHandler = 1,
    kDragTrackingEnterWindow = 2,
    kDragTrackingInWindow = 3,
    kDragTrackingLeaveWindow = 4,
    kDragTrackingLeaveHandler = 5,
};

enum : OSErr {
    userCanceledErr = -128,
    badDragRefErr = -1850,
    badDragItemErr = -1851,
    badDragFlavorErr = -1852,
    duplicateFlavorErr = -1853,
    cantGetFlavorErr = -1854,
    duplicateHandlerErr = -1855,
    handlerNotFoundErr = -1856,
    dragNotAcceptedErr = -1857,
};

using DragTrackingHandlerUPP = OSErr (*)(DragTrackingMessage message, WindowRef window, void* refCon, DragRef drag);
using DragReceiveHandlerUPP = OSErr (*)(WindowRef window, void* refCon, DragRef drag);

OSErr NewDrag(DragRef* drag);
OSErr DisposeDrag(DragRef drag);

// Adds the flavour to the item (made when the reference is new); the bytes are copied.
OSErr AddDragItemFlavor(DragRef drag, DragItemRef item, FlavorType type, const void* data, Size size,
                        FlavorFlags flags);
// The item's rectangle in global coordinates (the item is made when the reference is new).
OSErr SetDragItemBounds(DragRef drag, DragItemRef item, const Rect* bounds);
OSErr GetDragItemBounds(DragRef drag, DragItemRef item, Rect* bounds);

// Items are counted from 1 in the order they were made.
OSErr CountDragItems(DragRef drag, UInt16* count);
OSErr GetDragItemReferenceNumber(DragRef drag, UInt16 index, DragItemRef* item);
// Flavours of an item are counted from 1 in the order they were added.
OSErr CountDragItemFlavors(DragRef drag, DragItemRef item, UInt16* count);
OSErr GetFlavorType(DragRef drag, DragItemRef item, UInt16 index, FlavorType* type);
OSErr GetFlavorFlags(DragRef drag, DragItemRef item, FlavorType type, FlavorFlags* flags);
OSErr GetFlavorDataSize(DragRef drag, DragItemRef item, FlavorType type, Size* size);
// Copies at most *size bytes from the offset; *size becomes the number copied.
OSErr GetFlavorData(DragRef drag, DragItemRef item, FlavorType type, void* data, Size* size, UInt32 offset);

OSErr GetDragAttributes(DragRef drag, DragAttributes* attributes);
// The mouse during and after the drag, in global coordinates.
OSErr GetDragMouse(DragRef drag, Point* mouse, Point* globalPinnedMouse);

// Follows the mouse (StillDown/GetGlobalMouse, so tests queue the drag) from the press of the event until the
// release, the drag region's gray outline (global coordinates) moving with it above the windows. noErr when a
// receive handler took the drop; userCanceledErr when nothing did.
OSErr TrackDrag(DragRef drag, const EventRecord* event, RgnHandle dragRegion);

OSErr InstallTrackingHandler(DragTrackingHandlerUPP handler, WindowRef window, void* refCon);
OSErr RemoveTrackingHandler(DragTrackingHandlerUPP handler, WindowRef window);
OSErr InstallReceiveHandler(DragReceiveHandlerUPP handler, WindowRef window, void* refCon);
OSErr RemoveReceiveHandler(DragReceiveHandlerUPP handler, WindowRef window);
