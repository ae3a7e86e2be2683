/*
 * Moves text, numbers and colours between the model and the panes of dialogs, and starts the
 * set-up program that belongs to a device. Strings handed in and out are UTF-8; what comes from
 * Pascal strings and the string list is Mac Roman and is converted on the way. Panes are looked up
 * by ID at each call, and one that is missing or of the wrong class is passed over, so dialogs
 * with different sets of panes can share the helpers. A colour is widened for the picker and the
 * colour view, and narrowed again for the model.
 */
#include "AttrDialogSupport.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "CFString.h"
#include "CColorView.h"
#include "ColorPicker.h"
#include "Files.h"
#include "LDialogBox.h"
#include "LEditText.h"
#include "LPopupButton.h"
#include "LStream.h"
#include "LString.h"
#include "LView.h"
#include "LWindow.h"
#include "PatchbayResourceIds.h"
#include "Processes.h"
#include "Resources.h"
#include "TarnAppMgr.h"
#include "TarnAudioNode.h"
#include "TarnNodeList.h"
#include "TarnPaneText.h"
#include "TarnText.h"

namespace attrdialog {

namespace {

// The ZK16 card runs in its ZC2 mode only at the lower rates and with at most this many output plugs.
constexpr std::uint32_t kZC2HighestRate = 48000;
constexpr std::uint32_t kZC2OutputPlugs = 8;
// An offline device added from a template carries this GUID text until it is paired with a live one.
constexpr char kTemplateGuidText[] = "ffffffffffffff";
// String of the message list that stands in for the GUID of an offline device.
constexpr SInt16 kOfflineGuidMessage = 55;

// Copies the bytes as they are, so Mac Roman stays Mac Roman and the caller has to convert it.
std::string PascalText(ConstStr255Param text) { return std::string(reinterpret_cast<const char*>(text + 1), text[0]); }

}  // namespace

// Entries count from 0 in steps of two channels: entry 0 gives "  2 CH", entry 48 " 98 CH" and
// entry 49 " 100 CH". Even a ten-digit count fits the 16 bytes.
std::string ChannelCountText(std::uint32_t entry) {
    const std::uint32_t channels = 2 * (entry + 1);
    char text[16];
    // Counts below 100 are right-aligned in three places; the larger ones keep one blank before them.
    std::snprintf(text, sizeof text, channels < 100 ? "%3u CH" : " %u CH", static_cast<unsigned>(channels));
    return text;
}

// The IDs are compared as text, so another spelling of the same number does not match; a null ID
// counts as not fixed.
bool HasFixedOutputCount(const char* modelID) {
    return modelID != nullptr && (std::strcmp(modelID, "1048585") == 0 || std::strcmp(modelID, "1048591") == 0);
}

// The ID is optional at the end of the dialog's stream. Reading it moves the stream on, so call
// this only after everything stored before it has been read; at the end of the stream the dialog
// keeps the ID it has.
void ReadOwnPaneID(LPane* dialog, LStream* stream) {
    if (stream->AtEnd()) return;
    PaneIDT id = 0;
    *stream >> id;
    dialog->SetPaneID(id);
}

// Null means either no pane with this ID or one of another class; callers must check.
LPopupButton* PopupOf(LView* dialog, PaneIDT id) { return dynamic_cast<LPopupButton*>(dialog->FindPaneByID(id)); }

LEditText* FieldOf(LView* dialog, PaneIDT id) { return dynamic_cast<LEditText*>(dialog->FindPaneByID(id)); }

void SetPaneText(LView* dialog, PaneIDT id, const std::string& text) {
    if (LPane* pane = dialog->FindPaneByID(id)) TarnSetPaneText(*pane, text);
}

std::string PaneText(LView* dialog, PaneIDT id) {
    LPane* pane = dialog->FindPaneByID(id);
    return pane != nullptr ? TarnPaneText(*pane) : std::string();
}

void SetPaneMacRomanText(LView* dialog, PaneIDT id, const LStr255& text) {
    SetPaneText(dialog, id, TarnUTF8OfMacRoman(text.ToString()));
}

void AppendItemText(LPopupButton* popup, const std::string& text) {
    if (popup == nullptr) return;
    // Appended as a placeholder and then given its text, so that no character of it reads as a menu metacharacter.
    popup->AppendItem("x");
    CFStringRef item = TarnCFStringCreateWithText(text);
    // Menu items count from 1, so the count after appending is the number of the new last item.
    SetMenuItemTextWithCFString(popup->GetMacMenuH(), CountMenuItems(popup->GetMacMenuH()), item);
    CFRelease(item);
}

std::string ChosenItemText(LPopupButton* popup) {
    // An item number below 1 means that nothing is chosen, which reads as empty text.
    if (popup == nullptr || popup->GetCurrentMenuItem() < 1) return {};
    CFStringRef text = nullptr;
    CopyMenuItemTextAsCFString(popup->GetMacMenuH(), static_cast<MenuItemIndex>(popup->GetCurrentMenuItem()), &text);
    const std::string chosen = TarnUTF8Of(text);
    // The copy belongs to this function and must be released, but CFRelease must not be given
    // null, which text still is if no copy was made.
    if (text != nullptr) CFRelease(text);
    return chosen;
}

// Turns the menu's count from 1 into an icon number from 0: item 3 is icon 2. A missing popup and
// no choice also give 0, the same as the first item.
std::uint32_t ChosenIconNumber(LView* dialog, PaneIDT id) {
    const LPopupButton* icon = PopupOf(dialog, id);
    const SInt32 item = icon != nullptr ? icon->GetCurrentMenuItem() : 0;
    return item > 0 ? static_cast<std::uint32_t>(item - 1) : 0;
}

void HidePane(LView* dialog, PaneIDT id) {
    if (LPane* pane = dialog->FindPaneByID(id)) pane->Hide();
}

void ShowPane(LView* dialog, PaneIDT id) {
    if (LPane* pane = dialog->FindPaneByID(id)) pane->Show();
}

// Hiding leaves the dialog object and its panes alive, so the values entered can still be read
// afterwards.
void CloseKeepingDialog(LWindow* dialog) { dialog->Hide(); }

void EnablePane(LView* dialog, PaneIDT id) {
    if (LPane* pane = dialog->FindPaneByID(id)) pane->Enable();
}

void DisablePane(LView* dialog, PaneIDT id) {
    if (LPane* pane = dialog->FindPaneByID(id)) pane->Disable();
}

// Value and enabled state are set together, so a rate the device lacks is both unmarked and
// greyed.
void ShowRateCapability(LView* dialog, PaneIDT id, bool capable) {
    LPane* pane = dialog->FindPaneByID(id);
    if (pane == nullptr) return;
    pane->SetValue(capable ? 1 : 0);
    if (capable) {
        pane->Enable();
    } else {
        pane->Disable();
    }
}

// Building a std::string from null is undefined, so null becomes empty text here.
std::string Text(const char* text) { return text != nullptr ? std::string(text) : std::string(); }

bool IsComputerNode(const CTarnBaseNode* node) {
    return node != nullptr && node->GetOwner() != nullptr && node->GetOwner()->GetElementType() == 0;
}

// The node must not be null, but audio may be. For a ZK16 card, 48000 with 8 output plugs gives "
// (ZC2 mode)"; 96000 with 8 plugs, 48000 with another plug count, or no audio node gives " (Other
// mode)". Other devices show the bare module name.
std::string ModelTextWithMode(const CTarnBaseNode* node, const CTarnAudioNode* audio) {
    std::string model = Text(node->GetModuleName());
    if (node->GetOwner() == nullptr || !node->GetOwner()->IsZK16Card()) return model;
    const bool zc2 = audio != nullptr && audio->GetCurrentFs() <= kZC2HighestRate &&
                     audio->GetMaxOutPlugNum() == kZC2OutputPlugs;
    return model + (zc2 ? " (ZC2 mode)" : " (Other mode)");
}

// The placeholder is recognised by its text before the number is looked at. A real GUID is shown
// as its upper and lower 32 bits, eight hex digits each: 0x0001020304050607 becomes "00010203
// 04050607".
std::string GuidText(const CTarnBaseNode* node) {
    if (Text(node->GetGuidStr()) == kTemplateGuidText) {
        Str255 text = {0};
        GetIndString(text, PatchbayResources().STR_LanguageType, kOfflineGuidMessage);
        return TarnUTF8OfMacRoman(PascalText(text));
    }
    const std::uint64_t guid = node->GetGuid();
    char text[24];
    std::snprintf(text, sizeof text, "%08x %08x", static_cast<unsigned>(guid >> 32),
                  static_cast<unsigned>(guid & 0xFFFFFFFFu));
    return text;
}

RGBColor Widen(COLORREF colour) {
    // A byte c becomes the component c * 257: the byte repeated, so white stays white.
    return RGBColor{static_cast<UInt16>(colour.red * 257), static_cast<UInt16>(colour.green * 257),
                    static_cast<UInt16>(colour.blue * 257)};
}

// Keeps the high byte of each component, which undoes Widen exactly: 0x80 widens to 0x8080 and
// comes back as 0x80. A picked colour loses its low byte, so 0x80FF also becomes 0x80.
COLORREF Narrow(const RGBColor& colour) {
    return COLORREF{static_cast<std::uint8_t>(colour.red >> 8), static_cast<std::uint8_t>(colour.green >> 8),
                    static_cast<std::uint8_t>(colour.blue >> 8)};
}

void ShowColour(LView* dialog, PaneIDT id, const RGBColor& colour) {
    auto* view = dynamic_cast<CColorView*>(dialog->FindPaneByID(id));
    if (view == nullptr) return;
    // Foreground and background get the same colour, so the view shows one plain patch.
    view->SetForeAndBackColors(&colour, &colour);
    view->Refresh();
}

void PickColour(LView* dialog, PaneIDT id, RGBColor& colour) {
    RGBColor picked = colour;
    // GetColor returns false when the user cancels; the caller's colour and the pane then stay as
    // they were.
    if (!GetColor(Point{0, 0}, LStr255("Choose a color:"), &colour, &picked)) return;
    colour = picked;
    ShowColour(dialog, id, colour);
    // Refresh only marks the view for redrawing; this draws it at once.
    dialog->UpdatePort();
}

void RunDeviceSetup(const CTarnBaseNode* node, CTarnAppMgr* manager) {
    if (node == nullptr) return;
    // A node whose owner has a PC node gets the driver's set-up program, any other the manager's
    // control panel. Without a manager the second case does nothing.
    if (node->GetOwner() != nullptr && node->GetOwner()->GetPCNode() != nullptr) {
        LaunchDriverSetup();
    } else if (manager != nullptr) {
        manager->CallPlugInControlPanel();
    }
}

void PassToHandler(LDialogBox* dialog, MessageT message, void* param) {
    // The qualified call runs the base class's handler even if the dialog overrides
    // ListenToMessage, so an override can call this function without recursing. The base sees OK
    // and Cancel before the dialog is hidden.
    dialog->LDialogBox::ListenToMessage(message, param);
    if (message == msg_OK || message == msg_Cancel) CloseKeepingDialog(dialog);
}

void LaunchDriverSetup() {
    FSVolumeRefNum volume = 0;
    SInt32 folder = 0;
    if (FindFolder(kOnSystemDisk, kControlPanelFolderType, kDontCreateFolder, &volume, &folder) != noErr) return;
    FSSpec application{};
    // FSMakeFSSpec reports an error for a file that does not exist, so a program that is not
    // installed ends here quietly.
    if (FSMakeFSSpec(volume, folder, LStr255("Tarn Driver Setup"), &application) != noErr) return;
    LaunchParamBlockRec launch{};
    launch.launchBlockID = extendedBlock;
    launch.launchEPBLength = extendedBlockLen;
    launch.launchFileFlags = 0;
    // launchContinue keeps this program running beside the launched one; launchNoFileFlags has the
    // system read the application's Finder flags itself instead of using launchFileFlags.
    launch.launchControlFlags = launchContinue | launchNoFileFlags;
    launch.launchAppSpec = &application;
    (void)LaunchApplication(&launch);  // a failed launch is not reported: the set-up program is optional
}

}  // namespace attrdialog
