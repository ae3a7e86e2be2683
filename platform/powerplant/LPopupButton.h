// A popup button: shows its chosen item; a press pops its menu up over the button (through the Menu Manager, so
// a person picks in a Qt menu and a test queues the choice) and the chosen item becomes the value, which
// broadcasts the value message. An item given its text as Unicode (SetMenuItemTextWithCFString on the menu) shows
// every character, in the menu and on the button.
#pragma once

#include <string>
#include <vector>

#include "LControl.h"
#include "Menus.h"

class LPopupButton : public LControl {
public:
    static constexpr ClassIDT class_ID = 0x706F7062;  // 'popb'

    LPopupButton(const SPaneInfo& info, MessageT valueMessage, MenuID menuID, const std::vector<std::string>& items,
                 SInt32 value);
    // From a layout (PPobLayout::PopupButton): the control's data, the menu id and the items.
    explicit LPopupButton(LStream* stream);
    ~LPopupButton() override;

    MenuRef GetMacMenuH() const { return mMenu; }
    void AppendItem(const std::string& text);
    void DeleteAllItems();
    // An item's text in Mac Roman (CopyMenuItemTextAsCFString on the menu gives it whole).
    std::string GetItemText(SInt16 item) const;
    SInt32 GetCurrentMenuItem() const { return mValue; }
    void SetCurrentMenuItem(SInt32 item) { SetValue(item); }

    SInt16 FindHotSpot(Point portPoint) const override;
    bool TrackHotSpot(SInt16 hotSpot, Point portPoint, SInt16 modifiers) override;
    void HotSpotResult(SInt16) override {}

protected:
    void DrawSelf() override;

private:
    void MakeMenu(MenuID menuID);
    MenuRef mMenu = nullptr;
};
