// A context or popup menu: filled with items that carry commands, popped up at a point where it stays on the
// screen and off the mouse, the chosen item's command going to the current target. Attached to a pane it pops up
// when the pane is pressed (and the pane does not handle the press itself).
#pragma once

#include "LAttachment.h"
#include "LMenu.h"

class CLMenuAdapter : public LAttachment {
public:
    // The menu is not owned.
    explicit CLMenuAdapter(LMenu* menu);

    virtual void DeleteAllMenuItems();
    // Appends an item; literal text shows exactly as given, otherwise it is read as an item definition.
    virtual void AppendMenu(const unsigned char* text, CommandT command, bool literal);
    virtual void CheckItem(SInt16 item, unsigned char check);
    virtual UInt16 GetItemCount() const;
    // The first item carrying any mark, from 1; 0 when none does.
    virtual SInt16 GetFirstCheckedItem() const;
    virtual unsigned char* GetMenuItemText(SInt16 item, unsigned char* text) const;
    // Pops the menu up at the global point (moved to stay on the screen and off the mouse when adjust is set)
    // and answers the choice: menu id in the high 16 bits, item in the low 16 bits; 0 when nothing was chosen.
    virtual SInt32 PopupMenuSelect(Point globalPoint, unsigned char adjust);

    LMenu* GetMenu() const { return mMenu; }
    // Where a menu width x height pops up for the global point with the mouse at mouse, kept on the screen.
    static Point AdjustedTopLeft(Point where, SInt16 width, SInt16 height, Point mouse);

protected:
    void ExecuteSelf(MessageT message, void* param) override;

private:
    MenuRef MacMenu() const { return mMenu != nullptr ? mMenu->GetMacMenuH() : nullptr; }

    LMenu* mMenu;
};
