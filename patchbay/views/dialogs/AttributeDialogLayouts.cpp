#include "AttributeDialogLayouts.h"

#include <string>
#include <vector>

#include "AttrDialogSupport.h"
#include "CAudioAttrDlog.h"
#include "CColorView.h"
#include "CMIDIAttrDlog.h"
#include "CNodeAdditionDlog.h"
#include "CPlugAttrDlogs.h"
#include "CSingleByteTextEdit.h"
#include "LTabGroup.h"
#include "LWindow.h"
#include "PPobLayout.h"
#include "PatchbayResourceIds.h"
#include "Script.h"
#include "UPPobFormat.h"
#include "UReanimator.h"

namespace {

// Buttons that are not OK or Cancel.
constexpr PaneIDT kColourButton = 4030;
constexpr PaneIDT kSetupButton = 4031;
// Nicknames are typed into fields of this many characters (the plug nickname lists hold no more).
constexpr SInt16 kNicknameChars = 63;
// Menu ids of the dialogs' popups.
constexpr ResIDT kAudioMenus = 3100;
constexpr ResIDT kMIDIMenus = 3110;
constexpr ResIDT kAdditionMenus = 3700;
// Icons by number: the node types the device table names.
const std::vector<std::string> kIconItems{"Other", "Computer", "Mixer", "Synthesizer", "Interface"};

const PatchbayResourceIds& Ids() {
    static const PatchbayResourceIds ids = PatchbayResourceIdsFor(langEnglish);
    return ids;
}

SPaneInfo At(PaneIDT id, SInt32 left, SInt32 top, SInt16 width, SInt16 height, bool enabled = true) {
    SPaneInfo info = PaneInfoAt(id, left, top, width, height);
    info.enabled = enabled;
    return info;
}

// The dialog's window: the window's data, its default and cancel buttons, then its own pane id, which names
// the listener list its controls are wired by.
void DialogWindow(PPobLayout& l, ClassIDT classID, ResIDT id, const std::string& title, SInt16 width, SInt16 height) {
    LStream& s = l.Object(classID);
    s.WritePString(title);
    const Rect bounds{80, 120, static_cast<SInt16>(80 + height), static_cast<SInt16>(120 + width)};
    s << bounds.top << bounds.left << bounds.bottom << bounds.right << UInt32{windAttr_Modal | windAttr_Targetable}
      << SInt16{64} << SInt16{64} << SInt16{32767} << SInt16{32767};
    s << PaneIDT{msg_OK} << PaneIDT{msg_Cancel} << PaneIDT{id};
}

// A label at the left of a row and the value pane beside it.
void Label(PPobLayout& l, SInt32 top, const std::string& text, PaneIDT id = 0, SInt32 left = 16, SInt16 width = 120) {
    l.Caption(At(id, left, top + 2, width, 16), text);
}

void Value(PPobLayout& l, PaneIDT id, SInt32 left, SInt32 top, SInt16 width = 250) {
    l.Caption(At(id, left, top + 2, width, 16), "");
}

// Nickname fields take the printable single-byte characters of the fonts' script, and keep a name beyond it whole.
// A field is as tall as a name's marks need: those stacked above a letter (a Vietnamese capital's circumflex and
// tone, a Thai consonant's vowel and tone mark in a Thai font) reach well above the line the font's ascent gives,
// and a field of a row's 20 pixels, whose text shows 2 pixels inside its frame, cut them off. It grows about its
// row, as much above as below.
constexpr SInt16 kNicknameFieldHeight = 28;
constexpr SInt16 kRowHeight = 20;

void NicknameField(PPobLayout& l, PaneIDT id, SInt32 left, SInt32 top, MessageT message = 0) {
    LStream& s = l.Object(CSingleByteTextEdit::class_ID);
    WritePaneInfo(s, At(id, left, top - (kNicknameFieldHeight - kRowHeight) / 2, 240, kNicknameFieldHeight));
    s << message;
    s.WritePString("");
    s << kNicknameChars << false;
}

void ColourRow(PPobLayout& l, PaneIDT colourView, SInt32 left, SInt32 top) {
    LStream& s = l.Object(CColorView::class_ID);
    WritePaneInfo(s, At(colourView, left, top, 40, 20));
    WriteViewInfo(s, {});
    s << UInt16{0} << UInt16{0} << UInt16{0} << UInt16{0xFFFF} << UInt16{0xFFFF} << UInt16{0xFFFF};
    l.StdButton(At(kColourButton, left + 52, top - 2, 90, 24), attrdialog::kMsgChooseColour, "Colour...");
}

// Two rows of check marks, one per rate, for the rates at which the model leads (top) and follows the word
// clock; all start unmarked and dimmed, and the dialog marks and enables those that apply.
void RateCapabilities(PPobLayout& l, SInt32 top) {
    Label(l, top, "Master at:");
    Label(l, top + 24, "Slave at:");
    for (std::size_t i = 0; i < attrdialog::kRates.size(); ++i) {
        const auto left = static_cast<SInt32>(136 + 82 * i);
        const auto index = static_cast<PaneIDT>(i);
        l.CheckBox(At(CAudioAttrDlog::kFirstMasterRate + index, left, top, 80, 18, false), 0, 0,
                   attrdialog::kRates[i].label);
        l.CheckBox(At(CAudioAttrDlog::kFirstSlaveRate + index, left, top + 24, 80, 18, false), 0, 0,
                   attrdialog::kRates[i].label);
    }
}

void OKAndCancel(PPobLayout& l, SInt16 width, SInt32 top) {
    l.StdButton(At(msg_Cancel, width - 196, top, 84, 24), msg_Cancel, "Cancel");
    l.StdButton(At(msg_OK, width - 100, top, 84, 24), msg_OK, "OK", true);
}

constexpr SInt16 kAttrWidth = 640;

// The rows both node dialogs start with: the node's identity and its input streams.
void IdentityRows(PPobLayout& l, const NodeAttrPanes::Ids& ids) {
    Label(l, 16, "Vendor:");
    Value(l, ids.vendor, 140, 16);
    Label(l, 40, "Model:");
    Value(l, ids.model, 140, 40);
    Label(l, 66, "Nickname:", ids.nicknameLabel);
    NicknameField(l, ids.nickname, 140, 66);
    SPaneInfo noNickname = At(ids.noNickname, 140, 68, 480, 16);
    noNickname.visible = false;
    l.Caption(noNickname, "None: this device keeps no name of its own.");
    Label(l, 94, "GUID:", ids.guidLabel);
    Value(l, ids.guid, 140, 94);
    Label(l, 118, "Version:");
    Value(l, ids.version, 140, 118);
    Label(l, 142, "Input streams:");
    Value(l, ids.inputStreams, 140, 142, 60);
}

// The rows both node dialogs end with, from top: the plug chooser and the chosen plug, the icon and the colour,
// then the set-up, Cancel and OK buttons.
void PlugAndLookRows(PPobLayout& l, const NodeAttrPanes::Ids& ids, ResIDT menus, SInt32 top) {
    Label(l, top + 2, "Plug:");
    l.PopupButton(At(ids.plugChooser, 140, top, 200, 20), attrdialog::kMsgChoosePlug, "", menus, {}, 0);
    Label(l, top + 2, "Number:", 0, 360, 64);
    Value(l, ids.plugNumber, 428, top + 2, 40);
    Label(l, top + 30, "Plug nickname:");
    NicknameField(l, ids.plugNickname, 140, top + 30, attrdialog::kMsgEditPlugNickname);
    Label(l, top + 66, "Icon:");
    l.PopupButton(At(ids.icon, 140, top + 64, 140, 20), 0, "", static_cast<ResIDT>(menus + 1), kIconItems, 1);
    Label(l, top + 96, "Colour:");
    ColourRow(l, ids.colour, 140, top + 94);
    l.StdButton(At(kSetupButton, 16, top + 138, 110, 24), attrdialog::kMsgDeviceSetup, "Device Setup...");
    OKAndCancel(l, kAttrWidth, top + 138);
}

// The node dialogs' panes lie inside a tab group, so that Tab moves the keyboard between their two nickname fields
// (the node's and the chosen plug's), shift-Tab back. Made first in the window, it holds what follows until EndSubs.
void BeginTabGroup(PPobLayout& l) {
    l.Object(LTabGroup::class_ID);
    l.BeginSubs();
}

void BuildAudioAttrDialog(PPobLayout& l) {
    using D = CAudioAttrDlog;
    DialogWindow(l, D::class_ID, Ids().PPob_AudioAttributesDlg, "Audio Node Attributes", kAttrWidth, 470);
    l.BeginSubs();
    BeginTabGroup(l);
    IdentityRows(l, D::kPaneIds);
    RateCapabilities(l, 170);
    Label(l, 226, "Sample rate:");
    l.PopupButton(At(D::kRate, 140, 224, 120, 20), D::msg_ChooseRate, "", kAudioMenus, {}, 0);
    Label(l, 254, "Input channels:");
    Value(l, D::kInputChannels, 140, 254, 80);
    Label(l, 254, "Output channels:", 0, 300, 120);
    l.PopupButton(At(D::kOutputChannels, 424, 252, 100, 20), 0, "", kAudioMenus + 1, {}, 0);
    Value(l, D::kComputerOutputChannels, 424, 254, 80);
    PlugAndLookRows(l, D::kPaneIds, kAudioMenus + 2, 288);
    l.EndSubs();
    l.EndSubs();
}

void BuildMIDIAttrDialog(PPobLayout& l) {
    using D = CMIDIAttrDlog;
    DialogWindow(l, D::class_ID, Ids().PPob_MIDIAttributesDlg, "MIDI Node Attributes", kAttrWidth, 370);
    l.BeginSubs();
    BeginTabGroup(l);
    IdentityRows(l, D::kPaneIds);
    Label(l, 166, "MIDI inputs:");
    Value(l, D::kInputCount, 140, 166, 60);
    Label(l, 166, "MIDI outputs:", 0, 300, 120);
    Value(l, D::kOutputCount, 424, 166, 60);
    PlugAndLookRows(l, D::kPaneIds, kMIDIMenus, 194);
    l.EndSubs();
    l.EndSubs();
}

constexpr SInt16 kPlugWidth = 440;

// The plug dialogs: the node's vendor and name, for an input where it is fed from, and the nickname.
void BuildPlugDialog(PPobLayout& l, ClassIDT classID, ResIDT id, const std::string& title, bool input) {
    const SInt16 height = input ? 190 : 166;
    DialogWindow(l, classID, id, title, kPlugWidth, height);
    l.BeginSubs();
    Label(l, 16, "Vendor:");
    Value(l, kPlugDlogVendor, 130, 16, 290);
    Label(l, 40, "Node:");
    Value(l, kPlugDlogNodeName, 130, 40, 290);
    SInt32 top = 64;
    if (input) {
        Label(l, top, "Connected from:");
        Value(l, kPlugDlogSource, 130, top, 290);
        top += 24;
    }
    Label(l, top + 4, "Nickname:");
    NicknameField(l, kPlugDlogNickname, 130, top + 4);
    OKAndCancel(l, kPlugWidth, height - 44);
    l.EndSubs();
}

void BuildAudioInputDialog(PPobLayout& l) {
    BuildPlugDialog(l, CInputPlugDlog::class_ID, Ids().PPob_AudioInputDlg, "Audio Input Plug", true);
}
void BuildAudioOutputDialog(PPobLayout& l) {
    BuildPlugDialog(l, COutputPlugDlog::class_ID, Ids().PPob_AudioOutputDlg, "Audio Output Plug", false);
}
void BuildMIDIInputDialog(PPobLayout& l) {
    BuildPlugDialog(l, CInputPlugDlog::class_ID, Ids().PPob_MIDIInputDlg, "MIDI Input Plug", true);
}
void BuildMIDIOutputDialog(PPobLayout& l) {
    BuildPlugDialog(l, COutputPlugDlog::class_ID, Ids().PPob_MIDIOutputDlg, "MIDI Output Plug", false);
}

void BuildNodeAdditionDialog(PPobLayout& l) {
    using D = CNodeAdditionDlog;
    DialogWindow(l, D::class_ID, Ids().PPob_NodeAdditionDlg, "Add Offline Device", kAttrWidth, 370);
    l.BeginSubs();
    Label(l, 16, "Model:");
    l.PopupButton(At(D::kModel, 140, 14, 240, 20), D::msg_ChooseModel, "", kAdditionMenus, {}, 0);
    Label(l, 42, "Vendor:");
    Value(l, D::kVendor, 140, 42);
    Label(l, 68, "Nickname:");
    NicknameField(l, D::kNickname, 140, 68);
    RateCapabilities(l, 100);
    Label(l, 156, "Sample rate:");
    l.PopupButton(At(D::kRate, 140, 154, 120, 20), D::msg_ChooseRate, "", kAdditionMenus + 1, {}, 0);
    Label(l, 184, "Input channels:");
    Value(l, D::kAudioInputs, 140, 184, 80);
    Label(l, 184, "Output channels:", 0, 300, 120);
    l.PopupButton(At(D::kAudioOutputs, 424, 182, 100, 20), 0, "", kAdditionMenus + 2, {}, 0);
    Label(l, 210, "MIDI inputs:");
    Value(l, D::kMIDIInputs, 140, 210, 60);
    Label(l, 210, "MIDI outputs:", 0, 300, 120);
    Value(l, D::kMIDIOutputs, 424, 210, 60);
    Label(l, 244, "Icon:");
    l.PopupButton(At(D::kIcon, 140, 242, 140, 20), 0, "", kAdditionMenus + 3, kIconItems, 1);
    Label(l, 274, "Colour:");
    ColourRow(l, D::kColour, 140, 272);
    OKAndCancel(l, kAttrWidth, 326);
    l.EndSubs();
}

// The controls each dialog hears beyond those the dialog box hears by itself: the nickname fields of plugs.
void RegisterListeners(ResIDT id, std::vector<PaneIDT> panes) {
    panes.push_back(msg_OK);
    panes.push_back(msg_Cancel);
    UReanimator::RegisterListenerList(id, panes);
}

}  // namespace

