/*
 * Drags live on the heap as items holding flavours, and each call that takes a drag checks the
 * reference against the list of live drags before reading through it. Two further lists, shared by
 * all drags, hold the tracking and receive handlers, keyed by handler and window together. A
 * caller makes a drag, fills it with flavours and bounds, runs TrackDrag and then disposes of it.
 * TrackDrag writes the mouse and sender state into the drag before it calls the handlers, so they
 * can query the same reference while they run.
 */
#include "Drag.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "MacErrors.h"
#include "QDPorts.h"
#include "QDScreen.h"
#include "UMouseTracking.h"
#include "detail/DragOutline.h"

// The record behind a DragRef. Item references are chosen by the caller and stay unique within a
// drag, because an item is made only after FindItem has failed to find its reference.
struct OpaqueDragRef {
    struct Flavor {
        FlavorType type;
        FlavorFlags flags;
        std::vector<UInt8> data;
    };
    struct Item {
        DragItemRef reference;
        Rect bounds;
        std::vector<Flavor> flavors;
    };
    std::vector<Item> items;
    // Global coordinates. TrackDrag refreshes it on each turn, and it keeps the release point
    // afterwards.
    Point mouse = {0, 0};
    WindowRef sourceWindow = nullptr;
    // Once set during a drag it stays set, even if the mouse comes back to the source window; the
    // next TrackDrag clears it.
    bool leftSender = false;
    bool insideSenderWindow = true;

    // The pointer goes into the items vector, so adding an item can invalidate it.
    Item* FindItem(DragItemRef reference) {
        const auto found = std::find_if(items.begin(), items.end(),
                                        [reference](const Item& item) { return item.reference == reference; });
        return found == items.end() ? nullptr : &*found;
    }
    // Null means either that the item is missing or that it lacks the type; findFlavor tells the
    // two apart.
    Flavor* FindFlavor(DragItemRef reference, FlavorType type) {
        Item* item = FindItem(reference);
        if (item == nullptr) {
            return nullptr;
        }
        const auto found = std::find_if(item->flavors.begin(), item->flavors.end(),
                                        [type](const Flavor& flavor) { return flavor.type == type; });
        return found == item->flavors.end() ? nullptr : &*found;
    }
};

namespace {

struct TrackingHandler {
    DragTrackingHandlerUPP handler;
    WindowRef window;
    void* refCon;
};

struct ReceiveHandler {
    DragReceiveHandlerUPP handler;
    WindowRef window;
    void* refCon;
};

// A static inside the function is built on first use, so handlers can be installed from the
// initialisers of other static objects.
std::vector<TrackingHandler>& trackingHandlers() {
    static std::vector<TrackingHandler> handlers;
    return handlers;
}

std::vector<ReceiveHandler>& receiveHandlers() {
    static std::vector<ReceiveHandler> handlers;
    return handlers;
}

// Drags made and not yet disposed: a reference that is not one of them is refused.
std::vector<DragRef>& liveDrags() {
    static std::vector<DragRef> drags;
    return drags;
}

// Compares the pointer's value without reading through it, so it has to come before any access to
// the drag.
bool isLive(DragRef drag) {
    return drag != nullptr && std::find(liveDrags().begin(), liveDrags().end(), drag) != liveDrags().end();
}

// Handlers may install or remove others (a receiver that goes away): each call works on a copy and skips the
// ones removed meanwhile.
void track(DragTrackingMessage message, WindowRef window, DragRef drag) {
    const std::vector<TrackingHandler> copy = trackingHandlers();
    for (const TrackingHandler& h : copy) {
        const auto& now = trackingHandlers();
        const bool stillThere = std::any_of(now.begin(), now.end(), [&h](const TrackingHandler& t) {
            return t.handler == h.handler && t.window == h.window;
        });
        if (stillThere && (window == nullptr || h.window == window)) {
            h.handler(message, window != nullptr ? window : h.window, h.refCon, drag);
        }
    }
}

// FindWindow can also report a window for parts such as the title bar; those count as no window
// here, so only the content and the grow box take part in a drag.
WindowRef contentWindowAt(Point global) {
    WindowRef window = nullptr;
    const WindowPartCode part = FindWindow(global, &window);
    return part == inContent || part == inGrow ? window : nullptr;
}

// Checks the drag before the item, so a bad reference gives badDragRefErr whatever the item is.
// found is set only once the drag has passed.
OSErr findItem(DragRef drag, DragItemRef item, OpaqueDragRef::Item*& found) {
    if (!isLive(drag)) {
        return badDragRefErr;
    }
    found = drag->FindItem(item);
    return found == nullptr ? OSErr{badDragItemErr} : OSErr{noErr};
}

// The item's flavour of the type, or the status that says which of drag, item and flavour is missing.
OSErr findFlavor(DragRef drag, DragItemRef item, FlavorType type, OpaqueDragRef::Flavor*& flavor) {
    OpaqueDragRef::Item* found = nullptr;
    // This lookup only settles which error to give: FindFlavor alone would answer null for a
    // missing item and a missing flavour alike.
    if (const OSErr err = findItem(drag, item, found); err != noErr) {
        return err;
    }
    flavor = drag->FindFlavor(item, type);
    return flavor == nullptr ? OSErr{badDragFlavorErr} : OSErr{noErr};
}

template <class Handler, class UPP>
OSErr installHandler(std::vector<Handler>& handlers, UPP handler, WindowRef window, void* refCon) {
    if (handler == nullptr) {
        return paramErr;
    }
    if (std::any_of(handlers.begin(), handlers.end(),
                    [&](const Handler& h) { return h.handler == handler && h.window == window; })) {
        return duplicateHandlerErr;
    }
    handlers.push_back({handler, window, refCon});
    return noErr;
}

template <class Handler, class UPP>
OSErr removeHandler(std::vector<Handler>& handlers, UPP handler, WindowRef window) {
    const auto before = handlers.size();
    std::erase_if(handlers, [&](const Handler& h) { return h.handler == handler && h.window == window; });
    // The list shrinks only if the pair was there, so an unchanged size means nothing matched.
    return handlers.size() == before ? OSErr{handlerNotFoundErr} : OSErr{noErr};
}

}  // namespace

