/*
 * Fills a menu with command items, pops it up and sends the command of the chosen item to the
 * current target. A press on the host pane arrives in ExecuteSelf, which calls PopupMenuSelect
 * with adjustment on; other code can call that method directly. AdjustedTopLeft works out the
 * position from the measured menu, the screen and the mouse. Changes to the items raise the
 * commander's update flag, so that command status is looked at afresh.
 */
#include "CLMenuAdapter.h"

#include "LCommander.h"
#include "QDScreen.h"
#include "UMouseTracking.h"

namespace {

bool StrictlyInside(Point p, SInt32 left, SInt32 top, SInt32 width, SInt32 height) {
    // The edges count as outside, so a mouse exactly on the menu's top or left edge is not
    // regarded as covered.
    return p.h > left && p.h < left + width && p.v > top && p.v < top + height;
}

// Left of the mouse, or at the mouse when that would pass the screen's left edge.
SInt32 LeftOfMouse(Point mouse, SInt16 width) { return mouse.h - width < 0 ? mouse.h : mouse.h - width; }

}  // namespace

CLMenuAdapter::CLMenuAdapter(LMenu* menu) : LAttachment(msg_Click, false), mMenu(menu) {}

void CLMenuAdapter::DeleteAllMenuItems() {
    if (MacMenu() != nullptr) {
        // Runs from the last item to the first, because removing an item renumbers those after it.
        for (SInt16 item = mMenu->CountItems(); item >= 1; --item) {
            mMenu->RemoveItem(item);
        }
    }
    LCommander::sUpdateCommandStatus = true;
}

void CLMenuAdapter::AppendMenu(const unsigned char* text, CommandT command, bool literal) {
    if (MacMenu() != nullptr && text != nullptr) {
        // InsertCommand inserts after the given item, so passing the current count appends.
        mMenu->InsertCommand(text, command, mMenu->CountItems(), literal);
    }
    LCommander::sUpdateCommandStatus = true;
}

void CLMenuAdapter::CheckItem(SInt16 item, unsigned char check) {
    if (MenuRef menu = MacMenu()) {
        CheckMenuItem(menu, static_cast<MenuItemIndex>(item), check != 0);
    }
}

UInt16 CLMenuAdapter::GetItemCount() const {
    MenuRef menu = MacMenu();
    return menu != nullptr ? CountMenuItems(menu) : 0;
}

SInt16 CLMenuAdapter::GetFirstCheckedItem() const {
    MenuRef menu = MacMenu();
    const UInt16 count = GetItemCount();
    // Without a menu the count is 0, so the loop never uses the null reference.
    for (UInt16 item = 1; item <= count; ++item) {
        UInt16 mark = noMark;
        GetItemMark(menu, item, &mark);
        if (mark != noMark) {
            return static_cast<SInt16>(item);
        }
    }
    return 0;
}

unsigned char* CLMenuAdapter::GetMenuItemText(SInt16 item, unsigned char* text) const {
    if (text == nullptr) {
        return text;
    }
    // Cleared first, so a missing menu or an item out of range answers an empty Pascal string.
    text[0] = 0;
    if (MenuRef menu = MacMenu(); menu != nullptr && item >= 1 && item <= static_cast<SInt16>(GetItemCount())) {
        ::GetMenuItemText(menu, static_cast<MenuItemIndex>(item), text);
    }
    return text;
}

Point CLMenuAdapter::AdjustedTopLeft(Point where, SInt16 width, SInt16 height, Point mouse) {
    BitMap screenBits;
    GetQDGlobalsScreenBits(&screenBits);
    Rect screen = screenBits.bounds;
    screen.bottom = static_cast<SInt16>(screen.bottom - 8);

    // Worked out in 32 bits, so that adding a width or height cannot overflow the 16-bit
    // coordinates.
    SInt32 top = where.v;
    SInt32 left = where.h;
    // On a screen 768 high the limit is 760. A menu 150 wide and 200 high asked for at h 300, v
    // 700 moves up to 560; with the mouse at h 310, v 705 it would cover it, so left becomes 311.
    if (where.v + height > screen.bottom) {
        top = screen.bottom - height;
        // Moved up, the menu would cover the mouse: it opens beside it.
        if (where.h < mouse.h && StrictlyInside(mouse, where.h, top, width, height)) {
            left = mouse.h + 1;
            if (left + width > screen.right) {
                left = LeftOfMouse(mouse, width);
            }
        }
    }
    // Comes after the move up, so a menu too tall for the screen starts below the menu bar and
    // runs off the bottom instead.
    if (top < GetMBarHeight()) {
        top = GetMBarHeight();
    }
    if (left + width > screen.right) {
        const SInt32 aligned = screen.right - width;
        // With the screen ending at 1024, a menu 150 wide is aligned at 874. If that covers a
        // mouse at 950, it goes to 800.
        left = StrictlyInside(mouse, aligned, top, width, height) ? LeftOfMouse(mouse, width) : aligned;
    }
    if (left < 0) {
        left = 0;
    }
    return Point{static_cast<SInt16>(top), static_cast<SInt16>(left)};
}

SInt32 CLMenuAdapter::PopupMenuSelect(Point globalPoint, unsigned char adjust) {
    MenuRef menu = MacMenu();
    if (menu == nullptr || CountMenuItems(menu) == 0) {
        return 0;
    }
    // Must precede the reading of width and height, which would otherwise be those of an earlier
    // set of items.
    CalcMenuSize(menu);
    Point topLeft = globalPoint;
    if (adjust) {
        Point mouse;
        GetGlobalMouse(&mouse);
        topLeft = AdjustedTopLeft(globalPoint, GetMenuWidth(menu), GetMenuHeight(menu), mouse);
    }
    SInt32 result = PopUpMenuSelect(menu, topLeft.v, topLeft.h, 0);
    // The result 0x00800003 splits into menu 128 and item 3.
    const auto menuID = static_cast<MenuID>(static_cast<UInt32>(result) >> 16);
    if (menuID != 0) {
        const auto item = static_cast<SInt16>(result & 0xFFFF);
        LMenuBar* bar = LMenuBar::GetCurrentMenuBar();
        // A menu that is not in the bar answers with its own commands.
        CommandT command = bar != nullptr ? bar->FindCommand(menuID, item) : 0;
        if (command == 0 && mMenu->GetMenuID() == menuID) {
            command = mMenu->CommandFromIndex(item);
        }
        if (LCommander* target = LCommander::GetTarget(); command != 0 && target != nullptr) {
            LCommander::sUpdateCommandStatus = true;
            // The target gets a pointer to the result, so anything it writes there is what the
            // caller receives.
            target->ProcessCommand(command, &result);
        }
    }
    return result;
}

void CLMenuAdapter::ExecuteSelf(MessageT, void* param) {
    if (param != nullptr) {
        // The event record holds the mouse in global coordinates, as PopupMenuSelect expects.
        PopupMenuSelect(static_cast<const SMouseDownEvent*>(param)->macEvent.where, true);
    }
}