void RegisterAttributeDialogLayouts() {
    UReanimator::RegisterLayout(Ids().PPob_AudioAttributesDlg, BuildAudioAttrDialog);
    RegisterListeners(Ids().PPob_AudioAttributesDlg, {CAudioAttrDlog::kPlugChooser, CAudioAttrDlog::kPlugNickname,
                                                      CAudioAttrDlog::kRate, kColourButton, kSetupButton});
    UReanimator::RegisterLayout(Ids().PPob_MIDIAttributesDlg, BuildMIDIAttrDialog);
    RegisterListeners(Ids().PPob_MIDIAttributesDlg,
                      {CMIDIAttrDlog::kPlugChooser, CMIDIAttrDlog::kPlugNickname, kColourButton, kSetupButton});
    UReanimator::RegisterLayout(Ids().PPob_AudioInputDlg, BuildAudioInputDialog);
    UReanimator::RegisterLayout(Ids().PPob_AudioOutputDlg, BuildAudioOutputDialog);
    UReanimator::RegisterLayout(Ids().PPob_MIDIInputDlg, BuildMIDIInputDialog);
    UReanimator::RegisterLayout(Ids().PPob_MIDIOutputDlg, BuildMIDIOutputDialog);
    for (ResIDT id :
         {Ids().PPob_AudioInputDlg, Ids().PPob_AudioOutputDlg, Ids().PPob_MIDIInputDlg, Ids().PPob_MIDIOutputDlg}) {
        RegisterListeners(id, {});
    }
    UReanimator::RegisterLayout(Ids().PPob_NodeAdditionDlg, BuildNodeAdditionDialog);
    RegisterListeners(Ids().PPob_NodeAdditionDlg, {CNodeAdditionDlog::kModel, CNodeAdditionDlog::kRate, kColourButton});
}