OSErr NewDrag(DragRef* drag) {
    if (drag == nullptr) {
        return paramErr;
    }
    *drag = new OpaqueDragRef;
    // Until it is in this list the new drag would be refused by the other calls.
    liveDrags().push_back(*drag);
    return noErr;
}

OSErr DisposeDrag(DragRef drag) {
    if (!isLive(drag)) {
        return badDragRefErr;
    }
    // Taken off the list before the delete, so that isLive no longer finds the reference.
    std::erase(liveDrags(), drag);
    delete drag;
    return noErr;
}

OSErr AddDragItemFlavor(DragRef drag, DragItemRef item, FlavorType type, const void* data, Size size,
                        FlavorFlags flags) {
    if (!isLive(drag)) {
        return badDragRefErr;
    }
    // A null pointer is accepted with a size of 0, which adds a flavour that is present but has no
    // bytes.
    if (size < 0 || (data == nullptr && size > 0)) {
        return paramErr;
    }
    OpaqueDragRef::Item* found = drag->FindItem(item);
    if (found == nullptr) {
        drag->items.push_back({item, {0, 0, 0, 0}, {}});
        // Taken after the push_back, which may have moved the items to new storage.
        found = &drag->items.back();
    } else if (drag->FindFlavor(item, type) != nullptr) {
        return duplicateFlavorErr;
    }
    OpaqueDragRef::Flavor flavor{type, flags, {}};
    if (size > 0) {
        const auto* bytes = static_cast<const UInt8*>(data);
        flavor.data.assign(bytes, bytes + size);
    }
    found->flavors.push_back(std::move(flavor));
    return noErr;
}

OSErr SetDragItemBounds(DragRef drag, DragItemRef item, const Rect* bounds) {
    if (!isLive(drag)) {
        return badDragRefErr;
    }
    if (bounds == nullptr) {
        return paramErr;
    }
    OpaqueDragRef::Item* found = drag->FindItem(item);
    if (found == nullptr) {
        // An item made this way has no flavours yet, so CountDragItemFlavors gives 0 for it until
        // one is added.
        drag->items.push_back({item, *bounds, {}});
        return noErr;
    }
    found->bounds = *bounds;
    return noErr;
}

OSErr GetDragItemBounds(DragRef drag, DragItemRef item, Rect* bounds) {
    OpaqueDragRef::Item* found = nullptr;
    if (const OSErr err = findItem(drag, item, found); err != noErr) {
        return err;
    }
    if (bounds != nullptr) {
        *bounds = found->bounds;
    }
    return noErr;
}

