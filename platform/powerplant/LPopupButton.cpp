/*
 * Runs a popup control whose value is the 1-based number of the chosen item in a Menu Manager
 * menu. The menu itself holds the items: AppendItem and DeleteAllItems change it and bring the
 * control's range into line. A press goes through TrackHotSpot, which sets the value, and DrawSelf
 * reads the chosen text back from the menu.
 */
#include "LPopupButton.h"

#include <algorithm>

#include "LStream.h"
#include "QDPen.h"
#include "QDShapes.h"
#include "QDText.h"
#include "detail/Geometry.h"
#include "TarnCFStringText.h"

namespace {

// Text beyond 255 bytes is cut, since the length byte can hold no more.
void toPascal(const std::string& text, Str255 out) {
    out[0] = static_cast<UInt8>(std::min<std::size_t>(text.size(), 255));
    std::copy_n(text.begin(), out[0], out + 1);
}

}  // namespace

LPopupButton::LPopupButton(const SPaneInfo& info, MessageT valueMessage, MenuID menuID,
                           const std::vector<std::string>& items, SInt32 value)
    : LControl(info, valueMessage, 0, 0, 0) {
    MakeMenu(menuID);
    for (const std::string& item : items) {
        AppendItem(item);
    }
    // With three items a value of 5 becomes 3, while 0 stays 0 and means no item is chosen.
    mValue = std::clamp<SInt32>(value, 0, mMaxValue);
}

LPopupButton::LPopupButton(LStream* stream) : LControl(stream) {
    MenuID menuID = 0;
    SInt16 count = 0;
    *stream >> menuID >> count;
    MakeMenu(menuID);
    // AppendItem lifts a value of 0 to 1, so the streamed value is kept aside and put back after
    // the loop.
    const SInt32 value = mValue;
    // When the layout lists no items, no append sets the maximum, so it has to be zeroed here.
    mMaxValue = 0;
    for (SInt16 i = 0; i < count; ++i) {
        AppendItem(stream->ReadPString());
    }
    mValue = std::clamp<SInt32>(value, 0, mMaxValue);
}

LPopupButton::~LPopupButton() { DisposeMenu(mMenu); }

void LPopupButton::MakeMenu(MenuID menuID) {
    Str255 title;
    toPascal(mTitle, title);
    mMenu = NewMenu(menuID, title);
}

void LPopupButton::AppendItem(const std::string& text) {
    // Items are taken as they are written: no menu metacharacters.
    const unsigned char placeholder[] = {1, 'x'};
    // AppendMenu parses its string, so a slash in an item would become a command key;
    // SetMenuItemText takes the text literally.
    AppendMenu(mMenu, placeholder);
    Str255 t;
    toPascal(text, t);
    SetMenuItemText(mMenu, CountMenuItems(mMenu), t);
    mMaxValue = CountMenuItems(mMenu);
    // The first item moves the range from 0..0 to 1..1 and becomes the choice if there was none.
    if (mMinValue == 0 && mMaxValue > 0) {
        mMinValue = 1;
        mValue = std::max<SInt32>(mValue, 1);
    }
    Refresh();
}

void LPopupButton::DeleteAllItems() {
    while (CountMenuItems(mMenu) > 0) {
        DeleteMenuItem(mMenu, CountMenuItems(mMenu));
    }
    // A minimum of 0 marks the menu as empty, so the next AppendItem selects its first item again.
    mMinValue = mMaxValue = mValue = 0;
    Refresh();
}

std::string LPopupButton::GetItemText(SInt16 item) const {
    if (item < 1 || item > static_cast<SInt16>(CountMenuItems(mMenu))) {
        return {};
    }
    Str255 text;
    GetMenuItemText(mMenu, static_cast<MenuItemIndex>(item), text);
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

SInt16 LPopupButton::FindHotSpot(Point) const { return kControlButtonPart; }

bool LPopupButton::TrackHotSpot(SInt16, Point, SInt16) {
    Rect frame;
    CalcPortFrameRect(frame);
    Point topLeft = {frame.top, frame.left};
    PortToGlobalPoint(topLeft);
    for (UInt16 i = 1; i <= CountMenuItems(mMenu); ++i) {
        CheckMenuItem(mMenu, i, i == mValue);
    }
    const SInt32 result = PopUpMenuSelect(mMenu, topLeft.v, topLeft.h, static_cast<MenuItemIndex>(mValue));
    // The high word is the menu id and the low word the item: 0x00800003 is item 3 of menu 128. A
    // zero high word means nothing was chosen.
    if ((result >> 16) != 0 && (result & 0xFFFF) != 0) {
        const SInt32 item = result & 0xFFFF;
        if (item != mValue) {
            SetValue(item);
        }
        return true;
    }
    return false;
}

void LPopupButton::DrawSelf() {
    Rect frame;
    CalcLocalFrameRect(frame);
    const RGBColor black = {0, 0, 0};
    const RGBColor face = {0xEEEE, 0xEEEE, 0xEEEE};
    PenNormal();
    RGBForeColor(&face);
    PaintRect(&frame);
    RGBForeColor(&black);
    FrameRect(&frame);
    // The chosen item as the menu has it, every character a Unicode item has too.
    CFStringRef chosen = nullptr;
    CopyMenuItemTextAsCFString(mMenu, static_cast<MenuItemIndex>(mValue), &chosen);
    const std::string text = TarnUTF8Of(chosen);
    // CFRelease must not be given null, which is what stays here when the menu supplies no text.
    if (chosen != nullptr) CFRelease(chosen);
    FontInfo info;
    TextFont(0);
    TextSize(12);
    TextFace(normal);
    GetFontInfo(&info);
    // Centres the line of text by its height: in a 20-pixel frame with ascent 12 and descent 3,
    // the baseline is 2 + 12 = 14 below the top.
    MoveTo(static_cast<SInt16>(frame.left + 6),
           static_cast<SInt16>(frame.top + (frame.bottom - frame.top - info.ascent - info.descent) / 2 + info.ascent));
    TarnDrawTextUTF8(text.data(), text.size());
    // The arrow at the right end.
    const SInt16 mid = static_cast<SInt16>((frame.top + frame.bottom) / 2);
    // Each row is two pixels shorter than the one above, from 14..8 left of the edge down to a
    // point at 11.
    for (SInt16 row = 0; row < 4; ++row) {
        MoveTo(static_cast<SInt16>(frame.right - 14 + row), static_cast<SInt16>(mid - 2 + row));
        LineTo(static_cast<SInt16>(frame.right - 8 - row), static_cast<SInt16>(mid - 2 + row));
    }
}
