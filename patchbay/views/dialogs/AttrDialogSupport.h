// What the node and plug dialogs share: the rate and channel-count menu texts, reading and writing their panes,
// node names as the dialogs show them, colours between the model's bytes and the views' 16-bit components, and
// the two outside services the dialogs reach (the colour picker and the driver set-up program).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "LString.h"
#include "PPTypes.h"
#include "QuickDrawTypes.h"
#include "TarnNodePlugCounts.h"
#include "TarnValueTypes.h"

class CTarnAudioNode;
class CTarnAppMgr;
class CTarnBaseNode;
class LDialogBox;
class LEditText;
class LPane;
class LStream;
class LPopupButton;
class LView;
class LWindow;

namespace attrdialog {

// Messages of the dialogs' controls.
inline constexpr MessageT kMsgChoosePlug = FOUR_CHAR_CODE("CPpb");
inline constexpr MessageT kMsgEditPlugNickname = FOUR_CHAR_CODE("EPnn");
inline constexpr MessageT kMsgChooseRate = FOUR_CHAR_CODE("CSrt");
inline constexpr MessageT kMsgChooseColour = FOUR_CHAR_CODE("CClr");
inline constexpr MessageT kMsgDeviceSetup = FOUR_CHAR_CODE("Stup");
inline constexpr MessageT kMsgChooseModel = FOUR_CHAR_CODE("CMop");

// One sample rate: its menu label and its value in Hz; the device table's key is the value as decimal text.
// The index in kRates is the rate's bit in every rate mask.
struct RateRow {
    const char* label;
    std::uint32_t hz;
    const char* key;
};
inline constexpr std::array<RateRow, 6> kRates{{
    {" 32   kHz", 32000, "32000"},
    {" 44.1 kHz", 44100, "44100"},
    {" 48   kHz", 48000, "48000"},
    {" 88.2 kHz", 88200, "88200"},
    {" 96   kHz", 96000, "96000"},
    {"192   kHz", 192000, "192000"},
}};

// Channel counts run in pairs from 2 to 128: entry i of the menu texts stands for 2(i + 1) channels.
inline constexpr std::uint32_t kChannelCountEntries = 64;
std::string ChannelCountText(std::uint32_t entry);

// Audio plug counts the dialogs take from the device table, and MIDI plug counts.
inline constexpr std::uint32_t kMaxAudioChannels = kTarnNodePlugs.audio;
inline constexpr std::uint32_t kMaxMIDIPlugs = kTarnNodePlugs.midi;

// Model IDs of the two cards whose output count is fixed by the table rather than chosen.
bool HasFixedOutputCount(const char* modelID);

// The dialogs' layouts end their window's record with the dialog's own pane id, the id of its listener list.
void ReadOwnPaneID(LPane* dialog, LStream* stream);

// Panes found by id; null when the dialog's layout has no such pane of that kind.
LPopupButton* PopupOf(LView* dialog, PaneIDT id);
LEditText* FieldOf(LView* dialog, PaneIDT id);
// The shown text of any pane (a caption's or a field's text, a control's title), as the model keeps texts.
void SetPaneText(LView* dialog, PaneIDT id, const std::string& text);
std::string PaneText(LView* dialog, PaneIDT id);
// A Mac Roman text in the pane (what the dialogs' SetTextData is given).
void SetPaneMacRomanText(LView* dialog, PaneIDT id, const LStr255& text);
// An item of a model text at the end of a popup's menu, shown with every character it has.
void AppendItemText(LPopupButton* popup, const std::string& text);
// The text of the chosen item, as the model keeps texts; empty when nothing is chosen.
std::string ChosenItemText(LPopupButton* popup);
// The icon number an icon menu shows: its item less one (0 while nothing is chosen).
std::uint32_t ChosenIconNumber(LView* dialog, PaneIDT id);
void HidePane(LView* dialog, PaneIDT id);
void ShowPane(LView* dialog, PaneIDT id);
// OK and Cancel close a dialog's window, but the dialog object stays for its modal handler, which deletes it,
// so that the caller can still read the dialog's choices: the window is only hidden.
void CloseKeepingDialog(LWindow* dialog);
void EnablePane(LView* dialog, PaneIDT id);
void DisablePane(LView* dialog, PaneIDT id);
// A rate capability's check box: marked and enabled when the model has the capability, unmarked and dimmed
// when not, so that a dimmed box never reads as a capability.
void ShowRateCapability(LView* dialog, PaneIDT id, bool capable);

// A model text that may be null, as a string.
std::string Text(const char* text);
// True for the computer's own node (element type 0 of its node list).
bool IsComputerNode(const CTarnBaseNode* node);
// The module name, with " (ZC2 mode)" or " (Other mode)" after the ZK16 card's: ZC2 while the card runs at
// 48000 Hz or lower with 8 output plugs at most.
std::string ModelTextWithMode(const CTarnBaseNode* node, const CTarnAudioNode* audio);
// The GUID as "%08x %08x", high word first; the message list's text for an offline device.
std::string GuidText(const CTarnBaseNode* node);

RGBColor Widen(COLORREF colour);
COLORREF Narrow(const RGBColor& colour);
// Shows the colour as fore and back colour of the colour view id and redraws it at once.
void ShowColour(LView* dialog, PaneIDT id, const RGBColor& colour);
// Asks for a colour starting from colour; a confirmed one becomes colour and the colour view id shows it,
// redrawn at once.
void PickColour(LView* dialog, PaneIDT id, RGBColor& colour);
// The device set-up of a node: the computer's own streaming driver has a program of its own, other devices a
// control panel of their plug-in.
void RunDeviceSetup(const CTarnBaseNode* node, CTarnAppMgr* manager);
// Every message of a dialog's controls goes on to its modal handler; OK and Cancel then close the window.
void PassToHandler(LDialogBox* dialog, MessageT message, void* param);
// Starts "Tarn Driver Setup" from the Control Panels folder of the system disk; silent when anything fails.
void LaunchDriverSetup();

}  // namespace attrdialog