OSErr CountDragItems(DragRef drag, UInt16* count) {
    if (!isLive(drag)) {
        return badDragRefErr;
    }
    // The count is held to what a UInt16 can carry: 70000 items would be reported as 65535 instead
    // of wrapping to 4464. A null count is allowed and only checks the drag.
    if (count != nullptr) {
        *count = static_cast<UInt16>(std::min<std::size_t>(drag->items.size(), 0xFFFF));
    }
    return noErr;
}

OSErr GetDragItemReferenceNumber(DragRef drag, UInt16 index, DragItemRef* item) {
    if (!isLive(drag)) {
        return badDragRefErr;
    }
    // With three items the indices 1 to 3 are accepted and 3 reads items[2]; 0 is refused first,
    // as index - 1 would otherwise fall outside the vector.
    if (index < 1 || index > drag->items.size()) {
        return badDragItemErr;
    }
    if (item != nullptr) {
        *item = drag->items[index - 1u].reference;
    }
    return noErr;
}

OSErr CountDragItemFlavors(DragRef drag, DragItemRef item, UInt16* count) {
    OpaqueDragRef::Item* found = nullptr;
    if (const OSErr err = findItem(drag, item, found); err != noErr) {
        return err;
    }
    if (count != nullptr) {
        *count = static_cast<UInt16>(std::min<std::size_t>(found->flavors.size(), 0xFFFF));
    }
    return noErr;
}

OSErr GetFlavorType(DragRef drag, DragItemRef item, UInt16 index, FlavorType* type) {
    OpaqueDragRef::Item* found = nullptr;
    if (const OSErr err = findItem(drag, item, found); err != noErr) {
        return err;
    }
    // A bad index answers with the flavour error, as the item itself has been found by then.
    if (index < 1 || index > found->flavors.size()) {
        return badDragFlavorErr;
    }
    if (type != nullptr) {
        *type = found->flavors[index - 1u].type;
    }
    return noErr;
}

OSErr GetFlavorFlags(DragRef drag, DragItemRef item, FlavorType type, FlavorFlags* flags) {
    OpaqueDragRef::Flavor* flavor = nullptr;
    if (const OSErr err = findFlavor(drag, item, type, flavor); err != noErr) {
        return err;
    }
    if (flags != nullptr) {
        *flags = flavor->flags;
    }
    return noErr;
}

OSErr GetFlavorDataSize(DragRef drag, DragItemRef item, FlavorType type, Size* size) {
    OpaqueDragRef::Flavor* flavor = nullptr;
    if (const OSErr err = findFlavor(drag, item, type, flavor); err != noErr) {
        return err;
    }
    if (size != nullptr) {
        *size = static_cast<Size>(flavor->data.size());
    }
    return noErr;
}

OSErr GetFlavorData(DragRef drag, DragItemRef item, FlavorType type, void* data, Size* size, UInt32 offset) {
    OpaqueDragRef::Flavor* flavor = nullptr;
    if (const OSErr err = findFlavor(drag, item, type, flavor); err != noErr) {
        return err;
    }
    // *size is both the room in the buffer and the answer, so it is required even when data is
    // null, which is allowed only for a request of 0 bytes.
    if (size == nullptr || *size < 0 || (data == nullptr && *size > 0)) {
        return paramErr;
    }
    // Must come before the subtraction below, which is unsigned and would wrap to a huge count. An
    // offset equal to the size passes and copies nothing: with 10 bytes, 10 gives *size 0 and
    // noErr, while 11 gives cantGetFlavorErr.
    if (offset > flavor->data.size()) {
        return cantGetFlavorErr;
    }
    // With 10 bytes stored, an offset of 8 and a *size of 5, n is min(5, 2) = 2.
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(*size), flavor->data.size() - offset);
    if (n > 0) {
        std::memcpy(data, flavor->data.data() + offset, n);
    }
    *size = static_cast<Size>(n);
    return noErr;
}

OSErr GetDragAttributes(DragRef drag, DragAttributes* attributes) {
    if (!isLive(drag)) {
        return badDragRefErr;
    }
    // The application flag is constant because drags never leave this program. A new drag gives 2
    // + 4 = 6; outside the sender's window it gives 2 + 1 = 3, and back inside it 2 + 1 + 4 = 7.
    if (attributes != nullptr) {
        *attributes = kDragInsideSenderApplication | (drag->leftSender ? kDragHasLeftSenderWindow : 0u) |
                      (drag->insideSenderWindow ? kDragInsideSenderWindow : 0u);
    }
    return noErr;
}

OSErr GetDragMouse(DragRef drag, Point* mouse, Point* globalPinnedMouse) {
    if (!isLive(drag)) {
        return badDragRefErr;
    }
    if (mouse != nullptr) {
        *mouse = drag->mouse;
    }
    // No pinning is applied: both points receive the same tracked position.
    if (globalPinnedMouse != nullptr) {
        *globalPinnedMouse = drag->mouse;
    }
    return noErr;
}

// Handlers hear a fixed order: enter handler, then enter, in and leave for each window passed
// over, then the receive handlers of the last window, and the leave handler at the end. The call
// returns only after the button is up.
OSErr TrackDrag(DragRef drag, const EventRecord* event, RgnHandle dragRegion) {
    if (!isLive(drag)) {
        return badDragRefErr;
    }
    // Without an event the drag starts from the mouse it already holds, which is (0, 0) for one
    // never tracked.
    if (event != nullptr) {
        drag->mouse = event->where;
    }
    // Kept apart from drag->mouse, which changes on each turn, because the outline's shift is
    // measured from the press.
    const Point press = drag->mouse;
    detail::DragOutline outline(dragRegion);
    // Null when the press was not in a window's content; the first turn of follow then marks the
    // drag as having left the sender.
    drag->sourceWindow = contentWindowAt(drag->mouse);
    drag->leftSender = false;
    WindowRef over = nullptr;
    track(kDragTrackingEnterHandler, nullptr, drag);
    // What a window's handlers draw (a receiver's highlight) shows while the drag goes on, as a window's buffer
    // reaches the screen at every turn of the Mac's loop.
    const auto tell = [drag](DragTrackingMessage message, WindowRef window) {
        track(message, window, drag);
        QDFlushPortBuffer(GetWindowPort(window), nullptr);
    };
    // One turn of the drag. The outline and the sender flags are brought up to date before any
    // handler runs, so GetDragAttributes and GetDragMouse answer for the position being reported.
    const auto follow = [&]() {
        outline.Follow(press, drag->mouse);
        WindowRef now = contentWindowAt(drag->mouse);
        drag->insideSenderWindow = now != nullptr && now == drag->sourceWindow;
        if (!drag->insideSenderWindow) {
            drag->leftSender = true;
        }
        // Moving from one window straight to another sends leave to the old one before enter to
        // the new one. The in-window message follows on every turn, including the turn of entry
        // and turns where the mouse stood still.
        if (now != over) {
            if (over != nullptr) {
                tell(kDragTrackingLeaveWindow, over);
            }
            over = now;
            if (over != nullptr) {
                tell(kDragTrackingEnterWindow, over);
            }
        }
        if (over != nullptr) {
            tell(kDragTrackingInWindow, over);
        }
    };
    // Run once before the loop, so the window under the press is entered even if the button is
    // already up.
    follow();
    while (StillDown()) {
        GetGlobalMouse(&drag->mouse);
        follow();
    }
    // The button may be released away from the last position followed, so one more turn settles
    // which window gets the drop.
    GetGlobalMouse(&drag->mouse);
    follow();
    // Taken off the screen before the receivers run, as they may draw.
    outline.Hide();
    OSErr result = userCanceledErr;
    if (over != nullptr) {
        // The window is left before its receivers are called, so its tracking handler can remove a
        // highlight before the drop changes the contents.
        tell(kDragTrackingLeaveWindow, over);
        const std::vector<ReceiveHandler> copy = receiveHandlers();
        for (const ReceiveHandler& h : copy) {
            // The first handler to return noErr takes the drop and ends the search. An error
            // passes it on to the window's next handler, and if none accepts, the result stays
            // userCanceledErr.
            if (h.window == over && h.handler(over, h.refCon, drag) == noErr) {
                result = noErr;
                break;
            }
        }
    }
    track(kDragTrackingLeaveHandler, nullptr, drag);
    return result;
}

OSErr InstallTrackingHandler(DragTrackingHandlerUPP handler, WindowRef window, void* refCon) {
    return installHandler(trackingHandlers(), handler, window, refCon);
}

OSErr RemoveTrackingHandler(DragTrackingHandlerUPP handler, WindowRef window) {
    return removeHandler(trackingHandlers(), handler, window);
}

OSErr InstallReceiveHandler(DragReceiveHandlerUPP handler, WindowRef window, void* refCon) {
    return installHandler(receiveHandlers(), handler, window, refCon);
}

OSErr RemoveReceiveHandler(DragReceiveHandlerUPP handler, WindowRef window) {
    return removeHandler(receiveHandlers(), handler, window);
}
